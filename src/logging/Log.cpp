#include "logging/Log.h"

#include "logging/Logger.h"
#include "util/FileSystem.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace logging
{

namespace
{
LogTap s_tap = nullptr;
void* s_tapContext = nullptr;

// The logger and its sinks are main-thread objects; a text from a worker (a failed assertion
// in a work item) waits here until the main thread logs again.
struct DeferredText
{
    LogLevel level;
    util::String text;
};
const std::thread::id s_mainThread = std::this_thread::get_id();
std::mutex s_deferredMutex;
std::vector<DeferredText> s_deferred;
std::atomic<bool> s_hasDeferred{false};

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

static void Deliver(LogLevel level, const util::String& text)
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

void Log(LogLevel level, const util::String& text)
{
    if (std::this_thread::get_id() != s_mainThread)
    {
        std::lock_guard<std::mutex> lock(s_deferredMutex);
        s_deferred.push_back({level, text});
        s_hasDeferred = true;
        return;
    }
    FlushDeferred();
    Deliver(level, text);
}

void FlushDeferred()
{
    if (!s_hasDeferred)
        return;
    std::vector<DeferredText> texts;
    {
        std::lock_guard<std::mutex> lock(s_deferredMutex);
        if (!s_hasDeferred)
            return;
        texts.swap(s_deferred);
        s_hasDeferred = false;
    }
    for (const DeferredText& deferred : texts)
        Deliver(deferred.level, deferred.text);
}

} // namespace logging

void LogWarning(const util::String& text)
{
    logging::Log(logging::LOG_WARNING, text);
}
