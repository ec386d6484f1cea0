/*
 * Fits boxes around 2D points and compares them with known answers. Rectangle builds corners at a
 * chosen angle, Fit turns them into a box, and AxisDegrees reads the angle back. A box may call
 * either side axis 1, in either direction, so angles are compared modulo 90 degrees. The remaining
 * tests pin down the results for no points, one point, two points and coincident points.
 */
#include "math/OBB2D.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using math::OBB2D;
using math::Vec2;

namespace
{

const double kDegree = M_PI / 180;

// Corners of a w x h rectangle centred on c and turned by the angle.
std::vector<Vec2> Rectangle(Vec2 c, float w, float h, double degrees)
{
    const Vec2 u(float(std::cos(degrees * kDegree)), float(std::sin(degrees * kDegree)));
    const Vec2 v = math::PerpLeft(u);
    return {c - u * (w / 2) - v * (h / 2), c + u * (w / 2) - v * (h / 2),
            c + u * (w / 2) + v * (h / 2), c - u * (w / 2) + v * (h / 2)};
}

// The angle of axis 1 in degrees, folded into [0, 90).
double AxisDegrees(const OBB2D& box)
{
    const double degrees = std::atan2(box.axis1.y, box.axis1.x) / kDegree;
    // atan2 gives -180 to 180 and fmod keeps the sign of its first operand, so 360 is added first:
    // -80 becomes 280, then 10.
    return std::fmod(degrees + 360, 90);
}

} // namespace

TEST(OBB2D, AxisAlignedRectangleKeepsTheFirstAngle)
{
    const std::vector<Vec2> corners = {{1, 1}, {5, 1}, {5, 3}, {1, 3}};
    // The area is the same at 0 and at 90 degrees, so these exact axes need the earlier of two
    // equal candidates to win.
    const OBB2D box = OBB2D::Fit(corners.data(), corners.size());
    EXPECT_EQ(box.axis1, Vec2(1, 0));
    EXPECT_EQ(box.axis2, Vec2(0, 1));
    EXPECT_EQ(box.halfExtents, Vec2(2, 1));
    EXPECT_EQ(box.center, Vec2(3, 2));
    EXPECT_FLOAT_EQ(box.GetArea(), 8);
}

TEST(OBB2D, TurnedRectanglesAreFoundWithinTheFineStep)
{
    struct Row
    {
        double degrees;
        // Half the fine step of 0.75 degrees, for angles that may fall between two steps.
        double tolerance;
    };
    // 10 degrees lies between the fine angles 9.75 and 10.5; 45 is one of them (42 + 3).
    const Row rows[] = {{10, 0.375}, {45, 1e-3}, {33.3, 0.375}, {-20, 0.375}, {87, 0.375}};
    for (const Row& row : rows)
    {
        const std::vector<Vec2> corners = Rectangle(Vec2(2, -1), 6, 2, row.degrees);
        const OBB2D box = OBB2D::Fit(corners.data(), corners.size());
        const double expected = std::fmod(row.degrees + 360, 90);
        double error = std::fabs(AxisDegrees(box) - expected);
        // Folded angles wrap at 90: 89.9 and 0.1 first differ by 89.8, but the real gap is 0.2.
        error = std::fmin(error, 90 - error);
        EXPECT_LE(error, row.tolerance) << row.degrees << " degrees";
        // The box still holds every corner and is barely larger than the rectangle.
        EXPECT_LE(box.GetArea(), 12 * 1.05f) << row.degrees << " degrees";
        EXPECT_NEAR(box.center.x, 2, 1e-4) << row.degrees << " degrees";
        EXPECT_NEAR(box.center.y, -1, 1e-4) << row.degrees << " degrees";
        EXPECT_FLOAT_EQ(math::Dot(box.axis1, box.axis2), 0) << row.degrees << " degrees";
    }
}

TEST(OBB2D, FewPoints)
{
    // Without points the half extents are minus infinity, not zero, which tells an empty box from
    // the single point below.
    const OBB2D none = OBB2D::Fit(nullptr, 0);
    EXPECT_EQ(none.center, Vec2(0, 0));
    EXPECT_EQ(none.axis1, Vec2(1, 0));
    EXPECT_EQ(none.axis2, Vec2(0, 1));
    EXPECT_EQ(none.halfExtents.x, -math::Infinity());
    EXPECT_EQ(none.halfExtents.y, -math::Infinity());

    const Vec2 single(3, 4);
    // The axis passed in is (0, 1), yet axis1 is expected to be (1, 0).
    const OBB2D one = OBB2D::FromAxis(&single, 1, Vec2(0, 1));
    EXPECT_EQ(one.center, single);
    EXPECT_EQ(one.axis1, Vec2(1, 0));
    EXPECT_EQ(one.halfExtents, Vec2(0, 0));

    // Two points: no extent across their line.
    const std::vector<Vec2> two = {{0, 0}, {4, 0}};
    const OBB2D pair = OBB2D::Fit(two.data(), two.size());
    EXPECT_EQ(pair.halfExtents.y, 0);
    EXPECT_EQ(pair.center, Vec2(2, 0));
}

TEST(OBB2D, FindMainAxisSimpleTakesTheFirstFarthestPair)
{
    const std::vector<Vec2> triangle = {{0, 0}, {3, 0}, {0, 3}};
    // The squared distances are 9, 9 and 18; the longest pair runs from (3, 0) to (0, 3), so the
    // axis points from the earlier point to the later.
    const Vec2 axis = math::FindMainAxisSimple(triangle.data(), triangle.size());
    EXPECT_NEAR(axis.x, -0.70710678f, 1e-6);
    EXPECT_NEAR(axis.y, 0.70710678f, 1e-6);

    const std::vector<Vec2> square = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    // Both diagonals have the same length. The pair of points 0 and 3 comes before 1 and 2, hence
    // two positive components.
    const Vec2 diagonal = math::FindMainAxisSimple(square.data(), square.size());
    EXPECT_NEAR(diagonal.x, 0.70710678f, 1e-6);
    EXPECT_NEAR(diagonal.y, 0.70710678f, 1e-6);

    const std::vector<Vec2> same = {{1, 1}, {1, 1}};
    EXPECT_EQ(math::FindMainAxisSimple(same.data(), same.size()), Vec2(0, 0));
    EXPECT_THROW(math::FindMainAxisSimple(same.data(), 1), BadDataException);
}
