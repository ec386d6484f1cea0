/*
 * Checks the settings object through which scripts read and set the thread pool's count as
 * Threading.numThreads. A script assignment reaches the pool and comes back clamped, and a change
 * made on the pool shows in script. The pool is a singleton, so the fixture makes a new one for
 * each test and clears the slot afterwards. The pool must exist before the settings that wrap it,
 * and it is released after them.
 */
#include "script/ThreadPoolSettings.h"
#include "ScriptTestHelpers.h"
#include "support/LogCapture.h"
#include "support/PoolFixture.h"
#include "util/Callback.h"

namespace
{

using threads::ThreadPool;

struct Counter : util::Pointee
{
    void Count() { ++count; }
    int count = 0;
};

// A fresh pool, published as "Threading" the way start-up does it.
class ThreadPoolSettingsTest : public testsupport::ScriptFixture
{
protected:
    ThreadPoolSettingsTest()
    {
        // The pointer is not kept here: the constructor puts the pool into the singleton's slot,
        // which Pool() reads on the next line.
        new ThreadPool();
        m_settings.Reset(new script::ThreadPoolSettings(Pool()));
        m_root->AddReflectedChild(m_settings);
    }

    ~ThreadPoolSettingsTest() override
    {
        m_root->RemoveVariable("Threading");
        m_settings.Reset(nullptr);
        util::Singleton<ThreadPool>::s_instance.Reset(nullptr);
    }

    ThreadPool& Pool() { return *util::Singleton<ThreadPool>::s_instance; }

    script::ThreadPoolSettingsPtr m_settings;
};

TEST_F(ThreadPoolSettingsTest, ScriptAssignmentsReachThePoolAndClampedValuesComeBack)
{
    // The rows run in order on one pool, whose list of threads does not shrink. After 3, the
    // assignments -5 and 2 set the count to 0 and 2 while three threads stay, and 4 adds one.
    const struct
    {
        const char* assigned;
        int numThreads;
        size_t threadCount;
    } cases[] = {
        {"3", 3, 3},
        {"-5", 0, 3},
        {"2", 2, 3},
        {"4", 4, 4},
    };
    EXPECT_EQ("Threading", m_settings->GetReflectedName());
    EXPECT_EQ("1", RunToString("Threading.numThreads"));
    for (const auto& c : cases)
    {
        Run(util::String("Threading.numThreads = ") + c.assigned);
        EXPECT_EQ(c.numThreads, Pool().GetNumThreads()) << c.assigned;
        EXPECT_EQ(c.numThreads, m_settings->GetNumThreads().Get()) << c.assigned;
        EXPECT_EQ(util::ToString(c.numThreads), RunToString("Threading.numThreads")) << c.assigned;
        EXPECT_EQ(c.threadCount, Pool().GetThreads().size()) << c.assigned;
    }
}

// A count that would start threads until the system refuses takes four for each hardware
// thread (one when the machine does not say), with a warning that says so; up to that many
// start silently.
TEST_F(ThreadPoolSettingsTest, CountsPastWhatTheMachineCanUseAreClampedWithAWarning)
{
    // Two hardware threads allow 4 * 2 = 8, so 8 passes and 9 becomes 8. Zero is treated as one
    // hardware thread, so 5 becomes 4.
    const struct
    {
        const char* row;
        unsigned hardwareThreads;
        int assigned;
        int numThreads;
        bool warned;
    } rows[] = {
        {"as many as two hardware threads take", 2, 8, 8, false},
        {"one more", 2, 9, 8, true},
        {"the largest integer", 2, 2147483647, 8, true},
        {"a machine that does not say", 0, 5, 4, true},
        {"a larger machine", 6, 24, 24, false},
    };
    for (const auto& row : rows)
    {
        const testthreads::FakeHardwareThreads hardware(row.hardwareThreads);
        // Starts each row from the same count. It runs before the capture begins, so nothing it
        // logs is compared below.
        Run("Threading.numThreads = 1");
        testsupport::LogCapture log;
        Run("Threading.numThreads = " + util::ToString(row.assigned));
        EXPECT_EQ(row.numThreads, Pool().GetNumThreads()) << row.row;
        EXPECT_EQ(util::ToString(row.numThreads), RunToString("Threading.numThreads")) << row.row;
        // Threads stay from row to row, so the bound is the largest count in the table, 24.
        EXPECT_LE(Pool().GetThreads().size(), 24u) << row.row;
        const util::String warning = "Threading.numThreads = " + util::ToString(row.assigned) +
                                     " is more than this machine can use: it takes " +
                                     util::ToString(row.numThreads) +
                                     ", four for each of its hardware threads";
        EXPECT_EQ(row.warned ? util::StringList{warning} : util::StringList{},
                  log.Texts({logging::LOG_WARNING}))
            << row.row;
    }
}

TEST_F(ThreadPoolSettingsTest, PoolChangesShowInScriptAndCallbacksRunOnlyOnChanges)
{
    const util::SharedPtr<Counter> counter(new Counter());
    m_settings->GetNumThreads()->AddCallback(util::MakeCallback(&Counter::Count, counter.Get()));
    EXPECT_TRUE(m_settings->GetNumThreads()->IsDefault());
    Pool().SetNumThreads(2);
    EXPECT_EQ("2", RunToString("Threading.numThreads"));
    EXPECT_FALSE(m_settings->GetNumThreads()->IsDefault());
    // Assigning 2 again is no change, so the callback count stays at the 1 that came from the
    // pool's own change.
    Run("Threading.numThreads = 2");
    EXPECT_EQ(1, counter->count);
    Run("Threading.numThreads = -1");
    EXPECT_EQ(0, Pool().GetNumThreads());
    EXPECT_EQ("0", RunToString("Threading.numThreads"));
}

TEST_F(ThreadPoolSettingsTest, APoolSetUpBeforeItsPublicationKeepsItsValue)
{
    m_root->RemoveVariable("Threading");
    m_settings.Reset(nullptr);
    Pool().SetNumThreads(3);
    // The new settings take over the pool's 3 and do not push a starting value of their own into
    // it.
    m_settings.Reset(new script::ThreadPoolSettings(Pool()));
    EXPECT_EQ(3, m_settings->GetNumThreads().Get());
    EXPECT_EQ(3, Pool().GetNumThreads());
    // The settings are gone; the pool goes on alone.
    m_settings.Reset(nullptr);
    // A callback left behind in the pool would reach the destroyed settings here.
    Pool().SetNumThreads(1);
    EXPECT_EQ(1, Pool().GetNumThreads());
}

} // namespace
