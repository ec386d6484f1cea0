#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace benchpeer
{

// Runs a program found on PATH with an argument vector (no shell), its output silenced, in
// the directory unless that is empty; the wall-clock seconds it took, start-up included. A
// failure is told on standard error with the last argument.
inline double RunSilenced(const std::string& program, std::vector<std::string> arguments,
                          const std::string& directory = std::string())
{
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    if (::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(), arguments.back().c_str());
    return std::chrono::duration<double>(end - start).count();
}

} // namespace benchpeer
