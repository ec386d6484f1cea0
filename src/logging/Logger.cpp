/*
 * Connects util's log entry to the set of sinks: constructing a Logger installs ToLogger as the
 * output, and destroying it takes that output away. Each text first passes the repeat rule and
 * then the mask test of each sink. The rule relies on Update being called between frames to age
 * its two text sets.
 */
#include "logging/Logger.h"

#include "util/Assert.h"

#include <iostream>

namespace logging
{

namespace
{
bool IsRepeatDropped(LogLevel level)
{
    return level == LOG_WARNING || level == LOG_ERROR;
}

// The output of util's log entry while the logger lives.
bool ToLogger(LogLevel level, const util::String& text)
{
    if (!Logger::s_instance)
        return false;
    Logger::s_instance->Log(level, text);
    return true;
}
} // namespace

Logger::Logger()
{
    util::SetLogOutput(&ToLogger);
}

Logger::~Logger()
{
    util::SetLogOutput(nullptr);
}

void Logger::AddLogger(const util::SharedPtr<ILogger>& sink)
{
    if (sink)
        m_sinkSet.insert(sink);
}

void Logger::Log(LogLevel level, const util::String& text)
{
    const bool droppable = IsRepeatDropped(level);
    if (droppable && m_thisFrameSet.count(text))
        return;
    // Recorded even if the previous frame had it, so a warning repeated every frame stays dropped
    // until a frame passes without it.
    m_thisFrameSet.insert(text);
    if (droppable && m_lastFrameSet.count(text))
        return;
    for (const util::SharedPtr<ILogger>& sink : m_sinkSet)
    {
        // LOG_ERROR is 6, so a sink with mask 2 or 4 takes errors too.
        if (!(sink->GetMask() & level))
            continue;
        try
        {
            sink->Log(text);
        }
        catch (...)
        {
            util::ReportUnknownException(WHERE);
            std::cerr << "ERROR - Failed to log text: " << text << std::endl;
        }
    }
}

void Logger::Update()
{
    // Worker texts of this frame still count for this frame's repeat rule.
    FlushDeferred();
    m_lastFrameSet.swap(m_thisFrameSet);
    m_thisFrameSet.clear();
}

} // namespace logging
