/*
 * Replaces the tick source and, once TakeSleeps is called, the delay call with static functions
 * that find the living clock through s_current. Set is the one place where time changes, so
 * Advance and sleeps go through it too.
 */
#include "support/FakeClock.h"

#include "util/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport
{

FakeClock* FakeClock::s_current = nullptr;

FakeClock::FakeClock(uint32_t start) : m_now(start)
{
    EXPECT_EQ(nullptr, s_current) << "a second fake clock while one lives";
    s_current = this;
    util::SetTickSource(&FakeClock::Read);
}

FakeClock::~FakeClock()
{
    util::SetTickSource(nullptr);
    util::SetDelayCall(nullptr);
    s_current = nullptr;
}

void FakeClock::Set(uint32_t milliseconds)
{
    m_now = milliseconds;
    m_readsAtNow = 0;
}

void FakeClock::SetSeconds(double seconds)
{
    // The added half rounds to the nearest millisecond: 0.0126 s gives 13.1, cut to 13.
    Set(uint32_t(seconds * 1000 + 0.5));
}

void FakeClock::Advance(uint32_t milliseconds)
{
    Set(m_now + milliseconds);
}

void FakeClock::ReadInTurn(std::vector<uint32_t> readings)
{
    m_inTurn = std::move(readings);
    m_reads = 0;
}

void FakeClock::TakeSleeps(std::function<void()> onSleep)
{
    m_onSleep = std::move(onSleep);
    m_sleeps.clear();
    util::SetDelayCall(&FakeClock::Sleep);
}

uint32_t FakeClock::Read()
{
    FakeClock& clock = *s_current;
    const size_t reading = clock.m_reads++;
    // A function given to ReadFrom wins over the list, and the list over the counter.
    if (clock.m_reading)
        return clock.m_reading();
    if (!clock.m_inTurn.empty())
        return clock.m_inTurn[std::min(reading, clock.m_inTurn.size() - 1)];
    // With m_moveEvery 3, two readings give t and the third t + 1; Set then restarts the count.
    if (clock.m_moveEvery > 0 && ++clock.m_readsAtNow >= clock.m_moveEvery)
        clock.Advance(1);
    return clock.m_now;
}

void FakeClock::Sleep(uint32_t milliseconds)
{
    FakeClock& clock = *s_current;
    clock.m_sleeps.push_back(milliseconds);
    if (clock.m_onSleep)
        clock.m_onSleep();
    clock.Advance(milliseconds);
}

} // namespace testsupport
