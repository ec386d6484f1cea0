#pragma once

#include "logging/ILogger.h"

#include <ctime>
#include <fstream>

namespace logging
{

// The log file: a header naming the program and the date, then one line per text stamped
// with the time of day. Every line is flushed so that the file is complete after a crash.
// A file that cannot be opened, or that a write fails on (a full disk), is reported once; its
// lines then go to the console.
class FileLogger : public ILogger
{
public:
    // With append an existing file keeps its content and this run starts after "\n\n".
    FileLogger(int mask, const util::String& path, bool append);

    void Log(const util::String& text) override;

    // The wall clock of the stamps; tests replace it so that the stamps are known.
    using Clock = std::time_t (*)();
    static void SetClock(Clock clock);

private:
    void SwitchToConsole(const util::String& failedLine);

    util::String m_path;
    std::ofstream m_file;
    std::ostream* m_out;
};

} // namespace logging
