#include "util/Zip.h"

#include "util/Assert.h"
#include "util/DynamicLibrary.h"
#include "util/Maker.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace util
{

namespace
{

const uint32_t kNoCase = ZIP_FL_NOCASE;
const size_t kReadChunk = 1048576;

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

// Stores the named function in the table entry; a missing one ends the loading.
template <class FunctionT>
void Resolve(const DynamicLibrary& library, const char* name, FunctionT& entry)
{
    entry = reinterpret_cast<FunctionT>(library.FindFunction(name));
    if (!entry)
        THROW(BadDataException, "Broken " + ZipWrapper::GetLibraryName() + "!");
}

// A call whose failure must not stop its caller: logged, then the caller goes on.
template <class CallT> void GuardedCall(CallT call)
{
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

} // namespace

ZipException::~ZipException() = default;

String ZipWrapper::s_libraryName = "libzip.so.4";

void ZipWrapper::SetLibraryName(const String& fileName)
{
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
}

ZipWrapper::~ZipWrapper() = default;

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
    int errorCode = 0;
    zip* archive = wrapper->m_open(path.c_str(), flags, &errorCode);
    if (!archive)
        THROW(ZipException,
              "Failed to open zip file \"" + path + "\": " + GetOpenErrorText(errorCode));
    return SharedPtr<Zip>(new Zip(archive));
}

Zip::Zip(zip* archive) : m_archive(archive) {}

Zip::~Zip()
{
    if (!m_archive)
        return;
    try
    {
        ZipWrapper* wrapper = ZipWrapper::GetInstance();
        if (wrapper->m_close(m_archive) != 0)
        {
            logging::Log(logging::LOG_ERROR, "Failed to close zip archive: " + GetLastError());
            wrapper->m_discard(m_archive);
        }
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, "An unknown error occurred when closing zip archive");
    }
    m_archive = nullptr;
}

void Zip::Close()
{
    zip* archive = GetArchive();
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    if (wrapper->m_close(archive) == 0)
    {
        m_archive = nullptr;
        return;
    }
    const String error = GetLastError();
    wrapper->m_discard(archive);
    m_archive = nullptr;
    THROW(ZipException, "Failed to close zip archive: " + error);
}

zip* Zip::GetArchive() const
{
    if (!m_archive)
        THROW(ZipException, "Zip archive is closed");
    return m_archive;
}

String Zip::GetLastError() const
{
    return ZipWrapper::GetInstance()->m_strerror(m_archive);
}

void Zip::AddFile(const String& name, const void* data, size_t size)
{
    zip* archive = GetArchive();
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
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
    zip_source* source = wrapper->m_sourceBuffer(archive, copy, size, copy ? 1 : 0);
    if (!source)
    {
        std::free(copy);
        THROW(ZipException, "Failed to create zip source buffer");
    }
    if (wrapper->m_add(archive, name.c_str(), source) < 0)
    {
        // Read before the source goes: freeing it may reset the archive's error.
        const String error = GetLastError();
        GuardedCall([&] { wrapper->m_sourceFree(source); });
        THROW(ZipException, "Failed to add file \"" + name + "\" to zip archive: " + error);
    }
}

void Zip::ReadFile(const String& name, VectorPOD<char>& bytes)
{
    bytes.clear();
    zip* archive = GetArchive();
    ZipWrapper* wrapper = ZipWrapper::GetInstance();
    zip_file* member = wrapper->m_fopen(archive, name.c_str(), kNoCase);
    if (!member)
        THROW(ZipException, "Failed to open zip archive file \"" + name + "\": " + GetLastError());
    size_t count = 0;
    for (;;)
    {
        bytes.resize(count + kReadChunk);
        const int64_t read = wrapper->m_fread(member, bytes.data() + count, kReadChunk);
        if (read < 0)
        {
            const String error = wrapper->m_fileStrerror(member);
            GuardedCall([&] { wrapper->m_fclose(member); });
            THROW(ZipException, "Failed to read zip archive file \"" + name + "\": " + error);
        }
        count += static_cast<size_t>(read);
        bytes.resize(count);
        // Only the read that meets the member's end checks its checksum: stopping after a
        // short read would take damaged data for good.
        if (read == 0)
            break;
    }
    GuardedCall([&] { wrapper->m_fclose(member); });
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
    if (!m_archive)
        return false;
    return ZipWrapper::GetInstance()->m_nameLocate(m_archive, name.c_str(), kNoCase) >= 0;
}

} // namespace util
