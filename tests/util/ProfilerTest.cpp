#include "util/Profiler.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

using util::Profiler;

namespace
{
// The keypad's codes: minus, period, 0 and enter.
const Profiler::Keys kKeypad = {269, 266, 256, 271};

const char* const s_physics = "Physics";
const char* const s_draw = "Draw";
const char* const s_world = "World";

const char* const s_header = "                          Name   %owner    %total   \xB5s/frame"
                             "  frame-spike   \xB5s/call   calls/frame\n\n";
const char* const s_fixError = "\nThis problem must be fixed before any profiling can be done.";

class ProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Profiler::SetKeys(kKeypad);
        m_profiler = Profiler::GetInstance();
        m_profiler->Reset();
        EXPECT_EQ("No output generated yet.", m_profiler->GetReport());
        // Switch on and let the forced report open a window that starts now.
        Press(269);
        m_clock.Advance(1000);
        m_profiler->Update();
    }
    void TearDown() override { m_profiler->Reset(); }
    ~ProfilerTest() override { s_resume = m_clock.Now(); }

    bool Press(int key) { return m_profiler->OnKey(key, true); }

    void Scope(const char* label, uint32_t milliseconds)
    {
        m_profiler->Begin(label);
        m_clock.Advance(milliseconds);
        m_profiler->End();
    }

    // 500 ms: Physics 100, Draw 100 (World 30 inside it), 300 outside every scope.
    void Frame()
    {
        Scope(s_physics, 100);
        m_profiler->Begin(s_draw);
        m_clock.Advance(50);
        Scope(s_world, 30);
        m_clock.Advance(20);
        m_profiler->End();
        m_clock.Advance(300);
        m_profiler->Update();
    }

    // Only ever grows, from test to test: the window start survives a reset.
    static inline uint32_t s_resume = 1000;
    testsupport::FakeClock m_clock{s_resume};
    Profiler* m_profiler = nullptr;
};
} // namespace

TEST_F(ProfilerTest, ReportsTheChildrenOfTheDisplayedNodeWithTheMissingTime)
{
    Frame();
    const util::String firstWindow = m_profiler->GetReport();
    Frame();
    EXPECT_NE(firstWindow, m_profiler->GetReport());
    EXPECT_EQ(util::String("FPS: 2.00\n\nProfile data for Main\n\n") + s_header +
                  " 0                     Physics    20.0 %    20.0 %     100000        100000"
                  "     100000     1.0\n"
                  "*1                        Draw    20.0 %    20.0 %     100000        100000"
                  "     100000     1.0\n"
                  "                  MISSING TIME    60.0 %    60.0 %     300000\n",
              m_profiler->GetReport());

    // Into Draw: the step forces a report at the next update.
    EXPECT_TRUE(Press(257));
    Frame();
    EXPECT_EQ(util::String("FPS: 2.00\n\nProfile data for Draw\n\n") + s_header +
                  " 0                       World    30.0 %     6.0 %      30000        30000"
                  "     30000     1.0\n"
                  "                  MISSING TIME    70.0 %    14.0 %      70000\n",
              m_profiler->GetReport());
}

TEST_F(ProfilerTest, KeypadMovesOnlyIntoNodesWithChildren)
{
    Frame();
    const struct
    {
        int key;
        bool handled;
        const char* displayed;
    } steps[] = {
        {266, false, "Main"},                                             // period at the root
        {256, false, "Main"},                                             // Physics has no children
        {258, false, "Main"},                                             // no third child
        {265, false, "Main"}, {257, true, "Draw"},  {257, false, "Draw"}, // Draw has one child only
        {266, true, "Main"},  {271, false, "Main"}, // Physics and Draw tie: the first, childless,
                                                    // wins
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.handled, Press(step.key)) << "key " << step.key;
        // A forced report shows which node is displayed; an unhandled step forces nothing.
        m_clock.Advance(10);
        const util::String before = m_profiler->GetReport();
        m_profiler->Update();
        if (step.handled)
            EXPECT_NE(util::String::npos,
                      m_profiler->GetReport().find(util::String("Profile data for ") +
                                                   step.displayed + "\n"))
                << "key " << step.key;
        else
            EXPECT_EQ(before, m_profiler->GetReport()) << "key " << step.key;
    }

    // With Draw the longest, enter steps into it.
    Scope(s_draw, 50);
    EXPECT_TRUE(Press(271));
    m_profiler->Update();
    EXPECT_NE(util::String::npos, m_profiler->GetReport().find("Profile data for Draw\n"));

    // Releases do nothing; minus switches the profiler off, and off it reports nothing.
    EXPECT_FALSE(m_profiler->OnKey(269, false));
    EXPECT_TRUE(m_profiler->IsActive());
    EXPECT_TRUE(Press(269));
    EXPECT_FALSE(m_profiler->IsActive());
    EXPECT_FALSE(Press(266));
    const util::String before = m_profiler->GetReport();
    m_clock.Advance(5000);
    m_profiler->Update();
    EXPECT_EQ(before, m_profiler->GetReport());
}

// The profiler knows no key of its own: the keys the caller gives work it, and no other.
TEST_F(ProfilerTest, OnlyTheKeysTheCallerGaveWorkTheReport)
{
    Frame();
    Profiler::SetKeys({'t', 'p', '0', 'l'});
    const struct
    {
        int key;
        bool used;
        bool active;
    } steps[] = {
        {269, false, true}, // the keypad's minus is no longer the switch
        {'1', true, true},  // into Draw
        {257, false, true}, {'p', true, true},
        {'l', false, true}, // Physics and Draw tie: the first, childless, wins
        {'t', true, false}, {'t', true, true},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.used, Press(step.key)) << "key " << step.key;
        EXPECT_EQ(step.active, m_profiler->IsActive()) << "key " << step.key;
    }
    Profiler::SetKeys(kKeypad);
}

TEST_F(ProfilerTest, MisuseStopsReportingUntilReset)
{
    m_profiler->End();
    EXPECT_EQ(util::String("ERROR: Too many calls to End()") + s_fixError, m_profiler->GetReport());
    Frame();
    m_clock.Advance(2000);
    m_profiler->Update();
    EXPECT_EQ(util::String("ERROR: Too many calls to End()") + s_fixError, m_profiler->GetReport());

    m_profiler->Reset();
    Press(269);
    m_profiler->Begin(s_physics);
    m_clock.Advance(10);
    m_profiler->Update();
    EXPECT_EQ(util::String("ERROR: Profiler::Update() called within begin and end (fix code)") +
                  s_fixError,
              m_profiler->GetReport());
    // The root is current again: the End left over is one too many.
    m_profiler->End();
    EXPECT_EQ(util::String("ERROR: Too many calls to End()") + s_fixError, m_profiler->GetReport());
}

TEST_F(ProfilerTest, NodesAreKeyedByLabelAddressAndIdleNodesShowNoRate)
{
    static const char first[] = "Same";
    static const char second[] = "Same";
    Scope(first, 100);
    Scope(first, 100);
    Scope(second, 100);
    {
        util::ProfileScope scope(s_world);
        m_clock.Advance(100);
    }
    m_clock.Advance(600);
    m_profiler->Update();
    const util::String report = m_profiler->GetReport();
    EXPECT_NE(util::String::npos,
              report.find(" 0                        Same    20.0 %    20.0 %     200000"
                          "        100000     100000     2.0\n"))
        << report;
    EXPECT_NE(util::String::npos,
              report.find(" 1                        Same    10.0 %    10.0 %     100000"))
        << report;
    EXPECT_NE(util::String::npos, report.find(" 2                       World    10.0 %"))
        << report;

    // A window without passes: zero shares and no rate per call.
    m_clock.Advance(1000);
    m_profiler->Update();
    EXPECT_NE(util::String::npos,
              m_profiler->GetReport().find(" 0                        Same     0.0 %     0.0 %"
                                           "          0            0       nan     0.0\n"))
        << m_profiler->GetReport();

    // Without children the root has no missing-time row.
    m_profiler->Reset();
    Press(269);
    m_clock.Advance(1000);
    m_profiler->Update();
    EXPECT_EQ(util::String("FPS: 1.00\n\nProfile data for Main\n\n") + s_header,
              m_profiler->GetReport());
}
