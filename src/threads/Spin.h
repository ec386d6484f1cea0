#pragma once

#include <chrono>
#include <thread>

namespace threads
{

// How long a waiting thread polls before it sleeps. A thread put to sleep may take hundreds of
// microseconds to run again (much longer on virtual machines), longer than a whole phase of a
// step, while the phases of a step follow each other within a millisecond or two.
inline constexpr std::chrono::microseconds kSpinTime{2000};

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls ready() until it holds or the time is up; returns its last value. It yields between
// rounds, so that pollers on a machine with fewer cores than threads leave the cores to work.
template <class Ready> bool SpinUntil(Ready ready, std::chrono::microseconds limit = kSpinTime)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + limit;
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
        {
            if (ready())
                return true;
            CpuRelax();
        }
        if (Clock::now() >= end)
            return ready();
        std::this_thread::yield();
    }
}

} // namespace threads
