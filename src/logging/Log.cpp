#include "logging/Log.h"

#include "logging/Logger.h"
#include "util/FileSystem.h"

#include <fstream>
#include <iostream>

namespace logging
{

namespace
{
LogTap s_tap = nullptr;
void* s_tapContext = nullptr;

util::String Prefixed(LogLevel level, const util::String& text)
{
    if (level == LOG_WARNING)
        return "-- Warning: " + text;
    if (level == LOG_ERROR)
        return "!! ERROR: " + text;
    return text;
}

// The work directory without reviving a file system service released at exit, whose
// re-creation would throw and log again.
util::String WorkDirForUnlogged()
{
    if (!util::FileSystem::s_instance && util::FileSystem::s_created)
        return util::String();
    try
    {
        return util::FileSystem::GetInstance()->GetWorkDir();
    }
    catch (...)
    {
        return util::String();
    }
}

// Before the logger exists every text goes to the console and to "Unlogged.txt".
void LogUnlogged(const util::String& text)
{
    std::cout << text << std::endl;
    std::ofstream file(WorkDirForUnlogged() + "Unlogged.txt", std::ios::app);
    file << text << std::endl;
}
} // namespace

void SetLogTap(LogTap tap, void* context)
{
    s_tap = tap;
    s_tapContext = context;
}

void Log(LogLevel level, const util::String& text)
{
    if (s_tap)
    {
        s_tap(s_tapContext, level, text);
        return;
    }
    const util::String prefixed = Prefixed(level, text);
    if (Logger::s_instance)
        Logger::s_instance->Log(level, prefixed);
    else
        LogUnlogged(prefixed);
}

} // namespace logging

void LogWarning(const util::String& text)
{
    logging::Log(logging::LOG_WARNING, text);
}
