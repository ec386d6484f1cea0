#pragma once

#include "support/LogCapture.h"

#include <string>

namespace testsupport
{

// The what() of the E that f throws, "" when it throws nothing. Other exceptions pass through.
template <class E, class F> std::string ThrownText(F f)
{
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

// The same with the log captured, so that the throw leaves no line in the test's output.
template <class E, class F> std::string FailureText(F f)
{
    LogCapture capture;
    return ThrownText<E>(f);
}

} // namespace testsupport
