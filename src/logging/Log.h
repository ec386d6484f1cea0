#pragma once

#include "util/String.h"

namespace logging
{

// Bit values: a sink takes a text when its mask shares a bit with the level.
enum LogLevel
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
void Log(LogLevel level, const util::String& text);
void FlushDeferred();

// Receives every Log call with the caller's own text instead of the normal path while set;
// tests install one to see exactly what was logged.
using LogTap = void (*)(void* context, LogLevel level, const util::String& text);
void SetLogTap(LogTap tap, void* context);

} // namespace logging

void LogWarning(const util::String& text);
