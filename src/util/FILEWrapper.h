#pragma once

#include "util/String.h"

#include <cstddef>
#include <cstdio>

namespace util
{

// Owns one open C runtime file; every failure becomes a std::runtime_error with a fixed text.
class FILEWrapper
{
public:
    // The mode is handed to fopen unchanged ("rb", "r", "wb", ...).
    FILEWrapper(const String& path, const String& mode);
    ~FILEWrapper();
    FILEWrapper(const FILEWrapper&) = delete;
    FILEWrapper& operator=(const FILEWrapper&) = delete;

    // Origin as for fseek (SEEK_SET, SEEK_CUR, SEEK_END).
    void Seek(int offset, int origin);
    void Write(const void* data, size_t size);
    // Pushes buffered bytes to the file, so that a full disk shows before the file is trusted.
    void Flush();
    void ReadOrDie(void* buffer, size_t size);
    // Returns how many bytes were read: fewer than asked only at the end of the file.
    size_t TryRead(void* buffer, size_t size);

    FILE* Get() const { return m_file; }

private:
    FILE* m_file;
};

} // namespace util
