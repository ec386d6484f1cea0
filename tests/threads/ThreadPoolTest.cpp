#include "threads/ThreadPool.h"

#include "support/LogCapture.h"
#include "support/PoolFixture.h"
#include "util/Callback.h"

#include <gtest/gtest.h>

#include <SDL_thread.h>
#include <SDL_timer.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace
{

using testthreads::PoolTest;
using testthreads::WaitUntil;
using threads::ThreadPool;

// Records the value of "numThreads" at each change callback.
struct ChangeRecorder : util::Pointee
{
    void OnChange() { values.push_back(util::Singleton<ThreadPool>::s_instance->GetNumThreads()); }
    std::vector<int> values;
};

// Runs on a pooled thread: notes where it ran and where it died, optionally throwing.
struct ProbeWork : threads::Work
{
    ProbeWork(std::atomic<int>& runs, std::atomic<Uint32>* deletedOn = nullptr, bool throws = false)
        : m_runs(runs), m_deletedOn(deletedOn), m_throws(throws)
    {
    }
    ~ProbeWork() override
    {
        if (m_deletedOn)
            *m_deletedOn = SDL_ThreadID();
    }
    void run() override
    {
        ++m_runs;
        if (m_throws)
            throw std::runtime_error("probe failed");
    }
    std::atomic<int>& m_runs;
    std::atomic<Uint32>* m_deletedOn;
    bool m_throws;
};

TEST_F(PoolTest, NumThreadsIsClampedAndThePoolOnlyGrows)
{
    struct Row
    {
        const char* name;
        std::vector<int> settings;
        int numThreads;
        size_t threadCount;
        size_t idleCount;
    };
    const Row rows[] = {
        {"default, before the start", {}, 1, 0, 0}, {"4 creates at once", {4}, 4, 4, 4},
        {"4 then 2 keeps 4", {4, 2}, 2, 4, 2},      {"-5 becomes 0", {-5}, 0, 0, 0},
        {"3 then -5 keeps 3", {3, -5}, 0, 3, 0},    {"2 then 5 adds 3", {2, 5}, 5, 5, 5},
    };
    for (const Row& row : rows)
    {
        TearDown();
        // Each row needs a pool of its own; past the first the singleton is built directly.
        new ThreadPool();
        for (int value : row.settings)
            Pool().SetNumThreads(value);
        EXPECT_EQ(Pool().GetNumThreads(), row.numThreads) << row.name;
        EXPECT_EQ(Pool().GetThreads().size(), row.threadCount) << row.name;
        EXPECT_TRUE(WaitUntil([&] { return Pool().GetIdleThreadCount() == row.idleCount; }))
            << row.name;
    }
}

TEST_F(PoolTest, StartThreadsCreatesOnlyWhatIsMissing)
{
    Pool().StartThreads();
    EXPECT_EQ(Pool().GetThreads().size(), 1u);
    // A configuration script that raised the value first leaves nothing for the start.
    Pool().SetNumThreads(3);
    const threads::PooledThread* first = Pool().GetThreads()[0].Get();
    Pool().StartThreads();
    ASSERT_EQ(Pool().GetThreads().size(), 3u);
    EXPECT_EQ(Pool().GetThreads()[0].Get(), first);
}

TEST_F(PoolTest, ChangeCallbacksRunOnlyOnAChange)
{
    util::SharedPtr<ChangeRecorder> recorder(new ChangeRecorder);
    Pool().AddNumThreadsCallback(util::MakeCallback(&ChangeRecorder::OnChange, recorder.Get()));
    struct Row
    {
        int setting;
        std::vector<int> seen;
    };
    // A clamped value is written back from inside the first callback, so later callbacks of
    // both rounds see the stored value.
    const Row rows[] = {{2, {2}}, {2, {}}, {-5, {0, 0}}, {0, {}}, {1, {1}}};
    for (const Row& row : rows)
    {
        recorder->values.clear();
        Pool().SetNumThreads(row.setting);
        EXPECT_EQ(recorder->values, row.seen) << "setting " << row.setting;
    }
}

TEST_F(PoolTest, ThreadsThatCannotStartAreNeverIdle)
{
    static int calls;
    calls = 0;
    const threads::Thread::CreateFunction original = threads::Thread::s_createThread;
    threads::Thread::s_createThread = [](int (*entry)(void*), void* data) -> SDL_Thread*
    {
        if (++calls == 2)
            return nullptr;
        return SDL_CreateThread(entry, data);
    };
    testsupport::LogCapture cap;
    Pool().SetNumThreads(3);
    threads::Thread::s_createThread = original;

    EXPECT_EQ(Pool().GetThreads().size(), 3u);
    EXPECT_FALSE(Pool().GetThreads()[1]->IsRunning());
    EXPECT_EQ(Pool().GetIdleThreadCount(), 2u);
    std::vector<threads::PooledThread*> idle;
    Pool().GetIdleThreads(idle);
    EXPECT_EQ(idle, (std::vector<threads::PooledThread*>{Pool().GetThreads()[0].Get(),
                                                         Pool().GetThreads()[2].Get()}));
    ASSERT_EQ(cap.Entries().size(), 1u);
    EXPECT_EQ(cap.Entries()[0].level, logging::LOG_WARNING);
    EXPECT_EQ(cap.Entries()[0].text.rfind("SDL_CreateThread failed: ", 0), 0u);
}

TEST_F(PoolTest, AFailedHandOverLeavesTheItemAndUnlocksTheMutex)
{
    std::atomic<int> runs(0);
    util::SharedPtr<ProbeWork> first(new ProbeWork(runs));
    util::SharedPtr<ProbeWork> second(new ProbeWork(runs));
    // Not started yet: the hand-over stays pending, so the thread is busy without running.
    threads::PooledThreadPtr thread(new threads::PooledThread(Pool()));
    thread->giveWork(first.Get(), false);
    EXPECT_TRUE(thread->hasWork());

    testsupport::LogCapture cap;
    try
    {
        thread->giveWork(second.Get(), false);
        FAIL() << "a second hand-over must fail";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(util::String(e.what()).find("\"!hasWork()\""), util::String::npos) << e.what();
    }
    EXPECT_TRUE(thread->hasWork());

    // The thread needs the mutex to run its item: it only gets there if giveWork let go.
    ASSERT_TRUE(thread->Start());
    const bool ran = WaitUntil([&] { return !thread->hasWork(); });
    if (!ran)
    {
        // Keep the blocked thread alive: ending it would hang.
        thread->AddRef();
        FAIL() << "the mutex stayed locked after the failed hand-over";
    }
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(PoolTest, ItemsHandedOverForDeletionDieOnTheirWorker)
{
    Pool().StartThreads();
    std::atomic<int> runs(0);
    std::atomic<Uint32> deletedOn(0);
    const int32_t live = util::Pointee::GetCurrentCount();
    threads::PooledThread* thread = Pool().GetThreads()[0].Get();
    thread->giveWork(new ProbeWork(runs, &deletedOn), true);
    ASSERT_TRUE(WaitUntil([&] { return !thread->hasWork(); }));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_NE(deletedOn.load(), 0u);
    EXPECT_NE(deletedOn.load(), SDL_ThreadID());
    EXPECT_EQ(util::Pointee::GetCurrentCount(), live);
}

TEST_F(PoolTest, AThrowingItemIsReportedAndTheThreadGoesOn)
{
    Pool().StartThreads();
    std::atomic<int> runs(0);
    util::SharedPtr<ProbeWork> failing(new ProbeWork(runs, nullptr, true));
    util::SharedPtr<ProbeWork> next(new ProbeWork(runs));
    threads::PooledThread* thread = Pool().GetThreads()[0].Get();

    testsupport::LogCapture cap;
    thread->giveWork(failing.Get(), false);
    ASSERT_TRUE(WaitUntil([&] { return !thread->hasWork(); }));
    EXPECT_TRUE(cap.Entries().empty()) << "nothing is logged on the worker";
    Pool().ReportFailures();
    ASSERT_EQ(cap.Entries().size(), 1u);
    EXPECT_EQ(cap.Entries()[0].level, logging::LOG_ERROR);
    EXPECT_EQ(cap.Entries()[0].text, "Exception caught in work item: probe failed");

    thread->giveWork(next.Get(), false);
    ASSERT_TRUE(WaitUntil([&] { return !thread->hasWork(); }));
    EXPECT_EQ(runs.load(), 2);
    Pool().ReportFailures();
    EXPECT_EQ(cap.Entries().size(), 1u);
}

// A worker polls for a while after each item before it sleeps: items that come while it polls
// and items that come once it sleeps both run exactly once, and the thread goes on afterwards.
TEST_F(PoolTest, ItemsRunWhetherTheWorkerStillPollsOrSleeps)
{
    Pool().StartThreads();
    std::atomic<int> runs(0);
    util::SharedPtr<ProbeWork> work(new ProbeWork(runs));
    threads::PooledThread* thread = Pool().GetThreads()[0].Get();
    const struct
    {
        const char* name;
        Uint32 pauseMs;
    } kCases[] = {
        {"at once, while polling", 0},
        {"again at once", 0},
        {"after the poll has ended", 20},
        {"at once after sleeping", 0},
    };
    int expected = 0;
    for (const auto& row : kCases)
    {
        SDL_Delay(row.pauseMs);
        thread->giveWork(work.Get(), false);
        ASSERT_TRUE(WaitUntil([&] { return !thread->hasWork(); })) << row.name;
        EXPECT_EQ(runs.load(), ++expected) << row.name;
        EXPECT_TRUE(thread->IsIdle()) << row.name;
    }
}

struct QuickThread : threads::Thread
{
    void run() override {}
};

TEST(Thread, DestroyingAStartedThreadWarnsAndWaits)
{
    testsupport::LogCapture cap;
    {
        util::SharedPtr<QuickThread> thread(new QuickThread);
        ASSERT_TRUE(thread->Start());
        // Its body must be over before the object goes, or the destruction races with it.
        ASSERT_TRUE(WaitUntil([&] { return !thread->IsRunning(); }));
    }
    EXPECT_EQ(cap.Texts(), util::StringList{"Thread still running"});
}

} // namespace
