#include "logging/FileLogger.h"

#include "util/Version.h"

#include <sys/stat.h>

#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>

namespace logging
{

namespace
{
std::time_t SystemClock()
{
    return std::time(nullptr);
}

FileLogger::Clock s_clock = &SystemClock;

// Local time in the C locale, whatever locale the process has set.
util::String FormatNow(const char* pattern)
{
    const std::time_t now = s_clock();
    std::tm local = {};
    localtime_r(&now, &local);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, pattern);
    return out.str();
}

bool IsRegularFile(const util::String& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

const char* const s_dashes = "-----------------------------";
} // namespace

void FileLogger::SetClock(Clock clock)
{
    s_clock = clock ? clock : &SystemClock;
}

FileLogger::FileLogger(int mask, const util::String& path, bool append)
    : ILogger(mask), m_path(path), m_out(&m_file)
{
    const bool appending = append && IsRegularFile(path);
    m_file.open(path, appending ? std::ios::app : std::ios::trunc);
    if (!m_file)
    {
        std::cerr << "ERROR - Failed to open log file: " << path << std::endl;
        m_out = &std::cout;
        return;
    }
    if (appending)
        m_file << "\n\n";
    m_file << s_dashes << "\n"
           << "  " << VEXO_FULL_NAME << "\n"
           << "  " << FormatNow("%B %d %Y, %X") << "\n"
           << s_dashes << "\n"
           << std::flush;
    if (!m_file)
        SwitchToConsole(util::String());
}

void FileLogger::Log(const util::String& text)
{
    const util::String line = FormatNow("%H:%M:%S: ") + text;
    *m_out << line << std::endl;
    if (m_out == &m_file && !m_file)
        SwitchToConsole(line);
}

// A full disk or a lost device: the line that failed and every later one go to the console,
// where nothing else of the log would say that the file stopped.
void FileLogger::SwitchToConsole(const util::String& failedLine)
{
    std::cerr << "ERROR - Failed to write log file: " << m_path << std::endl;
    m_file.close();
    m_out = &std::cout;
    if (!failedLine.empty())
        *m_out << failedLine << std::endl;
}

} // namespace logging
