#pragma once

#include "support/LogCapture.h"

#include <string>

namespace testsupport
{

// Runs f with the log captured and returns the what() of the E it throws, or "" when it
// throws nothing. Other exceptions pass through.
template <class E, class F> std::string FailureText(F f)
{
    LogCapture capture;
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return "";
}

} // namespace testsupport
