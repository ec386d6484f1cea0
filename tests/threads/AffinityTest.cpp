/*
 * Checks which processors threads may run on while the main thread is bound to a single one.
 * BoundMainThread sets up that state and keeps both masks, the one from before and the narrow one,
 * for the tests to compare with. The masks of other threads are read on those threads themselves,
 * by a work item in the pool or by a plain std::thread. On Linux a new thread inherits its
 * creator's mask, so the binding has to be in place before threads are started.
 */
#include "threads/Affinity.h"
#include "threads/ThreadPool.h"

#include "support/PoolFixture.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace
{

using testthreads::PoolTest;
using testthreads::WaitUntil;

// Process id 0 means the calling thread, so the answer depends on where this runs.
cpu_set_t CallerMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(0, sched_getaffinity(0, sizeof set, &set));
    return set;
}

// Binds the main thread to the processor it runs on, as start-up does, and frees it afterwards.
class BoundMainThread
{
public:
    // The old mask is read before the binding replaces it; the destructor needs it to undo the
    // binding.
    BoundMainThread() : m_process(CallerMask())
    {
        CPU_ZERO(&m_bound);
        CPU_SET(static_cast<unsigned>(sched_getcpu()), &m_bound);
        EXPECT_EQ(0, pthread_setaffinity_np(pthread_self(), sizeof m_bound, &m_bound));
    }
    ~BoundMainThread() { pthread_setaffinity_np(pthread_self(), sizeof m_process, &m_process); }
    BoundMainThread(const BoundMainThread&) = delete;
    BoundMainThread& operator=(const BoundMainThread&) = delete;

    const cpu_set_t& Process() const { return m_process; }
    const cpu_set_t& Bound() const { return m_bound; }
    // With one processor both masks are the same and a comparison would prove nothing.
    bool Matters() const { return CPU_COUNT(&m_process) > 1; }

private:
    cpu_set_t m_process;
    cpu_set_t m_bound;
};

struct MaskProbe : threads::Work
{
    void run() override
    {
        mask = CallerMask();
        // Set after the mask: whoever sees the atomic flag true may read the mask.
        done = true;
    }
    cpu_set_t mask;
    std::atomic<bool> done{false};
};

TEST_F(PoolTest, WorkersUseEveryProcessorWhileTheMainThreadIsBound)
{
    const BoundMainThread main;
    if (!main.Matters())
        GTEST_SKIP() << "the process may use only one processor";
    Pool().SetNumThreads(2);
    Pool().StartThreads();
    ASSERT_EQ(2u, Pool().GetThreads().size());
    for (const auto& thread : Pool().GetThreads())
    {
        MaskProbe probe;
        ASSERT_TRUE(WaitUntil([&] { return thread->IsIdle(); }));
        thread->giveWork(&probe, false);
        ASSERT_TRUE(WaitUntil([&] { return probe.done.load(); }));
        EXPECT_TRUE(CPU_EQUAL(&main.Process(), &probe.mask));
    }
    const cpu_set_t now = CallerMask();
    EXPECT_TRUE(CPU_EQUAL(&main.Bound(), &now)) << "the main thread stays bound";
}

// The GL driver's threads are created inside the scope and inherit what the caller has then.
TEST(ProcessCPUsScope, ThreadsCreatedInsideStartUnboundAndTheCallerGetsItsBindingBack)
{
    const BoundMainThread main;
    if (!main.Matters())
        GTEST_SKIP() << "the process may use only one processor";
    cpu_set_t inside;
    cpu_set_t child;
    {
        const threads::ProcessCPUsScope unbound;
        inside = CallerMask();
        // Joined inside the scope, so the thread starts while the scope holds and child is written
        // before it is compared.
        std::thread([&] { child = CallerMask(); }).join();
    }
    const cpu_set_t after = CallerMask();
    EXPECT_TRUE(CPU_EQUAL(&main.Process(), &inside));
    EXPECT_TRUE(CPU_EQUAL(&main.Process(), &child));
    EXPECT_TRUE(CPU_EQUAL(&main.Bound(), &after));
}

} // namespace
