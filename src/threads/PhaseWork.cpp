#include "threads/PhaseWork.h"

#include "util/Profiler.h"

#include <algorithm>

namespace threads
{

// The waiting caller's completion record, on its own stack.
class PhaseRecord
{
public:
    explicit PhaseRecord(ThreadPool& pool) : m_pool(pool), m_semaphore(0) {}

    // Waits for count signals, then takes the mutex once so that the last item has left it.
    void WaitFor(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_semaphore.waitAndLock();
        m_mutex.LockMutex();
        m_mutex.UnlockMutex();
    }

    ThreadPool& m_pool;
    Mutex m_mutex;
    Semaphore m_semaphore;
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
    // The post must happen whatever went wrong above: the caller counts one per item.
    try
    {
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
    std::vector<PooledThread*> idle;
    if (pool.GetNumThreads() >= 2)
        pool.GetIdleThreads(idle);

    PhaseRecord record(pool);
    if (idle.empty())
    {
        // Serial: the same item protocol, on this thread.
        PhaseWorkPtr work = makeWork(0, workSize);
        work->m_record = &record;
        work->run();
        record.WaitFor(1);
        pool.ReportFailures();
        return 0;
    }

    std::vector<size_t> chunkSizes;
    SplitWork(workSize, idle.size(), chunkSizes);
    std::vector<PhaseWorkPtr> workList;
    workList.reserve(idle.size());
    size_t nDistributedWork = 0;
    size_t handedOver = 0;
    try
    {
        for (size_t i = 0; i < idle.size(); ++i)
        {
            workList.push_back(makeWork(nDistributedWork, chunkSizes[i]));
            workList.back()->m_record = &record;
            idle[i]->giveWork(workList.back().Get(), false);
            ++handedOver;
            nDistributedWork += chunkSizes[i];
        }
        CODE_ASSERT(nDistributedWork == workSize);
    }
    catch (...)
    {
        // The items already handed over still point at the record.
        record.WaitFor(handedOver);
        throw;
    }
    {
        const util::ProfileScope scope("Waiting");
        record.WaitFor(handedOver);
    }
    pool.ReportFailures();
    return handedOver;
}

} // namespace threads
