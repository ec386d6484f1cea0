#pragma once

#include "logging/Log.h"
#include "util/Exception.h"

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

// The detail-level note of an exception that passes through a wrapped statement on its way out.
void ReportPassedOn(const String& where);

} // namespace util

#define WHERE (::util::Where(__FILE__, __LINE__, __PRETTY_FUNCTION__))

#define THROW(ExceptionType, message) throw ::util::LogThrow(WHERE, ExceptionType(message))

// Runs the statement; an exception leaving it is noted under the given function signature
// and goes on.
#define PASS_ON(function, statement)                                                               \
    do                                                                                             \
    {                                                                                              \
        try                                                                                        \
        {                                                                                          \
            statement;                                                                             \
        }                                                                                          \
        catch (...)                                                                                \
        {                                                                                          \
            ::util::ReportPassedOn(::util::Where(__FILE__, __LINE__, function));                   \
            throw;                                                                                 \
        }                                                                                          \
    } while (0)

#define VEXO_ASSERT_IMPL(cond, isAssertion, isCode)                                                \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
            ::AssertionFailed(#cond, isAssertion, isCode, __PRETTY_FUNCTION__, __FILE__,           \
                              __LINE__);                                                           \
    } while (0)

#define CODE_ASSERT(cond) VEXO_ASSERT_IMPL(cond, true, true)
#define DATA_ASSERT(cond) VEXO_ASSERT_IMPL(cond, true, false)
#define CODE_CHECK(cond) VEXO_ASSERT_IMPL(cond, false, true)
#define DATA_CHECK(cond) VEXO_ASSERT_IMPL(cond, false, false)
