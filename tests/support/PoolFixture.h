#pragma once

#include "threads/ThreadPool.h"

#include <gtest/gtest.h>

#include <SDL_timer.h>

#include <functional>

namespace testthreads
{

// Makes the pool see count hardware threads while it lives.
class FakeHardwareThreads
{
public:
    explicit FakeHardwareThreads(unsigned count)
        : m_old(threads::ThreadPool::s_hardwareThreads), m_oldCount(s_count)
    {
        s_count = count;
        threads::ThreadPool::s_hardwareThreads = [] { return s_count; };
    }
    ~FakeHardwareThreads()
    {
        threads::ThreadPool::s_hardwareThreads = m_old;
        s_count = m_oldCount;
    }
    FakeHardwareThreads(const FakeHardwareThreads&) = delete;
    FakeHardwareThreads& operator=(const FakeHardwareThreads&) = delete;

private:
    static inline unsigned s_count = 0;
    threads::ThreadPool::HardwareThreadsFunction m_old;
    unsigned m_oldCount;
};

// A fresh pool per test, released (and its threads ended) afterwards. The pool sees 16
// hardware threads, whatever the machine has, so that it takes up to 64.
class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(util::Singleton<threads::ThreadPool>::s_instance);
        new threads::ThreadPool();
    }
    void TearDown() override { util::Singleton<threads::ThreadPool>::s_instance.Reset(nullptr); }

    threads::ThreadPool& Pool() { return *util::Singleton<threads::ThreadPool>::s_instance; }

private:
    const FakeHardwareThreads m_hardware{16};
};

// Polls until the condition holds; false after ten seconds, so a broken hand-over fails the
// test instead of hanging it.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        SDL_Delay(1);
    }
    return condition();
}

// Holds a pooled thread busy until released.
struct BlockingWork : threads::Work
{
    threads::Semaphore release{0};
    void run() override { release.waitAndLock(); }
};

} // namespace testthreads
