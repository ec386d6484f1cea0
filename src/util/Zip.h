#pragma once

#include "util/Exception.h"
#include "util/Pointee.h"
#include "util/Singleton.h"
#include "util/String.h"
#include "util/VectorPOD.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>

// The zip library's own types, only ever pointed to.
struct zip;
struct zip_source;
struct zip_file;
struct zip_stat;

namespace util
{

class DynamicLibrary;
class FileReplacement;

// Every failure the zip library reports to a Zip operation.
class ZipException : public BadDataException
{
public:
    using BadDataException::BadDataException;
    ~ZipException() override;
};

// Loads the zip library by file name and holds the functions the system uses; one per
// process, made on first use and released by the runtime core at exit, after every Zip.
class ZipWrapper : public Pointee, public Singleton<ZipWrapper>
{
public:
    // Throws BadDataException when the library is missing or lacks a function.
    ZipWrapper();
    ~ZipWrapper() override;

    // The file the next wrapper loads; tests point it at a library that is not the zip one.
    static void SetLibraryName(const String& fileName);
    static const String& GetLibraryName() { return s_libraryName; }

    zip* (*m_open)(const char* path, int flags, int* errorCode);
    int (*m_close)(zip* archive);
    const char* (*m_strerror)(zip* archive);
    zip_source* (*m_sourceBuffer)(zip* archive, const void* data, uint64_t size, int freeData);
    void (*m_sourceFree)(zip_source* source);
    int64_t (*m_add)(zip* archive, const char* name, zip_source* source);
    int (*m_getNumFiles)(zip* archive);
    const char* (*m_getName)(zip* archive, uint64_t index, uint32_t flags);
    zip_file* (*m_fopen)(zip* archive, const char* name, uint32_t flags);
    int64_t (*m_fread)(zip_file* member, void* buffer, uint64_t size);
    int (*m_fclose)(zip_file* member);
    int (*m_stat)(zip* archive, const char* name, uint32_t flags, struct zip_stat* stat);
    int64_t (*m_nameLocate)(zip* archive, const char* name, uint32_t flags);
    // Members are read by index, found through the archive's own name table.
    zip_file* (*m_fopenIndex)(zip* archive, uint64_t index, uint32_t flags);
    int (*m_statIndex)(zip* archive, uint64_t index, uint32_t flags, struct zip_stat* stat);
    // Frees an archive whose close failed, with the member buffers it owns.
    void (*m_discard)(zip* archive);
    // The text of an open member's last error: a failed read is the member's, not the
    // archive's.
    const char* (*m_fileStrerror)(zip_file* member);
    // A member's modification time, which the library otherwise takes from the clock.
    int (*m_setMtime)(zip* archive, uint64_t index, time_t time, uint32_t flags);
    // A member's compression method and level; the library's default deflates at level 9.
    int (*m_setCompression)(zip* archive, uint64_t index, int32_t method, uint32_t level);

private:
    std::unique_ptr<DynamicLibrary> m_library;

    static String s_libraryName;
};

// One open zip archive. Members added from memory reach the disk when the archive is closed:
// by Close, which reports a failure, or else by the release of the last reference. A new
// archive (OPEN_CREATE with OPEN_EXCLUSIVE or OPEN_TRUNCATE) is written as a temporary file
// beside the target and takes its place only when complete, as the file system service's
// saves do, so the old archive survives a failed write.
class Zip : public Pointee
{
public:
    // Flags of Open, as the zip library reads them.
    static const int OPEN_CREATE = 1;
    static const int OPEN_EXCLUSIVE = 2;
    static const int OPEN_TRUNCATE = 8;
    // The most bytes a member may unpack to: a small hostile archive cannot make a read
    // allocate gigabytes.
    static constexpr uint64_t MAX_MEMBER_SIZE = uint64_t(256) << 20;
    // The most that all members of an archive opened for reading may unpack to together, each
    // entry counted with its stated size even where entries share their data, and the most
    // members it may hold: an archive past either is refused when it is opened.
    static constexpr uint64_t MAX_ARCHIVE_SIZE = uint64_t(512) << 20;
    static constexpr int MAX_MEMBER_COUNT = 65535;

    static SharedPtr<Zip> Open(const String& path, int flags);
    // The words for an error code of the zip library's open.
    static String GetOpenErrorText(int errorCode);

    ~Zip() override;

    // The member name is stored as given ("mapp/hello.txt"); the bytes are copied at once.
    void AddFile(const String& name, const void* data, size_t size);
    // The same without the copy, for bytes that stay as they are until the archive is closed
    // or discarded.
    void AddLastingFile(const String& name, const void* data, size_t size);
    // Members added from now on carry this modification time instead of the present one, so
    // that the same members make the same bytes.
    void SetMemberTime(time_t time);
    // Replaces the content of bytes with the member's; the name is matched without regard
    // to case. A member stating more than MAX_MEMBER_SIZE bytes, or whose data differs from
    // its stated size, is refused; bytes is then empty.
    void ReadFile(const String& name, VectorPOD<char>& bytes);
    // Stored names in the archive's order, which for a new archive is the order of adding.
    StringList GetContentList() const;
    bool HasFile(const String& name) const;

    // Writes every added member and closes the archive; throws ZipException when the archive
    // could not be written. Any later operation on this object fails.
    void Close();
    // Drops the archive unwritten: a new archive leaves the old file as it was. Any later
    // operation fails; nothing happens on a closed archive.
    void Discard();

private:
    struct NameTable;

    Zip(zip* archive, std::unique_ptr<FileReplacement> replacement);

    zip* GetArchive() const;
    String GetLastError() const;
    // Throws when the archive states more members or bytes than the limits allow.
    void CheckLimits(const String& path) const;
    void BuildNameTable();
    bool FindMember(const String& name, uint64_t& index) const;
    void ReadMember(const String& name, VectorPOD<char>& bytes);
    // Adds a member over the bytes, which the zip library frees when it owns them.
    void AddSource(const String& name, const void* data, size_t size, bool owned);
    // Puts a new archive in its target's place once the zip library has written it.
    void CommitNewArchive();

    zip* m_archive;
    // Null unless this is a new archive written beside its target.
    std::unique_ptr<FileReplacement> m_replacement;
    // Member names, without regard to case, to their first index.
    std::unique_ptr<NameTable> m_names;
    bool m_hasMemberTime = false;
    time_t m_memberTime = 0;
};

} // namespace util
