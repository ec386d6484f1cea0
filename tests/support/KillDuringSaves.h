#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

// Runs save(n) for n = first, first + 1, ... until killed; tells the parent once the first
// save is done, so that what the child before left behind is gone by the time it is killed.
template <class Save> [[noreturn]] void SaveUntilKilled(Save& save, int first, int readyPipe)
{
    try
    {
        for (int n = first;; ++n)
        {
            save(n);
            if (n == first && write(readyPipe, "x", 1) != 1)
                _exit(3);
        }
    }
    catch (...)
    {
        _exit(2);
    }
}

// Each round forks a child that saves version after version (round * 1000 on), kills it with
// SIGKILL anywhere in its next few saves and hands the round to check, which looks at what
// the child left. The forking case needs a process of its own.
template <class Save, class Check>
void KillDuringSaves(int rounds, unsigned seed, Save save, Check check)
{
    std::mt19937 random(seed);
    for (int round = 1; round <= rounds; ++round)
    {
        int ready[2];
        ASSERT_EQ(0, pipe(ready));
        const pid_t child = fork();
        ASSERT_LE(0, child);
        if (child == 0)
        {
            close(ready[0]);
            SaveUntilKilled(save, round * 1000, ready[1]);
        }
        close(ready[1]);
        char signal = 0;
        const bool saved = read(ready[0], &signal, 1) == 1;
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(saved) << "round " << round << ": the child saved nothing, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": status " << status;
        check(round);
    }
}

} // namespace testsupport
