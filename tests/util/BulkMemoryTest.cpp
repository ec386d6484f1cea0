#include "util/BulkMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Every size gets whole aligned pages that can be written to the last byte asked for.
TEST(BulkMemory, EverySizeIsAlignedAndWritableToItsEnd)
{
    struct Row
    {
        const char* name;
        size_t bytes;
    };
    const Row rows[] = {
        {"one byte", 1},
        {"one page less a byte", util::kBulkPageBytes - 1},
        {"exactly one page", util::kBulkPageBytes},
        {"one page and a byte", util::kBulkPageBytes + 1},
        {"five pages and a half", util::kBulkPageBytes * 11 / 2},
    };
    for (const Row& row : rows)
    {
        char* const memory = static_cast<char*>(util::AllocateBulk(row.bytes));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(memory) % util::kBulkPageBytes) << row.name;
        std::memset(memory, 0x5a, row.bytes);
        EXPECT_EQ(0x5a, memory[row.bytes - 1]) << row.name;
        util::FreeBulk(memory, row.bytes);
    }
    EXPECT_THROW(util::AllocateBulk(0), std::bad_alloc);
    EXPECT_THROW(util::AllocateBulk(SIZE_MAX), std::bad_alloc);
}

// A freed block comes back for the next request of its size, never while it is in use; the
// kept ones go back to the system on request.
TEST(BulkMemory, AFreedBlockServesTheNextRequestOfItsSize)
{
    util::ReleaseKeptBulk();
    const size_t size = 2 * util::kBulkPageBytes;
    char* const first = static_cast<char*>(util::AllocateBulk(size));
    first[size - 1] = 1;
    util::FreeBulk(first, size);
    char* const again = static_cast<char*>(util::AllocateBulk(size - 1));
    EXPECT_EQ(first, again);
    char* const other = static_cast<char*>(util::AllocateBulk(size));
    EXPECT_NE(again, other);
    char* const smaller = static_cast<char*>(util::AllocateBulk(util::kBulkPageBytes));
    util::FreeBulk(again, size);
    util::FreeBulk(other, size);
    util::FreeBulk(smaller, util::kBulkPageBytes);
    util::ReleaseKeptBulk();
}

// A vector that grows from heap blocks into bulk pages, is copied and moved keeps its
// elements; the sanitizer's leak check sees every heap block go back.
TEST(BulkMemory, AVectorGrowsAcrossTheBulkSizeAndKeepsItsElements)
{
    using BulkInts = std::vector<uint32_t, util::BulkAllocator<uint32_t>>;
    const uint32_t count = uint32_t(3 * util::kBulkPageBytes / sizeof(uint32_t));
    BulkInts grown;
    for (uint32_t i = 0; i < count; ++i)
        grown.push_back(i * 2654435761u);
    BulkInts copy = grown;
    const BulkInts moved = std::move(copy);
    for (const BulkInts* ints : {static_cast<const BulkInts*>(&grown), &moved})
    {
        ASSERT_EQ(count, ints->size());
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(i * 2654435761u, (*ints)[i]) << i;
    }
    grown.shrink_to_fit();
    grown.resize(10);
    grown.shrink_to_fit();
    EXPECT_EQ(9 * 2654435761u, grown.back());
    EXPECT_THROW(grown.reserve(grown.max_size() / 2 + 1), std::exception);
}

} // namespace
