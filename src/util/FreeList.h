#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace util
{

// The freed blocks a thread keeps of one size unless its class asks for another bound.
inline constexpr uint32_t kFreeListMaxBlocks = 4096;

// Storage of one block size kept for reuse by the thread that freed it: objects made and
// dropped at a high rate (call scopes, their variables, script values) skip the general
// allocator. Only the memory is reused; every object is still constructed and destroyed as
// usual. A class takes part through VEXO_FREE_LIST_ALLOCATION; a derived class of another
// size falls through to the general allocator. Off under AddressSanitizer, which must see
// every free. A thread keeps at most MaxBlocks freed blocks.
template <size_t Size, uint32_t MaxBlocks = kFreeListMaxBlocks> class FreeList
{
public:
    static void* Allocate(size_t size)
    {
        Cache& cache = s_cache;
        if (size == Size && cache.head)
        {
            Block* block = cache.head;
            cache.head = block->next;
            --cache.count;
            return block;
        }
        return ::operator new(size);
    }

    static void Free(void* memory, size_t size) noexcept
    {
        Cache& cache = s_cache;
        if (size == Size && !cache.closed && cache.count < s_maxBlocks)
        {
            if (!cache.registered)
                Register();
            Block* block = static_cast<Block*>(memory);
            block->next = cache.head;
            cache.head = block;
            ++cache.count;
            return;
        }
        ::operator delete(memory);
    }

private:
    static_assert(Size >= sizeof(void*), "a block holds the link to the next");

    // Bounds what a thread keeps after a burst (a deep recursion).
    static const uint32_t s_maxBlocks = MaxBlocks;

    struct Block
    {
        Block* next;
    };
    // Trivial, so that the fast path needs no thread-local construction check.
    struct Cache
    {
        Block* head;
        uint32_t count;
        bool registered;
        bool closed;
    };
    // Gives the blocks back when the thread ends; frees after that go straight through.
    struct Reaper
    {
        ~Reaper()
        {
            Cache& cache = s_cache;
            cache.closed = true;
            while (Block* block = cache.head)
            {
                cache.head = block->next;
                ::operator delete(block);
            }
            cache.count = 0;
        }
    };

    static void Register() noexcept
    {
        s_cache.registered = true;
        static thread_local Reaper reaper;
        (void)reaper;
    }

    static inline thread_local Cache s_cache{nullptr, 0, false, false};
};

} // namespace util

#if defined(__SANITIZE_ADDRESS__)
#define VEXO_FREE_LIST_ALLOCATION(Class)
#define VEXO_FREE_LIST_ALLOCATION_KEEPING(Class, maxBlocks)
#else
// Inside a class: its objects' storage comes from util::FreeList of its size, keeping at most
// maxBlocks freed blocks a thread.
#define VEXO_FREE_LIST_ALLOCATION_KEEPING(Class, maxBlocks)                                        \
    static void* operator new(size_t size)                                                         \
    {                                                                                              \
        return ::util::FreeList<sizeof(Class), maxBlocks>::Allocate(size);                         \
    }                                                                                              \
    static void operator delete(void* memory, size_t size) noexcept                                \
    {                                                                                              \
        ::util::FreeList<sizeof(Class), maxBlocks>::Free(memory, size);                            \
    }
#define VEXO_FREE_LIST_ALLOCATION(Class)                                                           \
    VEXO_FREE_LIST_ALLOCATION_KEEPING(Class, ::util::kFreeListMaxBlocks)
#endif
