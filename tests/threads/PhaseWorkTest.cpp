/*
 * Tests how a job is split into chunks, run on pooled threads and the calling thread, and gathered
 * again. A factory makes one work item for each chunk; RunChunk computes into the item's own
 * members, and Deliver then adds the result to the list that the test examines. Both steps matter
 * to the checks: a chunk that throws in RunChunk is missing from the list, and the recorded thread
 * ids tell which chunk ran on the caller. The input is 1, 2, 3 and so on, so the sums are known
 * beforehand.
 */
#include "threads/PhaseWork.h"

#include "support/LogCapture.h"
#include "support/PoolFixture.h"

#include <gtest/gtest.h>

#include <SDL_thread.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace
{

using testthreads::BlockingWork;
using testthreads::PoolTest;
using testthreads::WaitUntil;

struct Chunk
{
    size_t first;
    size_t count;
    long sum;
    Uint32 threadId;
};

// The caller's side of a dummy phase: the input and what the chunks delivered.
struct SumJob
{
    std::vector<long> input;
    std::vector<Chunk> delivered;
    // The largest size_t, which no chunk starts at, so by default none fails.
    size_t failingFirst = size_t(-1);
};

// Sums its chunk of the input; the chunk starting at failingFirst throws instead.
class SumWork : public threads::PhaseWork
{
public:
    SumWork(SumJob& job, size_t first, size_t count) : m_job(job), m_chunk{first, count, 0, 0} {}

protected:
    void RunChunk() override
    {
        // Taken here and not in the constructor, as the thread that makes the item need not be the
        // one that runs it.
        m_chunk.threadId = SDL_ThreadID();
        if (m_chunk.first == m_job.failingFirst)
            throw std::runtime_error("chunk failed");
        for (size_t i = m_chunk.first; i < m_chunk.first + m_chunk.count; ++i)
            m_chunk.sum += m_job.input[i];
    }
    // Takes no lock on the shared list, so deliveries must not overlap.
    void Deliver() override { m_job.delivered.push_back(m_chunk); }

private:
    SumJob& m_job;
    Chunk m_chunk;
};

// The factory and its items hold the job by reference: it must outlive the phase.
threads::PhaseWorkFactory SumFactory(SumJob& job)
{
    return [&job](size_t first, size_t count)
    { return threads::PhaseWorkPtr(new SumWork(job, first, count)); };
}

SumJob MakeJob(size_t size)
{
    SumJob job;
    job.input.resize(size);
    std::iota(job.input.begin(), job.input.end(), 1L);
    return job;
}

// Puts the chunks in order of their start, whatever order they were delivered in, and checks that
// each begins where the one before it ended. It works on a copy, so the job's own list keeps its
// order.
std::vector<size_t> SortedCounts(std::vector<Chunk> chunks)
{
    std::sort(chunks.begin(), chunks.end(),
              [](const Chunk& a, const Chunk& b)
              { return a.first < b.first || (a.first == b.first && a.count > b.count); });
    std::vector<size_t> counts;
    size_t next = 0;
    for (const Chunk& c : chunks)
    {
        EXPECT_EQ(c.first, next) << "chunks are consecutive";
        next += c.count;
        counts.push_back(c.count);
    }
    return counts;
}

// Expands pairs of a repeat count and a size: {{50, 2}, {1, 1}, {49, 0}} gives a hundred sizes,
// fifty 2s, one 1 and forty-nine 0s, which add up to 101.
std::vector<size_t> Repeat(std::initializer_list<std::pair<size_t, size_t>> runs)
{
    std::vector<size_t> sizes;
    for (const auto& run : runs)
        sizes.insert(sizes.end(), run.first, run.second);
    return sizes;
}

TEST(SplitWork, ChunksTakeTheCeilingAndTheLastTakesTheRest)
{
    struct Row
    {
        size_t workSize;
        size_t chunkCount;
        std::vector<size_t> sizes;
    };
    // The chunk size is the work divided by the chunks, rounded up: 10 over 3 gives 4, so 4, 4 and
    // the remaining 2. When the work runs out early the chunks left are empty, as with 3 over 4.
    // No chunks at all give an empty list.
    const Row rows[] = {
        {101, 100, Repeat({{50, 2}, {1, 1}, {49, 0}})},
        {10, 3, {4, 4, 2}},
        {9, 3, {3, 3, 3}},
        {7, 4, {2, 2, 2, 1}},
        {3, 4, {1, 1, 1, 0}},
        {0, 2, {0, 0}},
        {5, 1, {5}},
        {5, 0, {}},
    };
    for (const Row& row : rows)
    {
        std::vector<size_t> sizes;
        threads::SplitWork(row.workSize, row.chunkCount, sizes);
        EXPECT_EQ(sizes, row.sizes) << row.workSize << " over " << row.chunkCount;
    }
}

TEST_F(PoolTest, AParallelPhaseCoversTheJobWithOneChunkPerWorkingThread)
{
    struct Row
    {
        size_t workSize;
        int numThreads;
        std::vector<size_t> counts;
    };
    // The caller takes the last chunk, "numThreads" - 1 pooled threads the others. The pool
    // only grows, so later rows use the first threads of a larger pool.
    const Row rows[] = {
        {101, 100, Repeat({{50, 2}, {1, 1}, {49, 0}})},
        {10, 3, {4, 4, 2}},
        {3, 4, {1, 1, 1, 0}},
        {0, 2, {0, 0}},
        {1000, 8, Repeat({{8, 125}})},
    };
    // Enough for the hundred threads of the first row.
    const testthreads::FakeHardwareThreads hardware(25);
    for (const Row& row : rows)
    {
        // The number of chunks depends on how many threads are idle, so the row waits for all of
        // its threads before it starts the phase.
        Pool().SetNumThreads(row.numThreads);
        ASSERT_TRUE(
            WaitUntil([&] { return Pool().GetIdleThreadCount() == size_t(row.numThreads); }));
        SumJob job = MakeJob(row.workSize);
        const size_t handedOut = threads::RunParallel(Pool(), row.workSize, SumFactory(job));
        // One chunk stays with the caller: 10 over 3 threads makes three chunks and hands out two.
        EXPECT_EQ(handedOut, row.counts.size() - 1) << row.workSize << " over " << row.numThreads;
        EXPECT_EQ(SortedCounts(job.delivered), row.counts)
            << row.workSize << " over " << row.numThreads;
        long total = 0;
        size_t here = 0;
        for (const Chunk& c : job.delivered)
        {
            total += c.sum;
            if (c.threadId != SDL_ThreadID())
                continue;
            ++here;
            EXPECT_EQ(c.first + c.count, row.workSize) << "the caller's chunk is the last";
        }
        // Holds for no work too: with 0 over 2 the caller still runs one empty chunk.
        EXPECT_EQ(here, 1u) << row.workSize << " over " << row.numThreads;
        // The sum of 1 to n, such as 55 for 10; an item left out or added twice would change it.
        EXPECT_EQ(total, long(row.workSize * (row.workSize + 1) / 2));
    }
}

TEST_F(PoolTest, WithoutIdleThreadsThePhaseRunsHere)
{
    struct Row
    {
        const char* name;
        int numThreads;
        size_t busy;
    };
    const Row rows[] = {
        {"numThreads 0", 0, 0},
        {"numThreads 1", 1, 0},
        {"every thread busy", 2, 2},
    };
    for (const Row& row : rows)
    {
        Pool().SetNumThreads(row.numThreads);
        // Holds the blocking items until their threads have let go of them at the end of the row.
        std::vector<util::SharedPtr<BlockingWork>> blockers;
        for (size_t i = 0; i < row.busy; ++i)
        {
            blockers.emplace_back(new BlockingWork);
            // With both of the row's two threads occupied, none is idle to take a chunk.
            Pool().GetThreads()[i]->giveWork(blockers.back().Get(), false);
        }
        SumJob job = MakeJob(10);
        EXPECT_EQ(threads::RunParallel(Pool(), 10, SumFactory(job)), 0u) << row.name;
        ASSERT_EQ(job.delivered.size(), 1u) << row.name;
        // A single chunk has all ten items, and 1 to 10 add up to 55.
        EXPECT_EQ(job.delivered[0].count, 10u) << row.name;
        EXPECT_EQ(job.delivered[0].sum, 55) << row.name;
        EXPECT_EQ(job.delivered[0].threadId, SDL_ThreadID()) << row.name;

        for (size_t i = 0; i < row.busy; ++i)
        {
            blockers[i]->release.unlock();
            threads::PooledThread* thread = Pool().GetThreads()[i].Get();
            // The next row must not start, nor the blockers be freed, while a thread still has its
            // item.
            ASSERT_TRUE(WaitUntil([&] { return !thread->hasWork(); })) << row.name;
        }
    }
}

TEST_F(PoolTest, AFailingChunkIsReportedAndThePhaseCompletes)
{
    struct Row
    {
        const char* name;
        int numThreads;
        size_t handedOut;
        size_t delivered;
    };
    // The first of the chunks fails.
    const Row rows[] = {{"parallel", 4, 3, 3}, {"serial", 1, 0, 0}};
    // With 4 threads the 8 items make chunks starting at 0, 2, 4 and 6; the first throws and the
    // other three are delivered. Run serially, the one chunk starting at 0 is the whole job, so
    // nothing is delivered. Either way the exception is logged once and does not reach the caller.
    for (const Row& row : rows)
    {
        Pool().SetNumThreads(row.numThreads);
        SumJob job = MakeJob(8);
        job.failingFirst = 0;
        testsupport::LogCapture cap;
        EXPECT_EQ(threads::RunParallel(Pool(), 8, SumFactory(job)), row.handedOut) << row.name;
        EXPECT_EQ(job.delivered.size(), row.delivered) << row.name;
        ASSERT_EQ(cap.Entries().size(), 1u) << row.name;
        EXPECT_EQ(cap.Entries()[0].level, logging::LOG_ERROR) << row.name;
        EXPECT_EQ(cap.Entries()[0].text, "Exception caught in work item: chunk failed") << row.name;
    }
}

// Makes objects on its pool thread, as the narrow phase makes contacts; the caller takes them.
class MakingWork : public threads::PhaseWork
{
public:
    MakingWork(std::vector<util::Pointee*>& made, size_t count) : m_made(made), m_count(count) {}

protected:
    void RunChunk() override
    {
        // Each item fills a list of its own, so chunks running side by side do not touch the
        // shared one.
        for (size_t i = 0; i < m_count; ++i)
            m_mine.push_back(new util::Pointee());
    }
    void Deliver() override { m_made.insert(m_made.end(), m_mine.begin(), m_mine.end()); }

private:
    std::vector<util::Pointee*>& m_made;
    std::vector<util::Pointee*> m_mine;
    const size_t m_count;
};

// The threads count objects apart; what the chunks made is in the counts once the phase ends.
TEST_F(PoolTest, ObjectsMadeByAPhaseAreCountedWhenItEnds)
{
    Pool().SetNumThreads(3);
    ASSERT_TRUE(WaitUntil([&] { return Pool().GetIdleThreadCount() == 3; }));
    std::vector<util::Pointee*> made;
    const threads::PhaseWorkFactory making = [&made](size_t, size_t count)
    { return threads::PhaseWorkPtr(new MakingWork(made, count)); };
    // The first phase also makes the profilers it reports to.
    threads::RunParallel(Pool(), 0, making);
    // A thread reports its item done before it is idle again.
    ASSERT_TRUE(WaitUntil([&] { return Pool().GetIdleThreadCount() == 3; }));
    // Read only after the first phase, or the profilers made there would show up in the
    // differences below.
    const int32_t live = util::Pointee::GetCurrentCount();
    const int32_t total = util::Pointee::GetTotalCount();
    const size_t handedOut = threads::RunParallel(Pool(), 30, making);
    // Three idle threads allow three chunks of ten, of which the caller runs one.
    EXPECT_EQ(handedOut, 2u);
    ASSERT_EQ(made.size(), 30u);
    EXPECT_EQ(util::Pointee::GetCurrentCount(), live + 30);
    // The items themselves were made and dropped here.
    EXPECT_EQ(util::Pointee::GetTotalCount(), total + 30 + 3);
    // The list holds bare pointers, so the test deletes the objects itself; the live count must
    // then be back where it began.
    for (util::Pointee* object : made)
        util::SafeDelete(object);
    EXPECT_EQ(util::Pointee::GetCurrentCount(), live);
}

} // namespace
