#pragma once

#include <cstddef>
#include <new>

namespace util
{

// Large buffers filled in one burst and dropped soon after (a text's tokens, the chunks of its
// syntax tree) are mapped on their own and, where the system offers them, backed by 2 MB
// pages: filling fresh memory then costs one page fault per 2 MB instead of one per 4 KB,
// and where faults are slow (a virtual machine) they were most of a large file's parse.
const size_t kBulkPageBytes = size_t(2) << 20;

// At least `bytes`, aligned to kBulkPageBytes; throws std::bad_alloc.
void* AllocateBulk(size_t bytes);
// Takes the same size the memory was allocated with. The thread keeps a few freed blocks
// for its next large text, which then finds its pages in place.
void FreeBulk(void* memory, size_t bytes) noexcept;
// Hands the thread's kept blocks back to the system, as a fresh process would meet it.
void ReleaseKeptBulk() noexcept;

// The standard allocator for requests below kBulkPageBytes, bulk memory from there on.
template <class T> class BulkAllocator
{
public:
    using value_type = T;

    BulkAllocator() = default;
    template <class U> BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        if (bytes < kBulkPageBytes)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(AllocateBulk(bytes));
    }

    void deallocate(T* memory, size_t count) noexcept
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < kBulkPageBytes)
            ::operator delete(memory);
        else
            FreeBulk(memory, bytes);
    }

    template <class U> bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const BulkAllocator<U>&) const noexcept { return false; }
};

} // namespace util
