/*
 * Runs the platform layer against the real system: environment variables, processor affinity,
 * child processes, standard streams and an SDL window. Much of this state belongs to the whole
 * process, so ScopedEnvironment and ScopedRedirect change it for one block and put it back at the
 * end. Results are read from where they land, such as the captured log, a file written by a child
 * or the thread's affinity mask. Tests that need a display skip themselves without one.
 */
#include "os/OS.h"
#include "support/LogCapture.h"
#include "support/SDLVideo.h"
#include "support/ScratchDir.h"
#include "util/Version.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using util::String;
using util::StringList;

// Sets or clears an environment variable while it lives and restores the old state after.
class ScopedEnvironment
{
public:
    // A null value removes the variable, which is not the same as setting it to an empty string.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_hadValue = old != nullptr;
        // Copied, because the setenv or unsetenv below may make the pointer from getenv invalid.
        if (old)
            m_oldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_hadValue)
            setenv(m_name.c_str(), m_oldValue.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    String m_name;
    // Tells a variable that was unset from one that was empty; m_oldValue is empty in both cases.
    bool m_hadValue;
    String m_oldValue;
};

// Points a standard stream at a file while it lives.
class ScopedRedirect
{
public:
    // dup keeps the original stream open under a second number, from which the destructor restores
    // it. After dup2 the stream number refers to the file by itself, so the first descriptor can
    // be closed.
    ScopedRedirect(int fd, const String& path, int flags) : m_fd(fd), m_saved(dup(fd))
    {
        const int file = open(path.c_str(), flags, 0600);
        dup2(file, fd);
        close(file);
    }
    ~ScopedRedirect()
    {
        dup2(m_saved, m_fd);
        close(m_saved);
    }

private:
    int m_fd;
    int m_saved;
};

// Waits for a file that another process writes, a few seconds at most.
bool WaitForFile(const String& path)
{
    for (int i = 0; i < 500; ++i)
    {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(OS, PlatformNameIsLinux)
{
    EXPECT_EQ("Linux", os::GetPlatformName());
}

TEST(OS, ProcessorBindingFollowsTheEnvironment)
{
    // The rows fit a value read as a leading number: "2x" counts as 2 and binds, while "word", ""
    // and " -0" count as 0 and don't. Without the variable the process binds.
    const struct
    {
        const char* value;
        bool binds;
    } cases[] = {
        {nullptr, true}, {"0", false}, {"", false},    {"word", false},
        {"1", true},     {"3", true},  {" -0", false}, {"2x", true},
    };
    // Binding outlasts the call, so the starting mask is kept and set again after each row;
    // otherwise a row that must not bind would start from a single processor.
    cpu_set_t original;
    ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof original, &original));
    for (const auto& c : cases)
    {
        const String row = c.value ? "\"" + String(c.value) + "\"" : String("unset");
        {
            ScopedEnvironment setting("VRK_PROCESS_AFFINITY", c.value);
            testsupport::LogCapture log;
            os::BindToOneCPU();

            cpu_set_t now;
            ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof now, &now));
            if (c.binds)
            {
                ASSERT_EQ(1, CPU_COUNT(&now)) << row;
                // With one processor in the mask, the thread can run nowhere else, so the index
                // must be the one in the mask and in the log text.
                const unsigned cpu = os::GetCPUIndex();
                EXPECT_TRUE(CPU_ISSET(cpu, &now)) << row;
                ASSERT_EQ(1u, log.Entries().size()) << row;
                EXPECT_EQ(logging::LOG_DETAIL, log.Entries()[0].level) << row;
                EXPECT_EQ("Process attached to CPU " + std::to_string(cpu), log.Entries()[0].text)
                    << row;
            }
            else
            {
                EXPECT_TRUE(CPU_EQUAL(&original, &now)) << row;
                EXPECT_TRUE(log.Entries().empty()) << row;
            }
        }
        pthread_setaffinity_np(pthread_self(), sizeof original, &original);
    }
}

TEST(OS, InitPlatformWithoutBindingLogsNothing)
{
    ScopedEnvironment setting("VRK_PROCESS_AFFINITY", "0");
    testsupport::LogCapture log;
    os::InitPlatform();
    EXPECT_TRUE(log.Entries().empty());
}

TEST(OS, OpenURLHandsTheAddressOverAsOneArgument)
{
    testsupport::ScratchDir dir;
    const String record = dir / "arguments";
    // A stand-in opener that records its arguments, one per line.
    const String opener = dir / "xdg-open";
    // The script writes to a .part file and renames it, so WaitForFile can't see a half-written
    // record. mv is called by its full path because PATH then holds just the scratch directory.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record
                          << ".part'\n/bin/mv '" << record << ".part' '" << record << "'\n";
    chmod(opener.c_str(), 0755);
    // Holds characters that a shell would act on, such as &, ;, quotes and $( ), and blanks that
    // would split it into several arguments. VEXO_VERSION has to be a string literal to be joined
    // here.
    const String address = "https://www.vexo.example/more?os=Linux&version=" VEXO_VERSION
                           "&language=en;"
                           " touch '" +
                           (dir / "pwned") + "' $(touch " + (dir / "pwned2") + ")";
    {
        ScopedEnvironment path("PATH", dir.Path().c_str());
        EXPECT_TRUE(os::OpenURL(address));
    }
    ASSERT_TRUE(WaitForFile(record));
    // The first line is the argument count, so an address that was split up would show a number
    // other than 1.
    EXPECT_EQ("1\n" + address + "\n", testsupport::ReadDiskFile(record));
    EXPECT_NE(0, access((dir / "pwned").c_str(), F_OK));
    EXPECT_NE(0, access((dir / "pwned2").c_str(), F_OK));

    // No opener can be found in an empty directory, so the call must report failure and log one
    // error.
    testsupport::ScratchDir empty;
    ScopedEnvironment path("PATH", empty.Path().c_str());
    testsupport::LogCapture log;
    EXPECT_FALSE(os::OpenURL("https://www.vexo.example/"));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(logging::LOG_ERROR, log.Entries()[0].level);
    EXPECT_EQ("Failed to open URL", log.Entries()[0].text);
}

TEST(OS, ErrorPopupWritesToStandardErrorAndNeverWaitsInAutomatedRuns)
{
    // Either condition alone keeps the window away; a window would block this test.
    const struct
    {
        const char* name;
        const char* ci;
        bool stdinFromNull;
    } cases[] = {{"CI set", "true", false}, {"no terminal", nullptr, true}};
    // The second row clears CI even if the tests themselves run with it set, so that the input
    // from /dev/null is the sole reason for showing no window.
    for (const auto& c : cases)
    {
        testsupport::ScratchDir dir;
        const String errors = dir / "stderr";
        bool failed = true;
        {
            ScopedEnvironment ci("CI", c.ci);
            // A pointer, because one row leaves standard input alone; it still ends with the
            // block, and both streams are back before the checks report anything.
            std::unique_ptr<ScopedRedirect> input;
            if (c.stdinFromNull)
                input.reset(new ScopedRedirect(STDIN_FILENO, "/dev/null", O_RDONLY));
            ScopedRedirect output(STDERR_FILENO, errors, O_WRONLY | O_CREAT | O_TRUNC);
            failed = os::ShowErrorPopup("Vexo error", "Something broke:\nsecond line");
        }
        EXPECT_FALSE(failed) << c.name;
        EXPECT_EQ("Vexo error: Something broke:\nsecond line\n", testsupport::ReadDiskFile(errors))
            << c.name;
    }
}

TEST(OS, DesktopSizeIsTakenBeforeTheFirstVideoMode)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    int untouched[2] = {-1, -1};
    // Drops any video mode left by an earlier test, since SDL reports the desktop size as the
    // current size just until a mode is set.
    SDL_Quit();
    ASSERT_TRUE(testsupport::InitSDLVideo()) << SDL_GetError();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    // Copied at once, as info points to SDL's own data, which describes the 120 x 90 mode later
    // on.
    const int desktop[2] = {info->current_w, info->current_h};
    ASSERT_TRUE(os::GetDesktopSize(untouched));
    EXPECT_EQ(desktop[0], untouched[0]);
    EXPECT_EQ(desktop[1], untouched[1]);

    ASSERT_NE(nullptr, SDL_SetVideoMode(120, 90, 0, SDL_SWSURFACE)) << SDL_GetError();
    EXPECT_NE(0u, os::GetWindowHandle());
    int size[2] = {0, 0};
    ASSERT_TRUE(os::GetDesktopSize(size));
    EXPECT_EQ(desktop[0], size[0]);
    EXPECT_EQ(desktop[1], size[1]);
    SDL_Quit();
    // The handle is valid while the window exists and goes back to 0 with it.
    EXPECT_EQ(0u, os::GetWindowHandle());
}

TEST(OS, DroppedFilesReachTheTargetInTheDropsOrder)
{
    std::vector<StringList> calls;
    os::SetDropFilesTarget([&](const StringList& paths) { calls.push_back(paths); });
    // Not in alphabetical order, so sorting on the way would show.
    const StringList dropped = {"/home/me/b.vxn", "/tmp/c d.png", "/e"};
    os::HandleDropFiles(dropped);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(dropped, calls[0]);

    // Clears the target, which refers to the local calls and must not be called after this test
    // ends. A drop without a target is ignored.
    os::SetDropFilesTarget(nullptr);
    os::HandleDropFiles(dropped);
    EXPECT_EQ(1u, calls.size());
}

TEST(OS, UriListGivesLocalPaths)
{
    // Lines may end in \r\n, \n or nothing, and comments and blank lines are skipped. Just files
    // of this machine are kept, with no host or with localhost. In the odd row %41 becomes A,
    // while "%2/" and "%zz" aren't two hex digits and stay as they are.
    const struct
    {
        const char* uriList;
        StringList paths;
    } cases[] = {
        {"file:///home/me/a%20b.vxn\r\n", {"/home/me/a b.vxn"}},
        {"file:///a.png\r\nfile:///b.png", {"/a.png", "/b.png"}},
        {"file://localhost/tmp/x.png\n", {"/tmp/x.png"}},
        {"file:/tmp/short.cfg", {"/tmp/short.cfg"}},
        {"# a comment\r\n\r\nfile:///c.vxz\r\n", {"/c.vxz"}},
        {"http://www.vexo.example/y.png\r\nfile://otherhost/z.png\r\n", {}},
        {"file:///odd%2/%zz%41", {"/odd%2/%zzA"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.paths, os::PathsFromUriList(c.uriList)) << c.uriList;
}

} // namespace
