#include "script/LiteralPool.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using script::LiteralPool;
using script::ObjectPtr;

// Numbers are told apart by kind and by bits: 1 is not 1.0 nor true, 0.0 is not -0.0, and a
// NaN is the same NaN.
TEST(LiteralPoolTest, ValuesAreSharedOnlyWhenKindAndBitsAgree)
{
    LiteralPool pool;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        ObjectPtr first;
        ObjectPtr second;
        bool shared;
    } cases[] = {
        {"the same integer", pool.Get(7), pool.Get(7), true},
        {"the same real", pool.Get(0.25f), pool.Get(0.25f), true},
        {"the same text", pool.Get(std::string("a b")), pool.Get(std::string("a b")), true},
        {"the same flag", pool.Get(false), pool.Get(false), true},
        {"a NaN", pool.Get(nan), pool.Get(nan), true},
        {"an integer and a real", pool.Get(1), pool.Get(1.0f), false},
        {"an integer and a flag", pool.Get(1), pool.Get(true), false},
        {"zero and minus zero", pool.Get(0.0f), pool.Get(-0.0f), false},
        {"an empty text and zero", pool.Get(std::string()), pool.Get(0), false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(c.first && c.second) << c.name;
        EXPECT_EQ(c.shared, c.first == c.second) << c.name;
    }
}

// A text of more distinct literals than the bound makes the rest's values as they run.
TEST(LiteralPoolTest, PastTheBoundNewValuesAreLeftOutAndOldOnesStillFound)
{
    LiteralPool pool;
    const ObjectPtr first = pool.Get(0);
    for (int i = 1; i < int(LiteralPool::s_maxValues); ++i)
        ASSERT_TRUE(pool.Get(i)) << i;
    EXPECT_FALSE(pool.Get(int(LiteralPool::s_maxValues)));
    EXPECT_EQ(first, pool.Get(0));
    pool.Clear();
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_TRUE(pool.Get(int(LiteralPool::s_maxValues)));
}

} // namespace
