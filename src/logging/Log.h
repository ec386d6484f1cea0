#pragma once

#include "util/LogEntry.h"
#include "util/String.h"

// Header-only, so that every layer may log: the entry is util's, and the logger installs
// itself as its output.
namespace logging
{

// Bit values: a sink takes a text when its mask shares a bit with the level.
enum LogLevel : int
{
    LOG_WARNING = 1,
    LOG_CODE_CHECK = 2,
    LOG_DATA_CHECK = 4,
    LOG_ERROR = 6,
    LOG_DETAIL = 8,
    LOG_STATUS = 16,
};

// The one log function of the system. Texts from threads other than the main thread are held
// and delivered on the main thread's next call (or FlushDeferred).
inline void Log(LogLevel level, const util::String& text)
{
    util::LogEntry(level, text);
}
inline void FlushDeferred()
{
    util::FlushDeferredLogEntries();
}

// Receives every Log call with the caller's own text instead of the normal path while set;
// tests install one to see exactly what was logged.
using LogTap = util::LogEntryTap;
inline void SetLogTap(LogTap tap, void* context)
{
    util::SetLogEntryTap(tap, context);
}

} // namespace logging

inline void LogWarning(const util::String& text)
{
    logging::Log(logging::LOG_WARNING, text);
}
