/*
 * Calls the set's argument-less callbacks through CallEach, passing this call site for failure
 * reports.
 */
#include "util/CallbackSet.h"

namespace util
{

void CallbackSet::CallAll() const
{
    CallEach(
        {__FILE__, __LINE__, __PRETTY_FUNCTION__, "Exception caught in CallbackSet::CallAll: "},
        [](Callback& callback) { callback.Call(); });
}

} // namespace util
