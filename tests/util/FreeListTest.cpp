#include "util/FreeList.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{

using Blocks = util::FreeList<48>;

// A block freed on a thread is reused only by that thread and given back when it ends, so
// blocks may die on another thread than the one that made them.
TEST(FreeList, BlocksStayWithTheThreadThatFreedThem)
{
    void* const mine = Blocks::Allocate(48);
    void* const given = Blocks::Allocate(48);
    void* reusedThere = nullptr;
    std::thread worker(
        [&]
        {
            Blocks::Free(given, 48);
            reusedThere = Blocks::Allocate(48);
            Blocks::Free(reusedThere, 48);
        });
    worker.join();
    EXPECT_EQ(given, reusedThere);
    Blocks::Free(mine, 48);
    void* const again = Blocks::Allocate(48);
    EXPECT_EQ(mine, again);
    // Another size goes through the general allocator both ways.
    void* const other = Blocks::Allocate(40);
    Blocks::Free(other, 40);
    Blocks::Free(again, 48);
}

// The live count comes back and the total keeps every object, whichever thread drops them.
TEST(FreeList, CountsHoldWhenObjectsDieOnAnotherThread)
{
    const int32_t live = util::Pointee::GetCurrentCount();
    const int32_t total = util::Pointee::GetTotalCount();
    std::vector<util::SharedPtr<util::Pointee>> objects;
    for (int i = 0; i < 1000; ++i)
        objects.emplace_back(new util::Pointee());
    EXPECT_EQ(live + 1000, util::Pointee::GetCurrentCount());
    std::thread worker([&] { objects.clear(); });
    worker.join();
    EXPECT_EQ(live, util::Pointee::GetCurrentCount());
    EXPECT_EQ(total + 1000, util::Pointee::GetTotalCount());
}

// A thread keeps at most the bound; blocks freed beyond it go back to the general allocator, so
// the next allocations reuse exactly the kept ones.
TEST(FreeList, AThreadKeepsNoMoreThanItsBound)
{
    using Bounded = util::FreeList<64, 3>;
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(Bounded::Allocate(64));
    for (void* block : blocks)
        Bounded::Free(block, 64);
    std::vector<void*> again;
    for (int i = 0; i < 3; ++i)
        again.push_back(Bounded::Allocate(64));
    // The last three freed, latest first.
    EXPECT_EQ((std::vector<void*>{blocks[2], blocks[1], blocks[0]}), again);
    for (void* block : again)
        Bounded::Free(block, 64);
}

} // namespace
