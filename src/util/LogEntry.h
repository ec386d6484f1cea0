#pragma once

#include "util/String.h"

namespace logging
{
enum LogLevel : int;
}

namespace util
{

// The entry behind logging::Log, kept here so that every layer can log although the logger
// stands above them; the logger installs itself as the output.
void LogEntry(logging::LogLevel level, const String& text);
void FlushDeferredLogEntries();

// Takes a prefixed text; false when there is no logger to take it, and the text goes to the
// console and "Unlogged.txt" instead.
using LogOutput = bool (*)(logging::LogLevel level, const String& text);
void SetLogOutput(LogOutput output);

using LogEntryTap = void (*)(void* context, logging::LogLevel level, const String& text);
void SetLogEntryTap(LogEntryTap tap, void* context);

} // namespace util
