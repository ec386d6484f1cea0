#include "util/LogEntry.h"

#include "logging/Log.h"
#include "util/FileSystem.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace util
{

namespace
{
using logging::LogLevel;

LogOutput s_output = nullptr;
LogEntryTap s_tap = nullptr;
void* s_tapContext = nullptr;

// The logger and its sinks are main-thread objects; a text from a worker (a failed assertion
// in a work item) waits here until the main thread logs again.
struct DeferredText
{
    LogLevel level;
    String text;
};
const std::thread::id s_mainThread = std::this_thread::get_id();
std::mutex s_deferredMutex;
std::vector<DeferredText> s_deferred;
std::atomic<bool> s_hasDeferred{false};

String Prefixed(LogLevel level, const String& text)
{
    if (level == logging::LOG_WARNING)
        return "-- Warning: " + text;
    if (level == logging::LOG_ERROR)
        return "!! ERROR: " + text;
    return text;
}

// The work directory without reviving a file system service released at exit, whose
// re-creation would throw and log again.
String WorkDirForUnlogged()
{
    if (!FileSystem::s_instance && FileSystem::s_created)
        return String();
    try
    {
        return FileSystem::GetInstance()->GetWorkDir();
    }
    catch (...)
    {
        return String();
    }
}

// Before the logger exists every text goes to the console and to "Unlogged.txt".
void LogUnlogged(const String& text)
{
    std::cout << text << std::endl;
    std::ofstream file(WorkDirForUnlogged() + "Unlogged.txt", std::ios::app);
    file << text << std::endl;
}

void Deliver(LogLevel level, const String& text)
{
    if (s_tap)
    {
        s_tap(s_tapContext, level, text);
        return;
    }
    const String prefixed = Prefixed(level, text);
    if (!s_output || !s_output(level, prefixed))
        LogUnlogged(prefixed);
}
} // namespace

void SetLogOutput(LogOutput output)
{
    s_output = output;
}

void SetLogEntryTap(LogEntryTap tap, void* context)
{
    s_tap = tap;
    s_tapContext = context;
}

void LogEntry(LogLevel level, const String& text)
{
    if (std::this_thread::get_id() != s_mainThread)
    {
        std::lock_guard<std::mutex> lock(s_deferredMutex);
        s_deferred.push_back({level, text});
        s_hasDeferred = true;
        return;
    }
    FlushDeferredLogEntries();
    Deliver(level, text);
}

void FlushDeferredLogEntries()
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

} // namespace util
