#pragma once

#include "util/Pointee.h"
#include "util/String.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace util
{
class Zip;
}

namespace app
{

// The members every scene archive has.
extern const char* const kSceneMember;
extern const char* const kThumbnailMember;
extern const char* const kChecksumMember;

// One scene archive being written: the open archive and the checksum lines of the members
// added so far.
struct ArchiveWriter
{
    ArchiveWriter();
    ~ArchiveWriter();

    // Adds the member and its checksum line. A member, or all of them together, beyond
    // what the archive reader takes fails: the program must load what it saves.
    void AddMember(const util::String& name, const void* data, size_t size);

    util::SharedPtr<util::Zip> m_archive;
    std::stringstream m_checksums;
    uint64_t m_bytes = 0;
};

// The checksum line of a member: "name" and the checksum in lower-case hexadecimal.
util::String MakeChecksumLine(const util::String& name, const void* data, size_t size);

} // namespace app
