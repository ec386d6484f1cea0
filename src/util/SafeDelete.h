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
    // Taken before deletion: the dynamic type for classes with virtual functions. The text
    // is the type's own, which outlives the object; it is copied only for a report.
    const char* const typeName = typeid(*object).name();
    try
    {
        delete object;
    }
    catch (const std::exception& e)
    {
        ReportException(e, WHERE);
        logging::Log(logging::LOG_WARNING,
                     "Exception caught when deleting a " + String(typeName) + ": " + e.what());
    }
    catch (...)
    {
        ReportUnknownException(WHERE);
        logging::Log(logging::LOG_WARNING,
                     "Unknown exception caught when deleting a " + String(typeName));
    }
}

} // namespace util
