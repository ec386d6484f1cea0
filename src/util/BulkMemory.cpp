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

} // namespace

// The mapping is made one page larger and trimmed to an aligned run: only whole aligned
// 2 MB runs can be backed by large pages.
void* AllocateBulk(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kBulkPageBytes)
        throw std::bad_alloc();
    const size_t size = RoundUpToPages(bytes);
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

void FreeBulk(void* memory, size_t bytes) noexcept
{
    if (memory)
        munmap(memory, RoundUpToPages(bytes));
}

} // namespace util
