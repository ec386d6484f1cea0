#pragma once

#include "util/String.h"

namespace util
{

// A shared library loaded by file name at run time; unloaded when this object dies.
class DynamicLibrary
{
public:
    // Check IsLoaded afterwards: a missing file is not an exception here.
    explicit DynamicLibrary(const String& fileName);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    // The address of an exported function, or null when the library lacks it.
    void* FindFunction(const char* name) const;

private:
    void* m_handle;
};

} // namespace util
