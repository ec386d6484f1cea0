/*
 * Forwards each log text to the stored function and turns anything it throws into a report that
 * includes the text on std::cerr.
 */
#include "logging/FunctionLogger.h"

#include "util/Assert.h"

#include <iostream>

namespace logging
{

FunctionLogger::FunctionLogger(int mask, const Function& function)
    : ILogger(mask), m_function(function)
{
}

void FunctionLogger::Log(const util::String& text)
{
    try
    {
        m_function(text);
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
        std::cerr << "ERROR - Failed to log text: " << text << std::endl;
    }
}

} // namespace logging
