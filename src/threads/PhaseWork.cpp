#include "threads/PhaseWork.h"

#include "threads/Spin.h"
#include "util/Profiler.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace threads
{

// The waiting caller's completion record, on its own stack. It counts the items not yet done,
// the caller's own among them, so that only the last to end wakes the caller: one wake-up per
// phase, whichever thread finishes last.
class PhaseRecord
{
public:
    explicit PhaseRecord(ThreadPool& pool) : m_pool(pool), m_semaphore(0), m_pending(1) {}

    // Before an item is handed to a pooled thread.
    void AddItem() { m_pending.fetch_add(1); }

    // An item ended, or will never run; true for the last, which must wake the caller.
    bool ItemDone() { return m_pending.fetch_sub(1) == 1; }

    // Waits for the wake-up of the last item, then takes the mutex once so that it has left.
    void Wait()
    {
        // The pooled chunks end about when the caller's does: polling first spares the caller
        // a sleep and the slow wake-up after it.
        SpinUntil([this] { return m_pending.load() == 0; });
        m_semaphore.waitAndLock();
        Settle();
    }

    // The caller's own item will not run: waits for those handed over.
    void WaitWithoutOwn()
    {
        if (ItemDone())
            Settle();
        else
            Wait();
    }

    // When a wake-up may itself have failed: waits until no item is left.
    void WaitUntilNoneLeft()
    {
        while (m_pending.load() != 0)
            std::this_thread::yield();
        Settle();
    }

    ThreadPool& m_pool;
    Mutex m_mutex;
    Semaphore m_semaphore;

private:
    void Settle()
    {
        m_mutex.LockMutex();
        m_mutex.UnlockMutex();
    }

    std::atomic<size_t> m_pending;
};

PhaseWork::PhaseWork() : m_record(nullptr) {}

void PhaseWork::run()
{
    ThreadPool& pool = m_record->m_pool;
    const bool done = pool.RunGuarded([this] { RunChunk(); });
    m_record->m_mutex.LockMutex();
    if (done)
        pool.RunGuarded([this] { Deliver(); });
    // The caller reads the object counts once the items are done.
    util::Pointee::FlushThreadCounts();
    // The wake-up must happen whatever went wrong above: the caller waits for it.
    try
    {
        if (m_record->ItemDone())
            m_record->m_semaphore.unlock();
    }
    catch (...)
    {
        m_record->m_mutex.UnlockMutex();
        throw;
    }
    m_record->m_mutex.UnlockMutex();
}

void SplitWork(size_t workSize, size_t chunkCount, std::vector<size_t>& chunkSizes)
{
    chunkSizes.clear();
    if (chunkCount == 0)
        return;
    const size_t chunkSize = (workSize + chunkCount - 1) / chunkCount;
    size_t remaining = workSize;
    for (size_t i = 0; i + 1 < chunkCount; ++i)
    {
        const size_t size = std::min(chunkSize, remaining);
        chunkSizes.push_back(size);
        remaining -= size;
    }
    chunkSizes.push_back(remaining);
}

size_t RunParallel(ThreadPool& pool, size_t workSize, const PhaseWorkFactory& makeWork)
{
    // The caller is one of the "numThreads" that work: it takes the last chunk itself.
    std::vector<PooledThread*> idle;
    const int numThreads = pool.GetNumThreads();
    if (numThreads >= 2)
    {
        pool.GetIdleThreads(idle);
        idle.resize(std::min(idle.size(), size_t(numThreads - 1)));
    }

    std::vector<size_t> chunkSizes;
    SplitWork(workSize, idle.size() + 1, chunkSizes);
    std::vector<PhaseWorkPtr> workList;
    workList.reserve(chunkSizes.size());
    PhaseRecord record(pool);
    size_t nDistributedWork = 0;
    size_t handedOver = 0;
    try
    {
        for (size_t i = 0; i < chunkSizes.size(); ++i)
        {
            workList.push_back(makeWork(nDistributedWork, chunkSizes[i]));
            workList.back()->m_record = &record;
            nDistributedWork += chunkSizes[i];
        }
        CODE_ASSERT(nDistributedWork == workSize);
        for (; handedOver < idle.size(); ++handedOver)
        {
            record.AddItem();
            try
            {
                idle[handedOver]->giveWork(workList[handedOver].Get(), false);
            }
            catch (...)
            {
                // Not the last: the caller's own count is still held.
                record.ItemDone();
                throw;
            }
        }
    }
    catch (...)
    {
        // The items already handed over still point at the record.
        record.WaitWithoutOwn();
        throw;
    }
    try
    {
        workList.back()->run();
    }
    catch (...)
    {
        record.WaitUntilNoneLeft();
        throw;
    }
    {
        const util::ProfileScope scope("Waiting");
        record.Wait();
    }
    pool.ReportFailures();
    return handedOver;
}

} // namespace threads
