/*
 * Starts a program with posix_spawnp and joins it to the caller by two pipes, one for its standard
 * input and one for its standard output. The input is written first, then the output is read until
 * its end, and only then is the child waited for. Each pipe end has to be closed on the side that
 * does not use it, since a reader sees the end of a pipe only when no writer is left.
 */
#include "support/RunProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport
{

namespace
{

// A pipe may take only part of the text at a time, so the loop goes on from what is done. An
// interrupted write is tried again; another error drops the rest.
void WriteAll(int fd, const util::String& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

ProgramResult RunProgram(const util::StringList& arguments, const util::String& input,
                         bool captureOutput)
{
    ProgramResult result{-1, ""};
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0)
        return result;
    if (::pipe(fromChild) != 0)
    {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Only the duplicates stay open in the child, so that the end of its output shows.
    posix_spawn_file_actions_addclose(&actions, toChild[0]);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    posix_spawn_file_actions_addclose(&actions, fromChild[1]);

    // The pointers borrow the strings of arguments, which outlive the spawn; the list must end
    // with null.
    std::vector<char*> argv;
    for (const util::String& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned == 0)
        WriteAll(toChild[1], input);
    ::close(toChild[1]);

    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fromChild[0]);
    // After a failed start nothing holds the write end, so the loop above ended at once and
    // exitCode is still -1.
    if (spawned != 0)
        return result;

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A program ended by a signal has no exit code and keeps the -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

int EndedProcessId()
{
    const pid_t child = fork();
    // _exit leaves out the exit handlers and stdio buffers copied from the parent.
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

} // namespace testsupport
