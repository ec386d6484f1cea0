#include "util/FreeList.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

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

} // namespace
