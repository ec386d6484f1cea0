#pragma once

#include "os/OS.h"
#include "support/ScratchDir.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport
{

// Runs a program while this thread goes on answering window-manager messages, as the main
// loop does; gives what the program wrote to standard output. Needs vexo_os.
inline util::String RunWhilePumpingEvents(const util::StringList& arguments)
{
    ScratchDir dir;
    const util::String outputPath = dir / "output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const util::String& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return "(not started)";

    for (int i = 0; i < 500; ++i)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            if (event.type == SDL_SYSWMEVENT)
                os::HandleWindowMessage(*event.syswm.msg);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            return ReadDiskFile(outputPath);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return "(no answer)";
}

// The clipboard as another program reads it.
inline util::String ReadClipboardWithXclip()
{
    return RunWhilePumpingEvents({"xclip", "-o", "-selection", "clipboard"});
}

// The clipboard is one per X display: test processes that run side by side take turns.
class ClipboardLock
{
public:
    ClipboardLock()
    {
        util::String path =
            "/tmp/vexo-clipboard-test" + util::String(std::getenv("DISPLAY")) + ".lock";
        m_fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~ClipboardLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int m_fd;
};

} // namespace testsupport
