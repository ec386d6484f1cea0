#pragma once

#include "util/Assert.h"

#include <typeinfo>

namespace util
{

// Deletes through the object's destructor and reports, never passes on, what it throws.
template <class T> void SafeDelete(const T* object)
{
    if (!object)
        return;
    // Taken before deletion: the dynamic type for classes with virtual functions. Its name
    // is read only for a report; reading it on every deletion costs a chain of loads.
    const std::type_info& type = typeid(*object);
    try
    {
        delete object;
    }
    catch (const std::exception& e)
    {
        ReportFailedDeletion(e, __FILE__, __LINE__, __PRETTY_FUNCTION__, type);
    }
    catch (...)
    {
        ReportFailedDeletion(__FILE__, __LINE__, __PRETTY_FUNCTION__, type);
    }
}

} // namespace util
