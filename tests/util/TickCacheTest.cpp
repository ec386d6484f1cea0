#include "util/TickCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// A millisecond counter and a stamp counter over one simulated time line. Every access moves
// time on by the step of the current pattern, so readings interleave with time as in a
// program; the counter may be stepped (a wall clock set) and the stamp rate may change.
struct World
{
    double now = 0;           // in stamps
    double stampsPerMs = 3e6; // a 3 GHz time-stamp counter
    double msOrigin = 0.37;   // the counter's phase, in milliseconds
    double offsetMs = 0;      // a step of the wall clock
    double elapsedMs = 0;     // true time, in milliseconds
    double step = 300;        // stamps per access
    uint32_t seenLow = 0, seenHigh = 0;

    void Advance()
    {
        now += step;
        elapsedMs += step / stampsPerMs;
    }
    uint32_t Truth() const { return uint32_t(std::floor(msOrigin + elapsedMs + offsetMs)); }
    void See(uint32_t value)
    {
        seenLow = std::min(seenLow, value);
        seenHigh = std::max(seenHigh, value);
    }
};

World g_world;

uint64_t Stamps()
{
    g_world.Advance();
    const uint32_t truth = g_world.Truth();
    g_world.See(truth);
    return uint64_t(g_world.now);
}

uint32_t Counter()
{
    g_world.Advance();
    const uint32_t truth = g_world.Truth();
    g_world.See(truth);
    return truth;
}

class TickCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { g_world = World(); }

    // One reading; false when it returned a value the counter did not show while it ran.
    static bool ReadExactly(util::TickCache& cache)
    {
        g_world.seenLow = UINT32_MAX;
        g_world.seenHigh = 0;
        const uint32_t read = cache.Read(Stamps());
        return read >= g_world.seenLow && read <= g_world.seenHigh;
    }
    bool ReadExactly() { return ReadExactly(m_cache); }

    // Readings for the given simulated milliseconds; the number that were not exact.
    static int ReadFor(util::TickCache& cache, double milliseconds)
    {
        int wrong = 0;
        const double end = g_world.elapsedMs + milliseconds;
        while (g_world.elapsedMs < end)
            wrong += ReadExactly(cache) ? 0 : 1;
        return wrong;
    }
    int ReadFor(double milliseconds) { return ReadFor(m_cache, milliseconds); }

    struct Tally
    {
        uint64_t readings = 0;
        int wrong = 0;
        uint64_t counterReads = 0;
        // Readings the gate answered: each other one read the counter once.
        uint64_t Answered() const { return readings - counterReads; }
    };
    // Readings while more(readings so far) holds, each after stepFor(readings so far) has
    // set the time it takes.
    template <class More, class StepFor> Tally ReadWhile(More more, StepFor stepFor)
    {
        Tally tally;
        const uint64_t before = m_cache.GetCounterReads();
        for (; more(tally.readings); ++tally.readings)
        {
            g_world.step = stepFor(tally.readings);
            tally.wrong += ReadExactly() ? 0 : 1;
        }
        tally.counterReads = m_cache.GetCounterReads() - before;
        return tally;
    }
    // The same for the given simulated milliseconds.
    template <class StepFor> Tally ReadWithSteps(double milliseconds, StepFor stepFor)
    {
        const double end = g_world.elapsedMs + milliseconds;
        return ReadWhile([end](uint64_t) { return g_world.elapsedMs < end; }, stepFor);
    }

    util::TickCache m_cache{&Counter, &Stamps};
};

// Whatever the spacing of the readings, each returns a value the counter showed during it;
// only close readings learn the rate, and then most are answered without the counter.
TEST_F(TickCacheTest, EveryReadingIsOneTheCounterShowed)
{
    struct Case
    {
        const char* name;
        double step;
        bool calibrates;
    };
    const Case cases[] = {
        {"every 100 ns", 300, true},
        {"every 1 us", 3000, true},
        // Ticks placed near the widest bracket that still counts as close.
        {"every 1.5 us", 4500, true},
        {"every 2 us", 6000, false},
        {"every 50 us", 150000, false},
        {"every 0.4 ms", 1.2e6, false},
        {"every 2.5 ms", 7.5e6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_world = World();
        g_world.step = c.step;
        util::TickCache cache(&Counter, &Stamps);
        EXPECT_EQ(ReadFor(cache, 50), 0);
        EXPECT_EQ(cache.IsCalibrated(), c.calibrates);
        const uint64_t readsBefore = cache.GetCounterReads();
        int readings = 0;
        for (const double end = g_world.elapsedMs + 20; g_world.elapsedMs < end; ++readings)
            EXPECT_TRUE(ReadExactly(cache));
        const uint64_t counterReads = cache.GetCounterReads() - readsBefore;
        // The gate ends shortly before the next tick can come.
        if (c.calibrates)
            EXPECT_LT(counterReads * 100, uint64_t(readings));
        else
            EXPECT_EQ(counterReads, uint64_t(readings));
    }
}

// Bursts of close readings with pauses between them, the way frames use the profilers.
TEST_F(TickCacheTest, BurstsAndPausesStayExact)
{
    for (int burst = 0; burst < 200; ++burst)
    {
        g_world.step = 250 + 37 * (burst % 7);
        EXPECT_EQ(ReadFor(0.3 + 0.11 * (burst % 5)), 0) << "burst " << burst;
        g_world.step = 1e5 * (1 + burst % 13);
        EXPECT_TRUE(ReadExactly()) << "pause after burst " << burst;
    }
}

// Readings spaced unevenly place each tick with its own error, so the measured rate errs
// too; the gate must end before the next tick all the same.
TEST_F(TickCacheTest, UnevenReadingsStayExact)
{
    uint32_t state = 99;
    const Tally tally = ReadWhile([](uint64_t readings) { return readings < 400000; },
                                  [&state](uint64_t)
                                  {
                                      state = state * 1664525u + 1013904223u;
                                      return 300 + double(state >> 8) / double(1u << 24) * 4200;
                                  });
    EXPECT_EQ(tally.wrong, 0);
    EXPECT_GT(tally.Answered(), 200000u);
}

// Ticks reached in long steps are placed up to three steps early, ticks reached in short
// ones almost exactly; alternating, they make every other measured rate too long by nearly
// the long bracket, which the gate must take off.
TEST_F(TickCacheTest, AnEarlyPlacedTickDoesNotStretchTheGate)
{
    const Tally tally =
        ReadWithSteps(400, [](uint64_t) { return g_world.Truth() % 2 == 1 ? 9000 : 300; });
    EXPECT_EQ(tally.wrong, 0);
    EXPECT_GT(tally.Answered(), 1000000u);
}

// Pauses between readings (the thread put aside) place the ticks they straddle loosely; the
// rate stays, the gate mostly too, and readings stay exact.
TEST_F(TickCacheTest, PausesAroundTicksKeepTheGate)
{
    EXPECT_EQ(ReadFor(10), 0);
    ASSERT_TRUE(m_cache.IsCalibrated());
    const Tally tally =
        ReadWithSteps(200, [](uint64_t readings) { return readings % 9973 == 0 ? 90000 : 300; });
    EXPECT_EQ(tally.wrong, 0);
    // A pause over the end of a gate leaves the next millisecond to the counter; dropping the
    // rate at every loose tick would leave three.
    EXPECT_LT(tally.counterReads * 20, tally.readings);
}

// A wall clock slewed to keep time runs up to 1/2000 fast or slow; milliseconds that
// change their length by twice that, up and down, leave every reading exact.
TEST_F(TickCacheTest, ASlewedClockStaysExact)
{
    EXPECT_EQ(ReadFor(10), 0);
    ASSERT_TRUE(m_cache.IsCalibrated());
    for (int change = 0; change < 40; ++change)
    {
        g_world.stampsPerMs = 3e6 * (change % 2 == 0 ? 1.001 : 0.999);
        EXPECT_EQ(ReadFor(1.3 + 0.1 * (change % 4)), 0) << "change " << change;
    }
    EXPECT_TRUE(m_cache.IsCalibrated());
}

// A set wall clock moves the counter by many ticks at once: what was learnt goes, and the
// readings are exact again once the counter has been read.
TEST_F(TickCacheTest, AJumpOfTheCounterDropsTheRate)
{
    EXPECT_EQ(ReadFor(10), 0);
    ASSERT_TRUE(m_cache.IsCalibrated());
    for (const double jump : {40.0, -25.0})
    {
        g_world.offsetMs += jump;
        // Readings made before the counter is read again may show the old value; within a
        // millisecond the gate has ended and the counter has been read.
        ReadFor(1.0);
        EXPECT_FALSE(m_cache.IsCalibrated());
        EXPECT_EQ(ReadFor(10), 0);
        EXPECT_TRUE(m_cache.IsCalibrated());
    }
}

// Stamps that change their rate put the next tick where the old rate does not: the rate is
// measured again, and the readings are exact from that tick on.
TEST_F(TickCacheTest, ARateChangeIsNoticedAtTheNextTick)
{
    EXPECT_EQ(ReadFor(10), 0);
    ASSERT_TRUE(m_cache.IsCalibrated());
    for (const double rate : {2.0e6, 3.3e6, 3.0e6})
    {
        g_world.stampsPerMs = rate;
        ReadFor(2);
        EXPECT_EQ(ReadFor(10), 0);
        EXPECT_TRUE(m_cache.IsCalibrated());
    }
}

} // namespace
