/*
 * Opens a shared library, looks up its symbols by name and closes it on destruction, all through
 * one handle that is null after a failed load.
 */
#include "util/DynamicLibrary.h"

#include <dlfcn.h>

namespace util
{

// RTLD_NOW makes an unresolved function fail the load here instead of at its first call.
DynamicLibrary::DynamicLibrary(const String& fileName)
    : m_handle(::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL))
{
}

DynamicLibrary::~DynamicLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

void* DynamicLibrary::FindFunction(const char* name) const
{
    if (!m_handle)
        return nullptr;
    return ::dlsym(m_handle, name);
}

} // namespace util
