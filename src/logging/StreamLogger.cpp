/*
 * Writes each text as one line to the borrowed stream, flushing it at once through std::endl.
 */
#include "logging/StreamLogger.h"

#include <ostream>

namespace logging
{

StreamLogger::StreamLogger(int mask, std::ostream& stream) : ILogger(mask), m_stream(stream) {}

void StreamLogger::Log(const util::String& text)
{
    m_stream << text << std::endl;
}

} // namespace logging
