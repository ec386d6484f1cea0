#pragma once

#include "threads/ThreadPool.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace threads
{

class PhaseRecord;
class PhaseWork;

using PhaseWorkPtr = util::SharedPtr<PhaseWork>;
// Makes the item for the elements [first, first + count) of a phase's job.
using PhaseWorkFactory = std::function<PhaseWorkPtr(size_t first, size_t count)>;

// One chunk of a parallel phase. However its job ends, it tells the waiting caller, so a
// failing chunk never leaves the caller waiting.
class PhaseWork : public Work
{
public:
    PhaseWork();

    void run() final;

protected:
    // The chunk's job on a pooled thread: it logs nothing, runs no script and touches no
    // reference count.
    virtual void RunChunk() = 0;
    // Hands the chunk's results to the caller; runs under the phase's own mutex.
    virtual void Deliver() {}

private:
    friend size_t RunParallel(ThreadPool& pool, size_t workSize, const PhaseWorkFactory& makeWork);

    PhaseRecord* m_record;
};

// Runs a job of workSize elements as one chunk per working thread and waits for all chunks:
// the caller takes the last chunk itself, idle pooled threads among the first "numThreads"
// the others, so that at most "numThreads" threads work. With "numThreads" below 2 or no idle
// thread the whole job runs here as one chunk. Failed chunks are logged and the phase still
// completes. Returns the number of chunks handed to pooled threads (0 when the job ran here).
size_t RunParallel(ThreadPool& pool, size_t workSize, const PhaseWorkFactory& makeWork);

// The sizes of chunkCount consecutive chunks of workSize elements: each takes the ceiling of
// workSize / chunkCount or what remains, whichever is smaller; the last takes the rest.
void SplitWork(size_t workSize, size_t chunkCount, std::vector<size_t>& chunkSizes);

} // namespace threads
