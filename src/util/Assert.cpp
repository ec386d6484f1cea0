/*
 * Turns failed conditions and caught exceptions into log entries. The assertion macros reach
 * AssertionFailed only when their condition is false; it builds one message, then either returns
 * or throws. The Report functions only log and leave the exception's fate to their caller, at
 * warning level for caught exceptions and at detail level for swallowed or passed-on ones.
 */
#include "util/Assert.h"

namespace
{
// Pieces are appended verbatim: a "%" or quote inside them stays as it is.
util::String AssertionMessage(const char* expression, bool isAssertion, bool isCode,
                              const char* function, const char* file, long line)
{
    // CODE_CHECK(n > 0) gives a text starting: Code check failed: "n > 0" in function.
    util::String message = isCode ? "Code" : "Data";
    message += isAssertion ? " assertion" : " check";
    message += " failed: \"";
    message += expression;
    message += "\" in function ";
    message += function;
    message += " inf ";
    message += file;
    message += ":";
    message += std::to_string(line);
    return message;
}
} // namespace

void AssertionFailed(const char* expression, bool isAssertion, bool isCode, const char* function,
                     const char* file, long line)
{
    const util::String message =
        AssertionMessage(expression, isAssertion, isCode, function, file, line);
    // A failed check returns to the caller, which carries on with the condition false, so code
    // after a check must cope with that.
    if (!isAssertion)
    {
        logging::Log(isCode ? logging::LOG_CODE_CHECK : logging::LOG_DATA_CHECK, message);
        return;
    }
    logging::Log(logging::LOG_DETAIL, message);
    // THROW logs a warning of its own, so a failed assertion leaves two entries. The place THROW
    // adds is this function; the failing one is named only inside the message.
    if (isCode)
        THROW(BadCoderException, message);
    THROW(BadDataException, message);
}

namespace util
{

String Where(const char* file, long line, const char* function)
{
    return String(file) + ":" + std::to_string(line) + ": " + function;
}

void ReportException(const std::exception& exception, const String& where)
{
    logging::Log(logging::LOG_WARNING,
                 "Caught exception: " + String(exception.what()) + ", " + where);
}

// The overload is chosen by the static type of the caught reference, and only the capital E in the
// text tells the two apart in the log.
void ReportException(const Exception& exception, const String& where)
{
    logging::Log(logging::LOG_WARNING,
                 "Caught Exception: " + String(exception.what()) + ", " + where);
}

void ReportUnknownException(const String& where)
{
    logging::Log(logging::LOG_WARNING, "Caught an unknown exception: " + where);
}

void ReportSwallowed(const std::exception& exception, const String& where)
{
    logging::Log(logging::LOG_DETAIL, "Error: " + String(exception.what()) + "\n" + where + "\n");
}

// Only notes the passage; PassOn rethrows afterwards.
void ReportPassedOn(const String& where)
{
    logging::Log(logging::LOG_DETAIL, "Exception passed on at " + where);
}

void ReportUnknownSwallowed(const String& where)
{
    logging::Log(logging::LOG_DETAIL, "Fail\n" + where + "\n");
}

void ReportFailedDeletion(const std::exception& exception, const char* file, long line,
                          const char* function, const std::type_info& type)
{
    // Two warnings result: the first gives the error and place, the second the type. The type name
    // is the compiler's own spelling, which may be mangled.
    ReportException(exception, Where(file, line, function));
    logging::Log(logging::LOG_WARNING, "Exception caught when deleting a " + String(type.name()) +
                                           ": " + exception.what());
}

void ReportFailedDeletion(const char* file, long line, const char* function,
                          const std::type_info& type)
{
    ReportUnknownException(Where(file, line, function));
    logging::Log(logging::LOG_WARNING,
                 "Unknown exception caught when deleting a " + String(type.name()));
}

} // namespace util
