#pragma once

#include "logging/ILogger.h"

#include <iosfwd>

namespace logging
{

// Writes to a stream owned by someone else, which must outlive the sink.
class StreamLogger : public ILogger
{
public:
    StreamLogger(int mask, std::ostream& stream);

    void Log(const util::String& text) override;

private:
    std::ostream& m_stream;
};

} // namespace logging
