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

// Blocks taken on one thread serve the allocations of the thread that adopts them; taking asks
// for no more than there are, and the rest stay where they were.
TEST(FreeList, TakenBlocksServeTheThreadThatAdoptsThem)
{
    using Handed = util::FreeList<56>;
    void* const kept = Handed::Allocate(56);
    void* const handed[2] = {Handed::Allocate(56), Handed::Allocate(56)};
    Handed::Free(kept, 56);
    Handed::Free(handed[1], 56);
    Handed::Free(handed[0], 56);
    EXPECT_EQ(nullptr, Handed::Take(0));
    void* const chain = Handed::Take(2);
    ASSERT_NE(nullptr, chain);
    std::vector<void*> madeThere;
    std::thread worker(
        [&]
        {
            Handed::Adopt(chain);
            for (int i = 0; i < 2; ++i)
                madeThere.push_back(Handed::Allocate(56));
            for (void* block : madeThere)
                Handed::Free(block, 56);
        });
    worker.join();
    std::vector<void*> expected = {handed[0], handed[1]};
    std::sort(expected.begin(), expected.end());
    std::sort(madeThere.begin(), madeThere.end());
    EXPECT_EQ(expected, madeThere);
    // Only the kept block is left here: taking more gives just that one.
    void* const rest = Handed::Take(5);
    EXPECT_EQ(kept, rest);
    Handed::Adopt(rest);
    EXPECT_EQ(kept, Handed::Allocate(56));
    Handed::Free(kept, 56);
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
