/*
 * Pins down the exact behaviour of the small maths types: scalar helpers, vectors of two to four
 * components, the point list and the axis-aligned box. Most tests run a table of inputs through
 * one function, so a new edge case is one more row. Much of what they fix is convention that
 * callers can depend on, such as which side a perpendicular lies on, whether touching shapes
 * overlap and what a vector too short to normalise becomes.
 */
#include "math/BoundingBox2.h"
#include "math/Vec2List.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace math;

TEST(MathScalarTest, SignIsZeroForBothZerosAndNaN)
{
    // NaN is neither above nor below zero and so gives 0. The denormal 1e-40 still gives 1, so
    // Sign must not apply a tolerance around zero.
    const struct
    {
        float x;
        int sign;
    } cases[] = {{-3.5f, -1}, {2.0f, 1},       {0.0f, 0},         {-0.0f, 0},
                 {NaN(), 0},  {Infinity(), 1}, {-Infinity(), -1}, {1e-40f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.sign, Sign(c.x)) << "x = " << c.x;
}

TEST(MathScalarTest, LerpIsNotClampedAndIsFiniteRejectsInfAndNaN)
{
    // A factor outside 0 to 1 extrapolates: 1 + 2 * (2 - 1) = 3, and -0.5 gives 0.5.
    EXPECT_FLOAT_EQ(3.0f, Lerp(1.0f, 2.0f, 2.0f));
    EXPECT_DOUBLE_EQ(0.5, Lerp(1.0, 2.0, -0.5f));
    const Vec3 c = Lerp(Vec3(0, 0, 0), Vec3(2, 4, 8), 0.25f);
    EXPECT_EQ(Vec3(0.5f, 1, 2), c);
    EXPECT_TRUE(IsFinite(Vec2(1, -1)));
    EXPECT_FALSE(IsFinite(Vec2(1, Infinity())));
    EXPECT_FALSE(IsFinite(TVector2<double>(std::nan(""), 0)));
    // These differ from digits10 of std::numeric_limits, which is 6 and 15, and from max_digits10,
    // which is 9 and 17, so neither can stand in for NumDigits.
    EXPECT_EQ(7, NumDigits<float>());
    EXPECT_EQ(16, NumDigits<double>());
    EXPECT_TRUE(std::isinf(REAL_INFINITY) && REAL_INFINITY > 0);
    EXPECT_FLOAT_EQ(1.0f, EaseOutCubic(1.0f));
}

TEST(Vec2Test, NormaliseDropsLengthsBelowTheThreshold)
{
    // The cut-off lies between 5e-8 and 2e-7. A shorter vector becomes (0, 0) instead of being
    // divided by a length near zero, so a caller can't count on a unit length.
    const struct
    {
        Vec2 v;
        Vec2 expected;
    } cases[] = {
        {Vec2(5e-8f, 0), Vec2(0, 0)},
        {Vec2(0, -2e-7f), Vec2(0, -1)},
        {Vec2(3, 4), Vec2(0.6f, 0.8f)},
        {Vec2(0, 0), Vec2(0, 0)},
    };
    for (const auto& c : cases)
    {
        const Vec2 n = Normalized(c.v);
        EXPECT_FLOAT_EQ(c.expected.x, n.x) << "v = " << c.v;
        EXPECT_FLOAT_EQ(c.expected.y, n.y) << "v = " << c.v;
    }
}

TEST(Vec2Test, ProductsAndPerpendiculars)
{
    const Vec2 a(1, 2), b(3, -1);
    EXPECT_FLOAT_EQ(1.0f, Dot(a, b));
    // 1 * -1 - 2 * 3 = -7; the negative sign means that b lies clockwise from a.
    EXPECT_FLOAT_EQ(-7.0f, Cross(a, b));
    EXPECT_EQ(Vec2(-2, 1), PerpLeft(a));
    EXPECT_EQ(Vec2(2, -1), PerpRight(a));
    EXPECT_FLOAT_EQ(5.0f, Vec2(3, 4).Length());
    EXPECT_EQ(Vec2(4, 1), a + b);
    EXPECT_EQ(Vec2(2, 4), 2 * a);
    EXPECT_EQ(Vec2(0.5f, 1), a / 2.0);
    EXPECT_EQ(Vec2(-1, -2), -a);
    // (cos 30°, sin 30°) squared is (cos 60°, sin 60°).
    const Vec2 doubled = ComplexSquare(std::cos(0.5236f), std::sin(0.5236f));
    EXPECT_NEAR(0.5f, doubled.x, 1e-4f);
    EXPECT_NEAR(std::sqrt(3.0f) / 2, doubled.y, 1e-4f);
}

TEST(Vec2Test, StreamOutputIsXBlankY)
{
    std::ostringstream out;
    out << Vec2(1.5f, -2);
    EXPECT_EQ("1.5 -2", out.str());
    std::ostringstream precise;
    // Seventeen digits show that the stream's own precision is used and that the double isn't
    // narrowed: 0.1 as a float would print as 0.10000000149011612.
    precise.precision(17);
    precise << TVector2<double>(0.1, 2);
    EXPECT_EQ("0.10000000000000001 2", precise.str());
}

TEST(Vec2ListTest, HoldsPointsAsPlainData)
{
    Vec2List list;
    list.push_back(Vec2(1, 2));
    list.push_back(Vec2(3, 4));
    Vec2List copy = list;
    EXPECT_EQ(2u, copy.size());
    EXPECT_EQ(Vec2(3, 4), copy[1]);
}

TEST(Vec4Test, EqualityIsExactAndNaNNeverEqual)
{
    EXPECT_EQ(Vec4(1, 2, 3, 4), Vec4(1, 2, 3, 4));
    EXPECT_NE(Vec4(1, 2, 3, 4), Vec4(1, 2, 3, 4.0001f));
    const Vec4 withNaN(1, 2, 3, NaN());
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    // Sums wrap within the component type and don't saturate: 255 + 255 = 510, and 510 - 256 =
    // 254.
    const TVector4<unsigned char> pixel(10, 20, 30, 255);
    EXPECT_EQ(TVector4<unsigned char>(20, 40, 60, 254), pixel + pixel);
}

TEST(OverlapTest, CirclesStrictBoxesInclusive)
{
    // x and y are the centre and z is the radius. The touching pair is 3 apart with radii 1 + 2 =
    // 3, which doesn't count as overlap, whereas boxes that share an edge do intersect.
    const struct
    {
        const char* name;
        Vec3 a, b;
        bool overlap;
    } circles[] = {
        {"touching", Vec3(0, 0, 1), Vec3(3, 0, 2), false},
        {"overlapping", Vec3(0, 0, 1), Vec3(2.9f, 0, 2), true},
        {"apart", Vec3(0, 0, 1), Vec3(0, 5, 1), false},
        {"inside", Vec3(0, 0, 5), Vec3(1, 1, 1), true},
    };
    for (const auto& c : circles)
        EXPECT_EQ(c.overlap, CirclesOverlap(c.a, c.b)) << c.name;

    const BoundingBox2 unit(Vec2(0, 0), Vec2(1, 1));
    const struct
    {
        const char* name;
        BoundingBox2 other;
        bool intersects;
    } boxes[] = {
        {"shared right edge", BoundingBox2(Vec2(1, 0), Vec2(2, 1)), true},
        {"shared top edge", BoundingBox2(Vec2(0, 1), Vec2(1, 2)), true},
        {"shared bottom edge", BoundingBox2(Vec2(0, -1), Vec2(1, 0)), true},
        {"right of it", BoundingBox2(Vec2(1.01f, 0), Vec2(2, 1)), false},
        {"left of it", BoundingBox2(Vec2(-2, 0), Vec2(-0.01f, 1)), false},
        {"above", BoundingBox2(Vec2(0, 1.01f), Vec2(1, 2)), false},
        {"below", BoundingBox2(Vec2(0, -2), Vec2(1, -0.01f)), false},
        {"inside", BoundingBox2(Vec2(0.2f, 0.2f), Vec2(0.3f, 0.3f)), true},
    };
    for (const auto& c : boxes)
    {
        EXPECT_EQ(c.intersects, BoundingBox2::Intersects(unit, c.other)) << c.name;
        EXPECT_EQ(c.intersects, BoundingBox2::Intersects(c.other, unit)) << c.name << ", swapped";
    }
}

TEST(BoundingBox2Test, GrowsFromEmptyPointByPoint)
{
    // A new box is empty and meets not even a huge one. The first point must therefore set both
    // corners, where a start at (0, 0) would leave max.y at 0 instead of -1.
    BoundingBox2 box;
    EXPECT_FALSE(box.Intersects(BoundingBox2(Vec2(-1e30f, -1e30f), Vec2(1e30f, 1e30f))));
    box.Add(Vec2(2, -1));
    EXPECT_EQ(Vec2(2, -1), box.min);
    EXPECT_EQ(Vec2(2, -1), box.max);
    box.Add(Vec2(-3, 5));
    EXPECT_EQ(Vec2(-3, -1), box.min);
    EXPECT_EQ(Vec2(2, 5), box.max);
}
