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
        ReportException(e, WHERE);
        logging::Log(logging::LOG_WARNING,
                     "Exception caught when deleting a " + String(type.name()) + ": " + e.what());
    }
    catch (...)
    {
        ReportUnknownException(WHERE);
        logging::Log(logging::LOG_WARNING,
                     "Unknown exception caught when deleting a " + String(type.name()));
    }
}

} // namespace util
