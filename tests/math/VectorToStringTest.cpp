#include "math/Vector2.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

namespace
{

// A vector is written through its stream output on a fresh stream: six significant digits.
TEST(VectorToStringTest, VectorsWriteBothComponentsWithDefaultPrecision)
{
    EXPECT_EQ("0.5 -2", util::ToString(math::Vec2(0.5f, -2.0f)));
    EXPECT_EQ("0.333333 2", util::ToString(math::TVector2<double>(1.0 / 3.0, 2.0)));
    EXPECT_EQ("0.333333 2", util::ToString(math::Vec2(1.0f / 3.0f, 2.0f)));
}

} // namespace
