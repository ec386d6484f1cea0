/*
 * Wraps C stdio calls and turns their failures into exceptions. The constructor either opens the
 * file or throws, so the other methods and the destructor use the handle without a null check.
 */
#include "util/FILEWrapper.h"

#include "util/Assert.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace util
{

FILEWrapper::FILEWrapper(const String& path, const String& mode)
    : m_file(std::fopen(path.c_str(), mode.c_str()))
{
    if (m_file)
        return;
    // The system's reason, read before anything else can change errno.
    const int error = errno;
    THROW(std::runtime_error,
          "Failed to open file \"" + path + "\": " + std::generic_category().message(error));
}

FILEWrapper::~FILEWrapper()
{
    // The result of fclose is dropped, so a writer that must know about a late failure calls Flush
    // first.
    std::fclose(m_file);
}

void FILEWrapper::Seek(int offset, int origin)
{
    if (std::fseek(m_file, offset, origin) != 0)
        THROW(std::runtime_error, "Failed to seek in FILE");
}

void FILEWrapper::Write(const void* data, size_t size)
{
    // With an element size of 1 the result counts bytes, so a partial write shows as a smaller
    // number.
    if (std::fwrite(data, 1, size, m_file) < size)
        THROW(std::runtime_error, "Failed to write " + std::to_string(size) + " bytes");
}

void FILEWrapper::Flush()
{
    if (std::fflush(m_file) != 0)
        THROW(std::runtime_error, "Failed to flush FILE");
}

void FILEWrapper::ReadOrDie(void* buffer, size_t size)
{
    if (std::fread(buffer, 1, size, m_file) < size)
        THROW(std::runtime_error, "Failed to read " + std::to_string(size) + " bytes");
}

size_t FILEWrapper::TryRead(void* buffer, size_t size)
{
    // A short count is no error here; the caller decides what it means.
    return std::fread(buffer, 1, size, m_file);
}

} // namespace util
