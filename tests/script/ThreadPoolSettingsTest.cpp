#include "script/ThreadPoolSettings.h"
#include "ScriptTestHelpers.h"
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

TEST_F(ThreadPoolSettingsTest, PoolChangesShowInScriptAndCallbacksRunOnlyOnChanges)
{
    const util::SharedPtr<Counter> counter(new Counter());
    m_settings->GetNumThreads()->AddCallback(util::MakeCallback(&Counter::Count, counter.Get()));
    EXPECT_TRUE(m_settings->GetNumThreads()->IsDefault());
    Pool().SetNumThreads(2);
    EXPECT_EQ("2", RunToString("Threading.numThreads"));
    EXPECT_FALSE(m_settings->GetNumThreads()->IsDefault());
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
    m_settings.Reset(new script::ThreadPoolSettings(Pool()));
    EXPECT_EQ(3, m_settings->GetNumThreads().Get());
    EXPECT_EQ(3, Pool().GetNumThreads());
    // The settings are gone; the pool goes on alone.
    m_settings.Reset(nullptr);
    Pool().SetNumThreads(1);
    EXPECT_EQ(1, Pool().GetNumThreads());
}

} // namespace
