#pragma once

#include "logging/Log.h"
#include "util/Exception.h"

#include <typeinfo>

// The one routine behind every failed assertion or check. An assertion (isAssertion true)
// logs, then throws BadCoderException (isCode) or BadDataException; a check only logs.
void AssertionFailed(const char* expression, bool isAssertion, bool isCode, const char* function,
                     const char* file, long line);

namespace util
{

// The location text of a throw or catch site: "file:line: signature".
String Where(const char* file, long line, const char* function);

// Logs the throw as a warning and hands the exception back to be thrown.
template <class T> T LogThrow(const String& where, const T& exception)
{
    logging::Log(logging::LOG_WARNING,
                 "Exception thrown: " + String(exception.what()) + " from " + where);
    return exception;
}

void ReportException(const std::exception& exception, const String& where);
void ReportException(const Exception& exception, const String& where);
void ReportUnknownException(const String& where);

// The detail-level report of a failure that is swallowed so that a release or clean-up goes on.
void ReportSwallowed(const std::exception& exception, const String& where);
void ReportUnknownSwallowed(const String& where);

// The reports of a deletion whose destructor threw (SafeDelete), at the deletion's place;
// apart from it, so that the deletion itself stays small.
[[gnu::cold, gnu::noinline]] void ReportFailedDeletion(const std::exception& exception,
                                                       const char* file, long line,
                                                       const char* function,
                                                       const std::type_info& type);
[[gnu::cold, gnu::noinline]] void
ReportFailedDeletion(const char* file, long line, const char* function, const std::type_info& type);

// The detail-level note of an exception that passes through a guarded call unchanged.
void ReportPassedOn(const String& where);

// Runs the call; an exception leaving it is noted with the caller's place and rethrown.
template <class Call>
auto PassOn(const char* file, long line, const char* function, Call call) -> decltype(call())
{
    try
    {
        return call();
    }
    catch (...)
    {
        ReportPassedOn(Where(file, line, function));
        throw;
    }
}

} // namespace util

#define WHERE (::util::Where(__FILE__, __LINE__, __PRETTY_FUNCTION__))

#define THROW(ExceptionType, message) throw ::util::LogThrow(WHERE, ExceptionType(message))

#define VEXO_ASSERT_IMPL(cond, isAssertion, isCode, function)                                      \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
            ::AssertionFailed(#cond, isAssertion, isCode, function, __FILE__, __LINE__);           \
    } while (0)

#define CODE_ASSERT(cond) VEXO_ASSERT_IMPL(cond, true, true, __PRETTY_FUNCTION__)
#define DATA_ASSERT(cond) VEXO_ASSERT_IMPL(cond, true, false, __PRETTY_FUNCTION__)
#define CODE_CHECK(cond) VEXO_ASSERT_IMPL(cond, false, true, __PRETTY_FUNCTION__)
#define DATA_CHECK(cond) VEXO_ASSERT_IMPL(cond, false, false, __PRETTY_FUNCTION__)

// A code assertion under a signature given by the caller, where the compiler's own would differ.
#define CODE_ASSERT_AS(function, cond) VEXO_ASSERT_IMPL(cond, true, true, function)

// Evaluates the expression through util::PassOn, noting the enclosing function.
#define PASS_ON(expression)                                                                        \
    ::util::PassOn(__FILE__, __LINE__, __PRETTY_FUNCTION__, [&] { return expression; })

// The same under a signature given by the caller, where the compiler's own would differ.
#define PASS_ON_AS(function, expression)                                                           \
    ::util::PassOn(__FILE__, __LINE__, function, [&] { return expression; })
