#include "app/files/ArchiveWriter.h"

#include "app/files/Checksum.h"
#include "util/Zip.h"

namespace app
{

const char* const kSceneMember = "scene.vxn";
const char* const kThumbnailMember = "thumb.png";
const char* const kChecksumMember = "checksums.txt";

ArchiveWriter::ArchiveWriter() = default;

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::AddMember(const util::String& name, const void* data, size_t size)
{
    m_archive->AddFile(name, data, size);
    m_checksums << MakeChecksumLine(name, data, size);
}

util::String MakeChecksumLine(const util::String& name, const void* data, size_t size)
{
    std::ostringstream line;
    line << '"' << name << "\" " << std::hex << CalcChecksum(data, size) << '\n';
    return line.str();
}

} // namespace app
