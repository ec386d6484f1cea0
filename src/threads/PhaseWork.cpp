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
            idle[handedOver]->giveWork(workList[handedOver].Get(), false);
    }
    catch (...)
    {
        // The items already handed over still point at the record.
        record.WaitFor(handedOver);
        throw;
    }
    try
    {
        workList.back()->run();
    }
    catch (...)
    {
        record.WaitFor(handedOver);
        throw;
    }
    {
        const util::ProfileScope scope("Waiting");
        record.WaitFor(handedOver + 1);
    }
    pool.ReportFailures();
    return handedOver;
}

} // namespace threads
