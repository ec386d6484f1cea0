/*
 * Reads and writes zip archives through libzip, whose functions are looked up at run time and kept
 * in a table of pointers. Opening checks the archive against limits and builds a name table that
 * ignores case, through which members are then found. A new archive is written to a temporary path
 * and takes its real place only after the library has closed it without error. Added data is read
 * at closing, so its buffers must last until then. Close reports a failure by exception, the
 * destructor by log, and Discard drops the changes.
 */
#include "util/Zip.h"

#include "util/Assert.h"
#include "util/DynamicLibrary.h"
#include "util/FileReplacement.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Maker.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <unistd.h>

namespace util
{

namespace
{

// Info-ZIP's default level.
const uint32_t kDeflateLevel = 6;
// The zip library's text for a member that is not there.
const char* const kNoSuchMember = "No such file";

// The table's types must be the library's own, or calls through it would be undefined.
static_assert(std::is_same_v<decltype(ZipWrapper::m_open), decltype(&::zip_open)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_close), decltype(&::zip_close)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_strerror), decltype(&::zip_strerror)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_sourceBuffer), decltype(&::zip_source_buffer)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_sourceFree), decltype(&::zip_source_free)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_add), decltype(&::zip_add)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_getNumFiles), decltype(&::zip_get_num_files)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_getName), decltype(&::zip_get_name)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_fopen), decltype(&::zip_fopen)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_fread), decltype(&::zip_fread)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_fclose), decltype(&::zip_fclose)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_stat), decltype(&::zip_stat)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_nameLocate), decltype(&::zip_name_locate)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_discard), decltype(&::zip_discard)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_fileStrerror), decltype(&::zip_file_strerror)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_fopenIndex), decltype(&::zip_fopen_index)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_statIndex), decltype(&::zip_stat_index)>);
static_assert(std::is_same_v<decltype(ZipWrapper::m_setMtime), decltype(&::zip_file_set_mtime)>);
static_assert(
    std::is_same_v<decltype(ZipWrapper::m_setCompression), decltype(&::zip_set_file_compression)>);

// Stores the named function in the table entry; a missing one ends the loading.
template <class FunctionT>
void Resolve(const DynamicLibrary& library, const char* name, FunctionT& entry)
{
    // The target type is deduced from the table entry, whose type the assertions above tie to the
    // library's header, so the cast cannot drift from the real signature.
    entry = reinterpret_cast<FunctionT>(library.FindFunction(name));
    if (!entry)
        THROW(BadDataException, "Broken " + ZipWrapper::GetLibraryName() + "!");
}

// A call whose failure must not stop its caller: logged, then the caller goes on.
template <class CallT> void GuardedCall(CallT call)
{
    // Serves clean-up calls: an exception leaving OpenMember's destructor would end the program,
    // and one from freeing a source in AddSource would replace the error about to be reported.
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        ReportSwallowed(e, WHERE);
    }
    catch (...)
    {
        ReportUnknownSwallowed(WHERE);
    }
}

bool IsOnDisk(const String& path)
{
    // Asks for existence alone, not for the right to read or write; a path that cannot be reached
    // counts as absent.
    return ::access(path.c_str(), F_OK) == 0;
}

// Flags that make a new archive rather than change one in place.
bool MakesNewArchive(int flags)
{
    // OPEN_CREATE alone gives false, since it may open an existing archive whose members must be
    // kept; together with OPEN_EXCLUSIVE or OPEN_TRUNCATE nothing old is carried over, so the
    // temporary file can start empty.
    return (flags & Zip::OPEN_CREATE) && (flags & (Zip::OPEN_EXCLUSIVE | Zip::OPEN_TRUNCATE));
}

String OpenFailure(const String& path, const String& cause)
{
    return "Failed to open zip file \"" + path + "\": " + cause;
}

String MemberOpenFailure(const String& name, const String& cause)
{
    return "Failed to open zip archive file \"" + name + "\": " + cause;
}

String ReadFailure(const String& name, const String& cause)
{
    return "Failed to read zip archive file \"" + name + "\": " + cause;
}

// An open member, closed however the read ends.
class OpenMember
{
public:
    // Takes over the open member, which must not be null; the caller tests that first.
    OpenMember(ZipWrapper& wrapper, zip_file* member) : m_wrapper(wrapper), m_member(member) {}
    ~OpenMember()
    {
        GuardedCall([&] { m_wrapper.m_fclose(m_member); });
    }
    OpenMember(const OpenMember&) = delete;
    OpenMember& operator=(const OpenMember&) = delete;

    // Returns the bytes read, which may be fewer than asked for, 0 at the member's end, or a
    // negative value on failure.
    int64_t Read(void* buffer, uint64_t size) { return m_wrapper.m_fread(m_member, buffer, size); }
    String GetError() const { return m_wrapper.m_fileStrerror(m_member); }

private:
    ZipWrapper& m_wrapper;
    zip_file* m_member;
};

} // namespace

// Maps a member's name, compared without case, to its index in the archive. BuildNameTable fills
// it on opening and AddSource extends it, so that added members are found before the archive is
// closed.
struct Zip::NameTable
{
    HashMap_Closed<std::string, uint64_t, CaseInsensitiveHasher, CaseInsensitiveEquals> m_indices;
};

ZipException::~ZipException() = default;

String ZipWrapper::s_libraryName = "libzip.so.4";

void ZipWrapper::SetLibraryName(const String& fileName)
{
    // Must come before the wrapper is built: the constructor loads the library under the name set
    // at that time, and a later change does not reload it.
    s_libraryName = fileName;
}

ZipWrapper::ZipWrapper() : m_library(new DynamicLibrary(s_libraryName))
{
    if (!m_library->IsLoaded())
        THROW(BadDataException, "Failed to load " + s_libraryName +
                                    ". This is very strange. Please send a mail to " +
                                    kSupportEmail +
                                    " with Logfile.txt, found in your Vexo installation "
                                    "directory.");
    // All entries are resolved up front, so a library that lacks one function fails here and not
    // in the middle of writing an archive.
    const DynamicLibrary& library = *m_library;
    Resolve(library, "zip_open", m_open);
    Resolve(library, "zip_close", m_close);
    Resolve(library, "zip_strerror", m_strerror);
    Resolve(library, "zip_source_buffer", m_sourceBuffer);
    Resolve(library, "zip_source_free", m_sourceFree);
    Resolve(library, "zip_add", m_add);
    Resolve(library, "zip_get_num_files", m_getNumFiles);
    Resolve(library, "zip_get_name", m_getName);
    Resolve(library, "zip_fopen", m_fopen);
    Resolve(library, "zip_fread", m_fread);
    Resolve(library, "zip_fclose", m_fclose);
    Resolve(library, "zip_stat", m_stat);
    Resolve(library, "zip_name_locate", m_nameLocate);
    Resolve(library, "zip_discard", m_discard);
    Resolve(library, "zip_file_strerror", m_fileStrerror);
    Resolve(library, "zip_fopen_index", m_fopenIndex);
    Resolve(library, "zip_stat_index", m_statIndex);
    Resolve(library, "zip_file_set_mtime", m_setMtime);
    Resolve(library, "zip_set_file_compression", m_setCompression);
}

ZipWrapper::~ZipWrapper() = default;

// Works from the code alone, because a failed open leaves no archive whose error text GetLastError
// could ask for.
String Zip::GetOpenErrorText(int errorCode)
{
    switch (errorCode)
    {
    case ZIP_ER_EXISTS:
        return "file already exists";
    case ZIP_ER_MEMORY:
        return "out of memory";
    case ZIP_ER_NOENT:
        return "file not found";
    case ZIP_ER_NOZIP:
        return "file not a zip archive";
    case ZIP_ER_OPEN:
        return "file could not be open";
    case ZIP_ER_READ:
        return "file could not be read";
    case ZIP_ER_SEEK:
        return "file could not be seeked";
    default:
        return "Unknown error";
    }
}

SharedPtr<Zip> Zip::Open(const String& path, int flags)
{
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    std::unique_ptr<FileReplacement> replacement;
    String openPath = path;
    int openFlags = flags;
    if (MakesNewArchive(flags))
    {
        try
        {
            // Failures of the replacement are turned into ZipException, so that callers see the
            // same type as for a failure of the library.
            replacement.reset(new FileReplacement(path));
        }
        catch (const std::runtime_error& e)
        {
            THROW(ZipException, OpenFailure(path, e.what()));
        }
        // The library will only see the temporary path, so the demand that the target must not
        // exist yet has to be checked here.
        if ((flags & OPEN_EXCLUSIVE) && IsOnDisk(replacement->GetTargetPath()))
            THROW(ZipException, OpenFailure(path, GetOpenErrorText(ZIP_ER_EXISTS)));
        openPath = replacement->GetTemporaryPath();
        // With exclusivity already checked, OPEN_CREATE with OPEN_EXCLUSIVE becomes OPEN_CREATE
        // with OPEN_TRUNCATE: a file present at the temporary path must neither stop the open nor
        // add its members.
        openFlags = (flags & ~OPEN_EXCLUSIVE) | OPEN_TRUNCATE;
    }
    int errorCode = 0;
    zip* archive = wrapper->m_open(openPath.c_str(), openFlags, &errorCode);
    // Names the caller's path, not the temporary one that was really opened.
    if (!archive)
        THROW(ZipException, OpenFailure(path, GetOpenErrorText(errorCode)));
    // From here the object owns the handle: if one of the two checks below throws, releasing the
    // object closes the archive.
    SharedPtr<Zip> result(new Zip(archive, std::move(replacement)));
    // Runs before the name table is built, so an archive with too many members is refused before
    // any table space is spent on it.
    result->CheckLimits(path);
    result->BuildNameTable();
    return result;
}

Zip::Zip(zip* archive, std::unique_ptr<FileReplacement> replacement)
    : m_archive(archive), m_replacement(std::move(replacement)), m_names(new NameTable)
{
}

Zip::~Zip()
{
    if (!m_archive)
        return;
    try
    {
        // Closing is what writes the changes, so it can fail here as in Close; the failure is only
        // logged. A caller who must know whether the archive was written has to call Close.
        ZipWrapper* wrapper = ZipWrapper::GetInstance();
        if (wrapper->m_close(m_archive) != 0)
        {
            logging::Log(logging::LOG_ERROR, "Failed to close zip archive: " + GetLastError());
            // libzip keeps the archive allocated after a failed close, so it still has to be
            // discarded, and only after GetLastError has read its text. The replacement then goes
            // uncommitted with the members.
            wrapper->m_discard(m_archive);
        }
        else
        {
            m_archive = nullptr;
            CommitNewArchive();
        }
    }
    catch (const ZipException& e)
    {
        logging::Log(logging::LOG_ERROR, e.what());
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, "An unknown error occurred when closing zip archive");
    }
    m_archive = nullptr;
}

void Zip::Close()
{
    // Throws when the archive is already closed, so a second Close is an error, while a second
    // Discard does nothing.
    zip* archive = GetArchive();
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    if (wrapper->m_close(archive) == 0)
    {
        // The library has freed the archive. The handle is cleared before the commit, which may
        // throw; otherwise the destructor would close the freed archive again.
        m_archive = nullptr;
        CommitNewArchive();
        return;
    }
    // Copied first, since the text belongs to the archive that the next call frees.
    const String error = GetLastError();
    wrapper->m_discard(archive);
    m_archive = nullptr;
    m_replacement.reset();
    THROW(ZipException, "Failed to close zip archive: " + error);
}

void Zip::Discard()
{
    if (!m_archive)
        return;
    // Frees the archive without writing its changes. With the handle null the destructor returns
    // at once, and the replacement is dropped without a commit.
    ZipWrapper::GetInstance()->m_discard(m_archive);
    m_archive = nullptr;
    m_replacement.reset();
}

void Zip::CommitNewArchive()
{
    // Moved into a local so that the commit is tried once at most and the replacement is released
    // on each way out, also when the commit throws.
    const std::unique_ptr<FileReplacement> replacement = std::move(m_replacement);
    if (!replacement)
        return;
    // The zip library writes no file for an archive without members: nothing replaces the
    // old one then.
    if (!IsOnDisk(replacement->GetTemporaryPath()))
        return;
    try
    {
        replacement->Commit();
    }
    catch (const std::runtime_error& e)
    {
        THROW(ZipException, "Failed to close zip archive: " + String(e.what()));
    }
}

zip* Zip::GetArchive() const
{
    // Close, AddSource, ReadMember and GetContentList fetch the handle here, so that using them
    // after Close or Discard ends in an exception and not in a library call on null.
    if (!m_archive)
        THROW(ZipException, "Zip archive is closed");
    return m_archive;
}

String Zip::GetLastError() const
{
    // The text describes the archive's latest error, so read it before another library call
    // changes it and while the handle is still set.
    return ZipWrapper::GetInstance()->m_strerror(m_archive);
}

// From the central directory alone, before any member is read.
void Zip::CheckLimits(const String& path) const
{
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    // A negative count passes this method, as the loop does not run; BuildNameTable, which Open
    // calls next, reports it.
    const int count = wrapper->m_getNumFiles(m_archive);
    if (count > MAX_MEMBER_COUNT)
        THROW(ZipException, OpenFailure(path, "it holds " + std::to_string(count) +
                                                  " members, more than the limit of " +
                                                  std::to_string(MAX_MEMBER_COUNT)));
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
    {
        struct zip_stat status;
        // A member without a readable size adds nothing to the sum; ReadMember refuses to unpack
        // such a member.
        if (wrapper->m_statIndex(m_archive, static_cast<uint64_t>(i), 0, &status) != 0 ||
            !(status.valid & ZIP_STAT_SIZE))
            continue;
        // Clamped, so that the sum of huge stated sizes cannot wrap.
        total += std::min<uint64_t>(status.size, MAX_ARCHIVE_SIZE + 1);
        // Tested after each member, so the sum stays small: with a limit of 100, a sum of 100 and
        // a huge member give at most 100 + 101 = 201. A sum of exactly the limit passes.
        if (total > MAX_ARCHIVE_SIZE)
            THROW(ZipException, OpenFailure(path, "its members unpack to more than the limit of " +
                                                      std::to_string(MAX_ARCHIVE_SIZE) + " bytes"));
    }
}

// Once per open, so that finding a member by name does not scan the archive every time.
void Zip::BuildNameTable()
{
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    const int count = wrapper->m_getNumFiles(m_archive);
    if (count < 0)
        THROW(ZipException, "Bad zip file");
    for (int i = 0; i < count; ++i)
    {
        // A member whose name cannot be read is left out; it stays in the archive but cannot be
        // found by name.
        const char* name = wrapper->m_getName(m_archive, static_cast<uint64_t>(i), 0);
        // The first of two names that differ only in case wins, as in the zip library.
        if (name && m_names->m_indices.find(name) == m_names->m_indices.end())
            m_names->m_indices.insert(name, static_cast<uint64_t>(i));
    }
}

bool Zip::FindMember(const String& name, uint64_t& index) const
{
    // The table outlives the handle, so this still finds names after Close; callers check the
    // handle themselves. The index is left untouched when nothing is found.
    const auto it = m_names->m_indices.find(name);
    if (it == m_names->m_indices.end())
        return false;
    index = it->second;
    return true;
}

void Zip::AddFile(const String& name, const void* data, size_t size)
{
    // Called for its check alone: on a closed archive it throws before the copy exists, where
    // nothing has to be freed.
    GetArchive();
    // The library reads the copy only when the archive is closed and frees it then; an empty
    // member needs none.
    void* copy = nullptr;
    if (size)
    {
        copy = std::malloc(size);
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, data, size);
    }
    // From here AddSource answers for the copy: it becomes the source's property, or is freed if
    // no source can be made.
    AddSource(name, copy, size, copy != nullptr);
}

void Zip::AddLastingFile(const String& name, const void* data, size_t size)
{
    // No copy is made, so the caller must keep the data alive and unchanged until the archive is
    // closed or discarded.
    AddSource(name, data, size, false);
}

void Zip::AddSource(const String& name, const void* data, size_t size, bool owned)
{
    zip* archive = GetArchive();
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    zip_source* source = wrapper->m_sourceBuffer(archive, data, size, owned ? 1 : 0);
    if (!source)
    {
        // No source took the buffer over, so it is freed here. The cast is allowed because owned
        // data comes from malloc in AddFile.
        if (owned)
            std::free(const_cast<void*>(data));
        THROW(ZipException, "Failed to create zip source buffer");
    }
    // On success the archive takes the source over; on failure it stays ours, and freeing it also
    // frees an owned buffer.
    const int64_t index = wrapper->m_add(archive, name.c_str(), source);
    if (index < 0)
    {
        // Read before the source goes: freeing it may reset the archive's error.
        const String error = GetLastError();
        GuardedCall([&] { wrapper->m_sourceFree(source); });
        THROW(ZipException, "Failed to add file \"" + name + "\" to zip archive: " + error);
    }
    // A name that differs only in case from an earlier one does not replace its entry: after
    // "A.txt", adding "a.txt" leaves lookups at the first.
    if (m_names->m_indices.find(name) == m_names->m_indices.end())
        m_names->m_indices.insert(name, static_cast<uint64_t>(index));
    // Level 9 takes half as long again as zip's own level 6 for a few bytes less; a member
    // that deflate would make larger is still stored as it is.
    if (wrapper->m_setCompression(archive, static_cast<uint64_t>(index), ZIP_CM_DEFLATE,
                                  kDeflateLevel) != 0)
        THROW(ZipException, "Failed to set the compression of \"" + name +
                                "\" in zip archive: " + GetLastError());
    // The member is already in the archive and the name table at this point, so a failure here
    // does not take it out again; a caller who wants none of the changes calls Discard.
    if (m_hasMemberTime &&
        wrapper->m_setMtime(archive, static_cast<uint64_t>(index), m_memberTime, 0) != 0)
        THROW(ZipException,
              "Failed to set the time of \"" + name + "\" in zip archive: " + GetLastError());
}

void Zip::SetMemberTime(time_t time)
{
    // A flag of its own, since every value of the time, 0 included, can be meant. The time applies
    // to members added later, not to those already added.
    m_hasMemberTime = true;
    m_memberTime = time;
}

void Zip::ReadFile(const String& name, VectorPOD<char>& bytes)
{
    // Clearing keeps the allocated block, so one buffer can serve many reads without allocating
    // again.
    bytes.clear();
    try
    {
        ReadMember(name, bytes);
    }
    catch (...)
    {
        // The buffer already has its full size while it is being filled; without this a failed
        // read would leave partly written data that looks complete.
        bytes.clear();
        throw;
    }
}

// Reads exactly the stated size, then once more: only the read that meets the member's end
// checks its checksum, and it must find no data beyond the stated size.
void Zip::ReadMember(const String& name, VectorPOD<char>& bytes)
{
    zip* archive = GetArchive();
    uint64_t index = 0;
    if (!FindMember(name, index))
        THROW(ZipException, MemberOpenFailure(name, kNoSuchMember));
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    struct zip_stat status;
    if (wrapper->m_statIndex(archive, index, 0, &status) != 0)
        THROW(ZipException, MemberOpenFailure(name, GetLastError()));
    if (!(status.valid & ZIP_STAT_SIZE))
        THROW(ZipException, ReadFailure(name, "its size is not stated"));
    const String statedSize = std::to_string(status.size) + " bytes";
    // The stated size decides the allocation below, so it is held to the limit before any memory
    // is asked for.
    if (status.size > MAX_MEMBER_SIZE)
        THROW(ZipException,
              ReadFailure(name, "its size of " + statedSize + " passes the limit of " +
                                    std::to_string(MAX_MEMBER_SIZE) + " bytes"));
    zip_file* opened = wrapper->m_fopenIndex(archive, index, 0);
    if (!opened)
        THROW(ZipException, MemberOpenFailure(name, GetLastError()));
    // Built right after the null test, so that each exception below still closes the member.
    OpenMember member(*wrapper, opened);
    const size_t size = static_cast<size_t>(status.size);
    try
    {
        // Reserving first gives the exact size: resize alone would allocate double, 2000 elements
        // for a size of 1000. After this, resize only moves the end.
        bytes.reserve(size);
        bytes.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        THROW(ZipException, ReadFailure(name, "not enough memory for " + statedSize));
    }
    size_t count = 0;
    // The library may return less than asked: a size of 10 may come as 6 and then 4. For an empty
    // member the loop is skipped and only the read after it runs.
    while (count < size)
    {
        const int64_t read = member.Read(bytes.data() + count, size - count);
        if (read < 0)
            THROW(ZipException, ReadFailure(name, member.GetError()));
        if (read == 0)
            THROW(ZipException,
                  ReadFailure(name, "the data ends before its stated size of " + statedSize));
        count += static_cast<size_t>(read);
    }
    char beyond = 0;
    const int64_t read = member.Read(&beyond, 1);
    if (read < 0)
        THROW(ZipException, ReadFailure(name, member.GetError()));
    if (read > 0)
        THROW(ZipException,
              ReadFailure(name, "the data runs past its stated size of " + statedSize));
}

StringList Zip::GetContentList() const
{
    zip* archive = GetArchive();
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    const int count = wrapper->m_getNumFiles(archive);
    if (count < 0)
        THROW(ZipException, "Bad zip file");
    StringList names;
    for (int i = 0; i < count; ++i)
    {
        // Asks the library, not the name table, so names that differ only in case are both listed.
        // Unreadable names are skipped, so a position in the list need not be the member's index.
        const char* name = wrapper->m_getName(archive, static_cast<uint64_t>(i), 0);
        if (name)
            names.push_back(name);
        else
            logging::Log(logging::LOG_WARNING,
                         "Error when listing zip file contents: " + GetLastError());
    }
    return names;
}

bool Zip::HasFile(const String& name) const
{
    uint64_t index = 0;
    // A closed archive gives false here instead of the exception other calls raise; the index
    // found is not needed.
    return m_archive && FindMember(name, index);
}

} // namespace util
