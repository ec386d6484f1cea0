#pragma once

#include "util/Pointee.h"
#include "util/String.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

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

    // Adds the member and its checksum line; the bytes are copied. A member, or all of them
    // together, beyond what the archive reader takes fails: the program must load what it
    // saves.
    void AddMember(const util::String& name, const void* data, size_t size);
    // The same without the copy, for bytes that stay as they are until the archive is closed.
    void AddLastingMember(const util::String& name, const void* data, size_t size);
    // The same for bytes that the writer keeps until then.
    void AddMember(const util::String& name, std::vector<char> bytes);

    // Declared first, so that the kept bytes outlive the archive that reads them as it closes;
    // moving a buffer leaves its bytes where they are.
    std::vector<std::vector<char>> m_keptBytes;
    util::SharedPtr<util::Zip> m_archive;
    std::stringstream m_checksums;
    uint64_t m_bytes = 0;

private:
    // Counts the member in; throws when it or the archive would pass the reader's limits.
    void CheckMemberSize(const util::String& name, size_t size);
};

// The checksum line of a member: "name" and the checksum in lower-case hexadecimal.
util::String MakeChecksumLine(const util::String& name, const void* data, size_t size);

} // namespace app
