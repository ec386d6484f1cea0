/*
 * Implements platform services for Linux: error popups, desktop size, opening addresses, CPU
 * binding and dropped files. InitPlatform should run after SDL's video start and before the window
 * is created, because only then can the desktop size be read; it is cached for later calls.
 * PathsFromUriList turns a URI list into local paths, and HandleDropFiles passes paths to the
 * single target that SetDropFilesTarget registered.
 */
#include "os/OS.h"

#include "os/MessageWindow.h"
#include "os/X11Window.h"
#include "util/Assert.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace os
{

namespace
{

int s_desktopSize[2] = {0, 0};
bool s_desktopSizeKnown = false;

DropFilesTarget s_dropFilesTarget;

// A window would wait for a user that an automated run does not have.
bool MayShowWindow()
{
    // CI counts as set even when it is empty, whereas an empty DISPLAY counts as missing.
    const char* display = std::getenv("DISPLAY");
    return ::isatty(STDIN_FILENO) && !std::getenv("CI") && display && *display;
}

// Reaps the opener when it ends, so that it leaves no zombie behind; it may run as long as
// the browser it started.
void ReapWhenDone(pid_t pid)
{
    // Detached, so the caller does not wait; the loop repeats waitpid when a signal interrupts it.
    std::thread(
        [pid]
        {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
}

// Turns "a%20b" into "a b". A "%" without two hex digits after it stays as it is, so "100%" is
// unchanged.
util::String PercentDecoded(const util::String& text)
{
    util::String result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && util::HexDigitValue(text[i + 1]) >= 0 &&
            util::HexDigitValue(text[i + 2]) >= 0)
        {
            result += static_cast<char>(util::HexDigitValue(text[i + 1]) * 16 +
                                        util::HexDigitValue(text[i + 2]));
            i += 2;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

// The path of a "file:" address on this machine, or empty.
util::String LocalPathOf(const util::String& uri)
{
    const util::String scheme = "file:";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    util::String rest = uri.substr(scheme.size());
    // "///home/a" has an empty host and leaves "/home/a"; "/home/a" alone skips this block.
    if (rest.compare(0, 2, "//") == 0)
    {
        // An authority part names the host: none or "localhost" is this machine.
        const size_t slash = rest.find('/', 2);
        if (slash == util::String::npos)
            return "";
        const util::String host = rest.substr(2, slash - 2);
        if (!host.empty() && host != "localhost")
            return "";
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return "";
    // Decoded last, so that an encoded slash cannot shift the split between host and path.
    return PercentDecoded(rest);
}

} // namespace

// Returns true only when an exception was caught and reported; the text goes to stderr first,
// whether or not a window follows.
bool ShowErrorPopup(const util::String& title, const util::String& text)
{
    try
    {
        std::cerr << title << ": " << text << std::endl;
        if (MayShowWindow())
            ShowMessageWindow(title, text);
        return false;
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
        return true;
    }
}

// On false, size is left unchanged and nothing is cached, so a later call tries again.
bool GetDesktopSize(int size[2])
{
    if (!s_desktopSizeKnown)
    {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetVideoSurface())
            return false;
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (!info || info->current_w <= 0 || info->current_h <= 0)
            return false;
        s_desktopSize[0] = info->current_w;
        s_desktopSize[1] = info->current_h;
        s_desktopSizeKnown = true;
    }
    size[0] = s_desktopSize[0];
    size[1] = s_desktopSize[1];
    return true;
}

WindowHandle GetWindowHandle()
{
    X11Window x;
    return X11Window::Find(x) ? x.window : 0;
}

util::String GetPlatformName()
{
    return "Linux";
}

// True means that xdg-open was started, not that the address was opened.
bool OpenURL(const util::String& address)
{
    // One argument, whatever the address holds: no shell ever reads it.
    std::vector<char*> arguments = {const_cast<char*>("xdg-open"),
                                    const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
    {
        logging::Log(logging::LOG_ERROR, "Failed to open URL");
        return false;
    }
    ReapWhenDone(pid);
    return true;
}

unsigned GetCPUIndex()
{
    const int cpu = ::sched_getcpu();
    return cpu < 0 ? 0u : static_cast<unsigned>(cpu);
}

void BindToOneCPU()
{
    const unsigned cpu = GetCPUIndex();
    // Binding is the default: only a value that atoi reads as 0 turns it off, which includes text
    // that is not a number.
    const char* setting = std::getenv("VRK_PROCESS_AFFINITY");
    if (setting && std::atoi(setting) == 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // Binds the calling thread; threads it creates later inherit the mask.
    if (::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) != 0)
        logging::Log(logging::LOG_WARNING,
                     "Unable to assign current thread to CPU " + std::to_string(cpu));
    else
        logging::Log(logging::LOG_DETAIL, "Process attached to CPU " + std::to_string(cpu));
}

void InitPlatform()
{
    try
    {
        BindToOneCPU();
    }
    catch (...)
    {
        logging::Log(logging::LOG_WARNING, "setProcessAffinity failed");
    }
    LogXErrors();
    // Taken now: once the window exists SDL reports the window's size instead.
    int size[2];
    // The result may be ignored, as GetDesktopSize repeats the attempt while no size is known.
    GetDesktopSize(size);
}

// Replaces the previous target; an empty one makes HandleDropFiles ignore its paths.
void SetDropFilesTarget(const DropFilesTarget& target)
{
    s_dropFilesTarget = target;
}

void HandleDropFiles(const util::StringList& paths)
{
    if (s_dropFilesTarget)
        s_dropFilesTarget(paths);
}

util::StringList PathsFromUriList(const util::String& uriList)
{
    util::StringList paths;
    size_t start = 0;
    while (start < uriList.size())
    {
        size_t end = uriList.find('\n', start);
        if (end == util::String::npos)
            end = uriList.size();
        util::String line = uriList.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const util::String path = LocalPathOf(line);
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

} // namespace os
