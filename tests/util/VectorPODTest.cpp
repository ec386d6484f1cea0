/*
 * Checks the growable array and the two-dimensional grid built on it, by exact capacities, block
 * addresses and exception texts as well as by contents. Make fills a vector through push_back, so
 * its capacity follows the growth rule, and Items copies the elements out for comparison.
 * FailureText runs a lambda that must throw and returns the exception's text. Since the tests pin
 * capacities and block identity, a change to how memory is reserved shows up here even when the
 * stored values stay right.
 */
#include "util/VectorPOD.h"
#include "support/FailureText.h"
#include "util/Array2D.h"

#include <gtest/gtest.h>

namespace
{

using IntVector = util::VectorPOD<int>;
using testsupport::FailureText;

// Appends one at a time instead of reserving, so tests can rely on the resulting capacity: two
// values end at capacity 2, which is full, and three end at 6.
IntVector Make(std::initializer_list<int> values)
{
    IntVector v;
    for (int x : values)
        v.push_back(x);
    return v;
}

std::vector<int> Items(const IntVector& v)
{
    return std::vector<int>(v.begin(), v.end());
}

// When an append does not fit, the new capacity is twice the size then needed, not twice the old
// capacity. The third append needs 3 and gets 6, the seventh needs 7 and gets 14, the fifteenth
// gets 30.
TEST(VectorPOD, GrowthDoublesTheNeededSize)
{
    IntVector v;
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.data(), nullptr);
    const size_t expected[] = {2, 2, 6, 6, 6, 6, 14, 14, 14, 14, 14, 14, 14, 14, 30};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        v.push_back(int(i));
        EXPECT_EQ(v.capacity(), expected[i]) << "after append " << i + 1;
    }
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i], int(i));

    IntVector r;
    r.resize(5);
    EXPECT_EQ(r.size(), 5u);
    EXPECT_EQ(r.capacity(), 10u);
    r.resize(2);
    EXPECT_EQ(r.capacity(), 10u);

    // The sizing constructor allocates exactly what was asked, unlike resize, which took 10 for 5
    // above.
    IntVector c(3);
    EXPECT_EQ(c.size(), 3u);
    EXPECT_EQ(c.capacity(), 3u);
}

TEST(VectorPOD, AppendingOwnElementAtFullCapacity)
{
    IntVector v = Make({7, 8});
    ASSERT_EQ(v.size(), v.capacity());
    // The argument refers into the block that this append replaces. The value must be taken before
    // the old block goes, or the third element would be read from released memory.
    v.push_back(v[0]);
    EXPECT_EQ(Items(v), (std::vector<int>{7, 8, 7}));
}

TEST(VectorPOD, ClearAndShrinkKeepTheBlock)
{
    IntVector v = Make({1, 2, 3});
    const int* block = v.data();
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 6u);
    v.push_back(9);
    EXPECT_EQ(v.data(), block);
}

TEST(VectorPOD, AssignmentKeepsOrReplacesTheBlock)
{
    const IntVector source = Make({1, 2, 3});

    // The source has size 3 but capacity 6. Assignment looks at the size only: a block of 4 is
    // kept, and so is one of exactly 3.
    IntVector roomy;
    roomy.reserve(4);
    const int* roomyBlock = roomy.data();
    roomy = source;
    EXPECT_EQ(roomy.data(), roomyBlock);
    EXPECT_EQ(roomy.capacity(), 4u);
    EXPECT_EQ(Items(roomy), Items(source));

    IntVector tight;
    tight.reserve(3);
    tight = source;
    EXPECT_EQ(tight.capacity(), 3u);
    EXPECT_EQ(Items(tight), Items(source));

    IntVector self = Make({4, 5});
    const int* selfBlock = self.data();
    self = self;
    EXPECT_EQ(self.data(), selfBlock);
    EXPECT_EQ(Items(self), (std::vector<int>{4, 5}));

    IntVector emptied = Make({1});
    emptied = IntVector();
    EXPECT_TRUE(emptied.empty());

    const IntVector copyOfEmpty(IntVector{});
    EXPECT_EQ(copyOfEmpty.data(), nullptr);
    EXPECT_EQ(copyOfEmpty.capacity(), 0u);

    const IntVector copy(source);
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_NE(copy.data(), source.data());
}

TEST(VectorPOD, EraseKeepsOrder)
{
    IntVector v = Make({1, 2, 3});
    int* next = v.erase(v.begin());
    EXPECT_EQ(next, v.begin());
    EXPECT_EQ(Items(v), (std::vector<int>{2, 3}));

    // Removes the half-open range holding 2 and 3. The result points at the element that moved
    // into the gap, and an empty range removes nothing.
    IntVector w = Make({1, 2, 3, 4, 5});
    EXPECT_EQ(w.erase(w.begin() + 1, w.begin() + 3), w.begin() + 1);
    EXPECT_EQ(Items(w), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(w.erase(w.begin() + 1, w.begin() + 1), w.begin() + 1);
    EXPECT_EQ(Items(w), (std::vector<int>{1, 4, 5}));
}

// The text carries the failed condition and, for pop_back, the function's signature. Each check
// comes before any change, so the vector still holds its three elements after both failed erases.
TEST(VectorPOD, BrokenPreconditionsThrowAndLeaveVectorAlone)
{
    IntVector empty;
    const std::string popText = FailureText<BadCoderException>([&] { empty.pop_back(); });
    EXPECT_NE(popText.find("\"!empty()\""), std::string::npos) << popText;
    EXPECT_NE(popText.find("void util::VectorPOD<T>::pop_back() [with T = int]"),
              std::string::npos);
    EXPECT_TRUE(empty.empty());

    IntVector v = Make({1, 2, 3});
    const std::string eraseText = FailureText<BadCoderException>([&] { v.erase(v.end()); });
    EXPECT_NE(eraseText.find("\"m_first<=where && where<m_last\""), std::string::npos) << eraseText;
    const std::string rangeText =
        FailureText<BadCoderException>([&] { v.erase(v.begin() + 2, v.begin() + 1); });
    EXPECT_NE(rangeText.find("\"m_first<=first && first<=last && last<=m_last\""),
              std::string::npos);
    EXPECT_EQ(Items(v), (std::vector<int>{1, 2, 3}));
}

TEST(VectorPOD, SizesBeyondTheAddressSpaceFailToAllocate)
{
    struct Cell
    {
        uint32_t words[3];
    };
    // 2^62 cells of 12 bytes: the byte count would wrap to a small block.
    EXPECT_THROW(util::VectorPOD<Cell>(size_t(1) << 62), std::bad_alloc);
    // Each side alone is harmless; their product is the same 2^62 cells, which at 12 bytes each is
    // 3 * 2^64 and would wrap to zero.
    EXPECT_THROW((util::Array2DPOD<Cell>(size_t(1) << 31, size_t(1) << 31)), std::bad_alloc);
    util::VectorPOD<Cell> cells;
    EXPECT_THROW(cells.reserve(SIZE_MAX / 8), std::bad_alloc);
    EXPECT_TRUE(cells.empty());
}

TEST(Array2DPOD, RowMajorAndBounds)
{
    util::Array2DPOD<float> grid(4, 3);
    // Cells lie row after row, at y * width + x: (3, 2) is 2 * 4 + 3 = 11 and (1, 2) is 9.
    EXPECT_EQ(&grid(3, 2), grid.GetData().data() + 11);
    grid(1, 2) = 5.f;
    EXPECT_EQ(grid.GetData()[9], 5.f);

    const util::Array2DPOD<float> copy(grid);
    EXPECT_EQ(copy(1, 2), 5.f);

    // Each axis needs its own check: (4, 0) would compute index 4, which lies inside the block of
    // 12 but belongs to the next row.
    for (auto [x, y] : {std::pair<size_t, size_t>{4, 0}, {0, 3}})
    {
        const std::string text = FailureText<BadCoderException>([&] { grid(x, y); });
        EXPECT_NE(text.find("\"x < m_width && y < m_height\""), std::string::npos)
            << x << "," << y << ": " << text;
        const std::string constText = FailureText<BadCoderException>([&] { copy(x, y); });
        EXPECT_NE(
            constText.find("const T& util::Array2DPOD<T, Data>::operator()(size_t, size_t) const"),
            std::string::npos)
            << constText;
    }

    util::Array2DPOD<float> none(0, 5);
    EXPECT_EQ(none.GetData().data(), nullptr);
    EXPECT_FALSE(FailureText<BadCoderException>([&] { none(0, 0); }).empty());
}

} // namespace
