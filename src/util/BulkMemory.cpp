#include "util/BulkMemory.h"

#include <cstdint>
#include <sys/mman.h>

namespace util
{

namespace
{

size_t RoundUpToPages(size_t bytes)
{
    return (bytes + kBulkPageBytes - 1) & ~(kBulkPageBytes - 1);
}

// Freed blocks kept for reuse, at most kKeptBytes in all: a second large text (a scene loaded
// again) then writes into pages already in place instead of faulting in and clearing fresh
// ones. Plain thread-local data with no destructor, so that a block freed late in the exit
// finds it still valid; what a thread keeps at its end goes back with the process.
const size_t kKeptBytes = size_t(32) << 20;
const size_t kKeptBlocks = 16;

struct KeptBlock
{
    void* memory;
    size_t size;
};

thread_local KeptBlock s_kept[kKeptBlocks];
thread_local size_t s_keptCount = 0;
thread_local size_t s_keptBytes = 0;

// The latest kept block of exactly that size, or null.
void* TakeKept(size_t size)
{
    for (size_t i = s_keptCount; i-- > 0;)
        if (s_kept[i].size == size)
        {
            void* const memory = s_kept[i].memory;
            s_kept[i] = s_kept[--s_keptCount];
            s_keptBytes -= size;
            return memory;
        }
    return nullptr;
}

bool Keep(void* memory, size_t size)
{
    if (s_keptCount == kKeptBlocks || s_keptBytes + size > kKeptBytes)
        return false;
    s_kept[s_keptCount++] = KeptBlock{memory, size};
    s_keptBytes += size;
    return true;
}

// The mapping is made one page larger and trimmed to an aligned run: only whole aligned
// 2 MB runs can be backed by large pages.
void* MapAligned(size_t size)
{
    const size_t mapped = size + kBulkPageBytes;
    void* const raw =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* const start = static_cast<char*>(raw);
    char* const aligned = reinterpret_cast<char*>(
        (reinterpret_cast<uintptr_t>(start) + kBulkPageBytes - 1) & ~uintptr_t(kBulkPageBytes - 1));
    if (aligned != start)
        munmap(start, size_t(aligned - start));
    char* const end = aligned + size;
    if (end != start + mapped)
        munmap(end, size_t(start + mapped - end));
#ifdef MADV_HUGEPAGE
    // Only a hint: without large pages the mapping works with small ones.
    madvise(aligned, size, MADV_HUGEPAGE);
#endif
    return aligned;
}

} // namespace

void* AllocateBulk(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kBulkPageBytes)
        throw std::bad_alloc();
    const size_t size = RoundUpToPages(bytes);
    if (void* const kept = TakeKept(size))
        return kept;
    return MapAligned(size);
}

void FreeBulk(void* memory, size_t bytes) noexcept
{
    if (!memory)
        return;
    const size_t size = RoundUpToPages(bytes);
    if (!Keep(memory, size))
        munmap(memory, size);
}

void ReleaseKeptBulk() noexcept
{
    for (size_t i = 0; i < s_keptCount; ++i)
        munmap(s_kept[i].memory, s_kept[i].size);
    s_keptCount = 0;
    s_keptBytes = 0;
}

} // namespace util
