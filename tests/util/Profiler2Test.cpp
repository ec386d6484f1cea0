#include "util/Profiler2.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

using util::Profiler2;

namespace
{
const int kKeypadMultiply = 268;

// The report lists every section of the process, so each case needs a process of its own
// (as ctest runs them).
class Profiler2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Profiler2::s_instance)
            GTEST_SKIP() << "needs a process of its own";
        Profiler2::SetToggleKey(kKeypadMultiply);
    }

    // One pass through a measured place that takes the given milliseconds.
    void Pass(Profiler2::Section& section, uint32_t milliseconds)
    {
        util::SectionTimer timer(section);
        m_clock.Advance(milliseconds);
    }

    testsupport::FakeClock m_clock;
};

const char* const s_header14 = " Name         "
                               "   %total   \xB5s/frame  frame-spike  call-spike ever-spike"
                               "   \xB5s/call   calls/frame\n\n";
} // namespace

TEST_F(Profiler2Test, ReportSortsByBytesInGroupsOfFiveAndKeepsTheEverSpike)
{
    // Registered out of order; sorted by byte value at the first report.
    static Profiler2::Section b("b"), lowerAlpha("alpha"), upperAlpha("Alpha"),
        zeta("Zeta_long_name"), c("c"), d("d");
    Profiler2* profiler = Profiler2::GetInstance();

    Pass(lowerAlpha, 5);
    Pass(lowerAlpha, 3);
    Pass(b, 10);
    profiler->Update(0.5f);
    EXPECT_EQ("", profiler->GetReport());
    Pass(lowerAlpha, 2);
    Pass(b, 20);
    profiler->Update(0.5f);

    const util::String noCalls = "0.0 %          0         0 ms        0 ms        0 ms       nan"
                                 "       0.0\n";
    EXPECT_EQ(util::String("FPS: 2.00\n\n") + s_header14 + "\n" + "Alpha             " + noCalls +
                  "Zeta_long_name    " + noCalls +
                  "alpha             1.0 %       5000         8 ms        5 ms        8 ms      "
                  "3333       1.5\n"
                  "b                 3.0 %      15000        20 ms       20 ms       20 ms     "
                  "15000       1.0\n"
                  "c                 " +
                  noCalls + "\n" + "d                 " + noCalls,
              profiler->GetReport());

    // The next window starts from zero except for the ever spike.
    Pass(b, 1);
    profiler->Update(1.0f);
    EXPECT_NE(util::String::npos,
              profiler->GetReport().find("\nb                 0.1 %       1000         1 ms"
                                         "        1 ms       20 ms      1000       1.0\n"))
        << profiler->GetReport();
    EXPECT_NE(util::String::npos,
              profiler->GetReport().find("\nalpha             0.0 %          0         0 ms"
                                         "        0 ms        8 ms       nan       0.0\n"))
        << profiler->GetReport();
}

TEST_F(Profiler2Test, WithoutSectionsOnlyTheHeaderAndTheMultiplyKeyForcesAReport)
{
    Profiler2* profiler = Profiler2::GetInstance();
    EXPECT_FALSE(profiler->IsActive());
    profiler->Update(0.25f);
    EXPECT_EQ("", profiler->GetReport());

    // Only a press of the toggle key counts (the caller drops handled keys).
    const struct
    {
        int key;
        bool pressed;
    } ignored[] = {{kKeypadMultiply, false}, {269, true}};
    for (const auto& key : ignored)
    {
        EXPECT_FALSE(profiler->OnKey(key.key, key.pressed)) << "key " << key.key;
        EXPECT_FALSE(profiler->IsActive()) << "key " << key.key;
    }
    EXPECT_TRUE(profiler->OnKey(kKeypadMultiply, true));
    EXPECT_TRUE(profiler->IsActive());

    profiler->Update(0.25f);
    EXPECT_EQ("FPS: 4.00\n\n Name   %total   \xB5s/frame  frame-spike  call-spike ever-spike"
              "   \xB5s/call   calls/frame\n\n",
              profiler->GetReport());
}
