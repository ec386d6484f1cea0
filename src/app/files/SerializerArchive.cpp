/*
 * Checks the members of an opened archive against the checksum list stored in it, and passes
 * thumbnail requests to a replaceable painter function. VerifyChecksums parses the list into a
 * table from member name to value, then reads each other member and compares its computed
 * checksum. A missing entry or a mismatch is only logged. The painter pointer is shared by the
 * whole program, so it must be set before a thumbnail is wanted.
 */
#include <GL/gl.h>

#include "app/files/ArchiveWriter.h"
#include "app/files/Checksum.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "util/Zip.h"

#include <algorithm>
#include <map>

namespace app
{

namespace
{

using ChecksumTable = std::map<util::String, uint32_t>;

Serializer::ThumbnailPainter s_thumbnailPainter = nullptr;

// Lines of '"' name '"', one byte, hexadecimal digits and '\n'; an entry cut off by the end
// of the data is dropped.
ChecksumTable ParseChecksumList(const util::VectorPOD<char>& list)
{
    const util::String text(list.begin(), list.end());
    ChecksumTable table;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t open = text.find('"', at);
        if (open == util::String::npos)
            break;
        // Without a closing quote, find returns npos and min makes it the text's size, so the
        // position passes the end and the loop stops.
        const size_t close = std::min(text.find('"', open + 1), text.size());
        const util::String name = text.substr(open + 1, close - open - 1);
        at = close + 2;
        if (at >= text.size())
            break;
        uint32_t value = 0;
        // Each digit shifts the value by four bits: "1F" gives 1 * 16 + 15 = 31. Beyond eight
        // digits the top ones drop out.
        for (; at < text.size() && text[at] != '\n'; ++at)
            value = value * 16 + uint32_t(Serializer::ParseHexDigit(text[at]));
        if (at >= text.size())
            break;
        // A repeated name keeps its last value.
        table[name] = value;
        ++at;
    }
    return table;
}

void VerifyMember(util::Zip& archive, const util::String& name, const ChecksumTable& table)
{
    util::VectorPOD<char> bytes;
    archive.ReadFile(name, bytes);
    const auto entry = table.find(name);
    if (entry == table.end())
        logging::Log(logging::LOG_WARNING, "Checksum missing for file \"" + name +
                                               "\" - Someone has tampered with this Vexo scene");
    else if (entry->second != CalcChecksum(bytes.data(), bytes.size()))
        logging::Log(logging::LOG_WARNING, "Zip archive had a bad checksum for file \"" + name +
                                               "\" - this Vexo scene has been tampered with!");
}

} // namespace

void Serializer::MakeThumbnail(util::VectorPOD<char>& png)
{
    // Cleared first, so without a painter the result is empty and the archive writer leaves the
    // thumbnail out.
    png.clear();
    if (s_thumbnailPainter)
        s_thumbnailPainter(png);
}

void Serializer::SetThumbnailPainter(ThumbnailPainter painter)
{
    s_thumbnailPainter = painter;
}

void Serializer::VerifyChecksums(util::SharedPtr<util::Zip> archive)
{
    if (!archive->HasFile(kChecksumMember))
    {
        logging::Log(logging::LOG_WARNING,
                     "Warning! This Vexo scene lacks a checksum file - someone has "
                     "tampered with it!");
        return;
    }
    util::VectorPOD<char> list;
    archive->ReadFile(kChecksumMember, list);
    const ChecksumTable table = ParseChecksumList(list);
    // The writer takes the list's text before adding the list itself, so it has no entry of its
    // own to check.
    for (const util::String& name : archive->GetContentList())
        if (name != kChecksumMember)
            VerifyMember(*archive, name, table);
}

int Serializer::ParseHexDigit(char c)
{
    const int value = util::HexDigitValue(c);
    if (value >= 0)
        return value;
    logging::Log(logging::LOG_WARNING, "BAD CHECKSUM FILE!");
    return 0;
}

} // namespace app
