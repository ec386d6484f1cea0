#include "util/ChunkArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{

template <size_t Bytes> struct Node
{
    explicit Node(uint32_t id) : id(id) { std::fill(payload, payload + Bytes, uint8_t(id)); }
    bool Intact() const
    {
        return std::all_of(payload, payload + Bytes, [&](uint8_t b) { return b == uint8_t(id); });
    }
    VEXO_ARENA_ALLOCATION

    uint32_t id;
    uint8_t payload[Bytes];
};

using Small = Node<40>;
using Large = Node<64 * 1024>;

bool Aligned(const void* object)
{
    return reinterpret_cast<uintptr_t>(object) % 16 == 0;
}

// A chunk stays while the arena is open or any object in it lives, whichever ends last.
TEST(ChunkArena, AChunkGoesBackWithTheLastOfItsObjects)
{
    const size_t before = util::ChunkArena::GetChunkCount();
    std::unique_ptr<Small> first;
    std::unique_ptr<Small> second;
    {
        const util::ChunkArena arena;
        EXPECT_EQ(before, util::ChunkArena::GetChunkCount()) << "an arena without objects";
        first.reset(new Small(1));
        second.reset(new Small(2));
        EXPECT_EQ(before + 1, util::ChunkArena::GetChunkCount());
        second.reset();
    }
    EXPECT_EQ(before + 1, util::ChunkArena::GetChunkCount()) << "an object outlives the arena";
    EXPECT_TRUE(first->Intact());
    first.reset();
    EXPECT_EQ(before, util::ChunkArena::GetChunkCount());

    {
        const util::ChunkArena arena;
        delete new Small(3);
        EXPECT_EQ(before + 1, util::ChunkArena::GetChunkCount()) << "the open arena keeps it";
    }
    EXPECT_EQ(before, util::ChunkArena::GetChunkCount());
}

// Outside an arena, and for an object too large for a chunk, the general allocator serves.
TEST(ChunkArena, WithoutAnArenaOrForALargeObjectTheHeapServes)
{
    const size_t before = util::ChunkArena::GetChunkCount();
    const std::unique_ptr<Small> outside(new Small(4));
    std::unique_ptr<Large> large;
    {
        const util::ChunkArena arena;
        large.reset(new Large(5));
        EXPECT_EQ(before, util::ChunkArena::GetChunkCount());
    }
    EXPECT_TRUE(outside->Intact());
    EXPECT_TRUE(large->Intact());
    EXPECT_TRUE(Aligned(outside.get()));
    EXPECT_TRUE(Aligned(large.get()));
}

// Objects over many chunks keep their contents and alignment whatever order they die in,
// and an inner arena serves while it is open.
TEST(ChunkArena, ObjectsOverManyChunksStayIntactInAnyOrderOfRelease)
{
    const size_t before = util::ChunkArena::GetChunkCount();
    std::vector<std::unique_ptr<Small>> objects;
    size_t most = before;
    {
        const util::ChunkArena outer;
        for (uint32_t id = 0; id < 5000; ++id)
        {
            if (id == 2500)
            {
                const util::ChunkArena inner;
                objects.emplace_back(new Small(id));
                EXPECT_EQ(most + 1, util::ChunkArena::GetChunkCount()) << "the inner arena";
                continue;
            }
            objects.emplace_back(new Small(id));
            most = std::max(most, util::ChunkArena::GetChunkCount());
        }
    }
    EXPECT_GT(most, before + 2);
    std::shuffle(objects.begin(), objects.end(), std::mt19937(7));
    for (std::unique_ptr<Small>& object : objects)
    {
        ASSERT_TRUE(object->Intact()) << object->id;
        ASSERT_TRUE(Aligned(object.get())) << object->id;
        object.reset();
    }
    EXPECT_EQ(before, util::ChunkArena::GetChunkCount());
}

// A long burst goes on in large chunks instead of many small ones; its objects stay
// intact and aligned, one survivor keeps only its own chunk, and all go back in the end.
TEST(ChunkArena, ALongBurstTakesLargeChunksThatGoBackWithTheirObjects)
{
    const size_t before = util::ChunkArena::GetChunkCount();
    const uint32_t count = 160000; // 10 MB of 64-byte blocks: 160 chunks of 64 KB
    std::vector<std::unique_ptr<Small>> objects;
    {
        const util::ChunkArena arena;
        for (uint32_t id = 0; id < count; ++id)
            objects.emplace_back(new Small(id));
    }
    const size_t most = util::ChunkArena::GetChunkCount() - before;
    EXPECT_GT(most, 16u);
    EXPECT_LT(most, 30u) << "the burst's chunks";
    std::unique_ptr<Small> survivor = std::move(objects[count - 100]);
    std::shuffle(objects.begin(), objects.end(), std::mt19937(11));
    for (std::unique_ptr<Small>& object : objects)
    {
        if (!object)
            continue;
        ASSERT_TRUE(object->Intact()) << object->id;
        ASSERT_TRUE(Aligned(object.get())) << object->id;
        object.reset();
    }
    EXPECT_EQ(before + 1, util::ChunkArena::GetChunkCount()) << "the survivor's chunk";
    EXPECT_TRUE(survivor->Intact());
    survivor.reset();
    EXPECT_EQ(before, util::ChunkArena::GetChunkCount());
}

#if defined(__SANITIZE_ADDRESS__)
// The storage of a dead object is never handed out again, so the address sanitizer can tell
// every use of it, as it does for the heap's.
TEST(ChunkArenaDeathTest, ADeadObjectCannotBeReadUnderTheAddressSanitizer)
{
    const util::ChunkArena arena;
    const std::unique_ptr<Small> kept(new Small(6));
    Small* const dead = new Small(7);
    delete dead;
    EXPECT_DEATH((void)*static_cast<volatile uint32_t*>(&dead->id), "use-after-poison");
}
#endif

} // namespace
