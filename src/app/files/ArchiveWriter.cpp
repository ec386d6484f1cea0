/*
 * Adds members to a zip archive while collecting their checksum lines and a running byte total.
 * Each add checks the size first, then stores the member, then writes its line, so a member
 * refused for its size leaves neither an entry nor a line. The archive pointer is not set here:
 * the user of the writer must set it before the first add.
 */
#include "app/files/ArchiveWriter.h"

#include "app/files/Checksum.h"
#include "util/Assert.h"
#include "util/LexCast.h"
#include "util/Zip.h"

#include <utility>

namespace app
{

const char* const kSceneMember = "scene.vxn";
const char* const kThumbnailMember = "thumb.png";
const char* const kChecksumMember = "checksums.txt";

ArchiveWriter::ArchiveWriter() = default;

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::AddMember(const util::String& name, const void* data, size_t size)
{
    CheckMemberSize(name, size);
    m_archive->AddFile(name, data, size);
    m_checksums << MakeChecksumLine(name, data, size);
}

void ArchiveWriter::AddLastingMember(const util::String& name, const void* data, size_t size)
{
    CheckMemberSize(name, size);
    m_archive->AddLastingFile(name, data, size);
    m_checksums << MakeChecksumLine(name, data, size);
}

void ArchiveWriter::AddMember(const util::String& name, std::vector<char> bytes)
{
    m_keptBytes.push_back(std::move(bytes));
    // The parameter has given up its buffer by now, so the data must be read from the kept vector.
    const std::vector<char>& kept = m_keptBytes.back();
    AddLastingMember(name, kept.data(), kept.size());
}

void ArchiveWriter::CheckMemberSize(const util::String& name, size_t size)
{
    if (size > util::Zip::MAX_MEMBER_SIZE)
        THROW(std::runtime_error, "\"" + name + "\" would take " + util::ToString(uint64_t(size)) +
                                      " bytes, more than the " +
                                      util::ToString(util::Zip::MAX_MEMBER_SIZE) +
                                      " a scene archive's member may have to load again");
    // Subtracting avoids an overflowing sum; m_bytes never passes the limit, as it grows only
    // after this test. With a limit of 100 and 90 counted, 10 fits and 11 throws.
    if (size > util::Zip::MAX_ARCHIVE_SIZE - m_bytes)
        THROW(std::runtime_error, "The archive would take more than the " +
                                      util::ToString(util::Zip::MAX_ARCHIVE_SIZE) +
                                      " bytes a scene archive may have to load again");
    m_bytes += size;
}

util::String MakeChecksumLine(const util::String& name, const void* data, size_t size)
{
    std::ostringstream line;
    line << '"' << name << "\" " << std::hex << CalcChecksum(data, size) << '\n';
    return line.str();
}

} // namespace app
