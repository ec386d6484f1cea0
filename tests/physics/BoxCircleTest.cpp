/*
 * Checks the geometry queries of physics::Box and physics::Circle against hand-computed answers:
 * signed distance, normal, closest point, bounds, area, ray hits, outlines and cloning. Distances
 * are negative inside, and a point or ray that lies exactly on a border gets its own row, because
 * the two shapes settle those ties differently. Shapes are placed through the constructor or
 * SetTransform and then queried on their own, without a body.
 */
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Constants.h"

#include <cmath>

namespace
{

using math::Vec2;
using physics::Box;
using physics::Circle;
using testsupport::Near;
using testsupport::Show;

class BoxCircleTest : public testsupport::PhysicsTest
{
};

TEST_F(BoxCircleTest, BoxPointQueries)
{
    // Either component of a unit vector along the diagonal.
    const float r = std::sqrt(0.5f);
    const struct
    {
        // The 2 x 1 box spans -1 to 1 by -0.5 to 0.5. Inside, the nearest side decides: (-0.8,
        // -0.25) is 0.2 from the left and 0.25 from the bottom, so the left wins. Outside a corner
        // the normal is diagonal: (2, 1.5) is (1, 1) away from (1, 0.5), a distance of sqrt(2).
        Vec2 size, point;
        float distance;
        Vec2 normal, closest;
        bool inside;
    } cases[] = {
        {{2, 1}, {0, 0}, -0.5f, {0, 1}, {0, 0.5f}, true},
        {{2, 1}, {2, 0}, 1, {1, 0}, {1, 0}, false},
        {{2, 1}, {2, 1.5f}, std::sqrt(2.0f), {r, r}, {1, 0.5f}, false},
        {{2, 1}, {-0.8f, -0.25f}, -0.2f, {-1, 0}, {-1, -0.25f}, true},
        {{2, 1}, {0.5f, -2}, 1.5f, {0, -1}, {0.5f, -0.5f}, false},
        // On a side: inside, distance 0.
        {{2, 1}, {1, 0.25f}, 0, {1, 0}, {1, 0.25f}, true},
        // The centre of a square ties: axis 1 with sign +1.
        {{1, 1}, {0, 0}, -0.5f, {0, 1}, {0, 0.5f}, true},
    };
    for (const auto& c : cases)
    {
        const Box box(c.size, Vec2(0, 0));
        const std::string row = Show(c.size) + " at " + Show(c.point);
        EXPECT_FLOAT_EQ(c.distance, box.Distance(c.point)) << row;
        EXPECT_TRUE(Near(c.normal, box.Normal(c.point)))
            << row << ": " << Show(box.Normal(c.point));
        EXPECT_TRUE(Near(c.closest, box.ClosestSurfacePoint(c.point)))
            << row << ": " << Show(box.ClosestSurfacePoint(c.point));
        EXPECT_EQ(c.inside, box.IsInside(c.point)) << row;
    }
}

TEST_F(BoxCircleTest, ARotatedBoxAnswersInItsOwnFrame)
{
    Box box(Vec2(2, 1), Vec2(0, 0));
    // The quarter turn stands the long side upright, so the box covers 4.5 to 5.5 in x and 4 to 6
    // in y, and (5, 7) is 1 above its top.
    box.SetTransform(physics::PoseTransform(Vec2(5, 5), physics::kPi / 2), physics::kPi / 2);
    EXPECT_NEAR(-0.5f, box.Distance(Vec2(5, 5)), 1e-6f);
    EXPECT_NEAR(1, box.Distance(Vec2(5, 7)), 1e-6f);
    EXPECT_TRUE(Near(Vec2(0, 1), box.Normal(Vec2(5, 7))));
    const math::BoundingBox2 bounds = box.GetBoundingBox();
    EXPECT_TRUE(Near(Vec2(4.5f, 4), bounds.min)) << Show(bounds.min);
    EXPECT_TRUE(Near(Vec2(5.5f, 6), bounds.max)) << Show(bounds.max);
    const math::OBB2D obb = box.GetOBB();
    EXPECT_TRUE(Near(Vec2(5, 5), obb.center));
    // The half extents stay in the box's own frame and do not swap with the turn, unlike the
    // bounds above. The bounding radius is the half diagonal, sqrt(1 + 0.25).
    EXPECT_EQ(Vec2(1, 0.5f), obb.halfExtents);
    EXPECT_FLOAT_EQ(std::sqrt(1.25f), box.GetBoundingCircle().z);
    EXPECT_EQ(2, box.Area());
    EXPECT_FLOAT_EQ(5.0f / 12, box.InertiaSansMass());
}

TEST_F(BoxCircleTest, BoxRaysCountOnlyHitsStrictlyInside)
{
    // Hit times count in multiples of the direction, not in length: from (0, -5) along (0, 2) the
    // side at -0.5 is 4.5 away, so t is 2.25. A miss hands back the limit as t and a zero normal.
    // The limit itself is excluded, as the row with t = 4 shows.
    testsupport::ExpectRays(
        Box(Vec2(2, 1), Vec2(0, 0)),
        {
            {"enters the left side", {-5, 0}, {1, 0}, 100, true, 4, {-1, 0}},
            {"leaves through the far side", {0, 0}, {1, 0}, 100, true, 1, {1, 0}},
            {"a hit at exactly t", {-5, 0}, {1, 0}, 4, false, 4, {0, 0}},
            {"a longer direction", {0, -5}, {0, 2}, 100, true, 2.25f, {0, -1}},
            {"behind the origin", {5, 0}, {1, 0}, 100, false, 100, {0, 0}},
            {"along a side line", {-5, 0.5f}, {1, 0}, 100, false, 100, {0, 0}},
        },
        0);
    // The ray passes through (-1, 1) at t = 1, which is the corner itself, and never gets inside.
    testsupport::ExpectRays(Box(Vec2(2, 2), Vec2(0, 0)),
                            {{"grazes the corner", {-2, 0}, {1, 1}, 100, false, 100, {0, 0}}}, 0);
}

TEST_F(BoxCircleTest, CircleRaysCountHitsAtZeroAndAtT)
{
    // Here both ends of the range count, unlike for the box: a hit at t = 0 on the surface and one
    // exactly at the limit are reported. From the centre the ray meets the far side at 1 / 2 =
    // 0.5. A zero direction must give a miss, not a division by zero.
    testsupport::ExpectRays(
        Circle(1, Vec2(0, 0)),
        {
            {"from the left, direction of length 2", {-5, 0}, {2, 0}, 100, true, 2, {-1, 0}},
            {"from the centre", {0, 0}, {2, 0}, 100, true, 0.5f, {1, 0}},
            {"a hit at exactly t", {-5, 0}, {2, 0}, 2, true, 2, {-1, 0}},
            {"just short", {-5, 0}, {2, 0}, 1.999f, false, 1.999f, {0, 0}},
            {"from the surface", {-1, 0}, {1, 0}, 100, true, 0, {-1, 0}},
            {"passes by", {-5, 2}, {1, 0}, 100, false, 100, {0, 0}},
            {"behind the origin", {5, 0}, {1, 0}, 100, false, 100, {0, 0}},
            {"no direction", {-5, 0}, {0, 0}, 100, false, 100, {0, 0}},
        },
        1e-6f);
}

TEST_F(BoxCircleTest, BoxOutlineRunsRoundTheWorldBox)
{
    const Box box(Vec2(2, 1), Vec2(0, 0));
    geom::SurfaceList outline;
    math::Mat3 frame;
    box.GetSurfaces(outline, frame);
    ASSERT_EQ(1u, outline.size());
    ASSERT_EQ(128u, outline[0].size());
    // Each side has 32 points, counter-clockwise from the lower left corner, so the steps are 2 /
    // 32 = 0.0625 along x and 1 / 32 = 0.03125 along y. The last point is one step short of the
    // first, which is not repeated. These fractions are exact in binary, so the points can be
    // compared for equality.
    const struct
    {
        size_t index;
        Vec2 point;
    } cases[] = {{0, {-1, -0.5f}},      {1, {-0.9375f, -0.5f}}, {32, {1, -0.5f}},
                 {33, {1, -0.46875f}},  {64, {1, 0.5f}},        {96, {-1, 0.5f}},
                 {127, {-1, -0.46875f}}};
    for (const auto& c : cases)
        EXPECT_EQ(c.point, outline[0][c.index]) << c.index;
    EXPECT_EQ(math::Mat3(), frame);

    // A list with contours already keeps only the first, and the outline is appended to it.
    geom::SurfaceList busy(3);
    // Contours 0 and 2 are both filled, so the check can tell the one that is kept from those
    // dropped: 1 old point plus 128 new ones makes 129.
    busy[0].push_back(Vec2(7, 7));
    busy[2].push_back(Vec2(8, 8));
    box.GetSurfaces(busy, frame);
    ASSERT_EQ(1u, busy.size());
    ASSERT_EQ(129u, busy[0].size());
    EXPECT_EQ(Vec2(7, 7), busy[0][0]);
    EXPECT_EQ(Vec2(-1, -0.5f), busy[0][1]);
}

TEST_F(BoxCircleTest, CircleOutlineStartsAtAngleZeroAndItsFrameCarriesThePose)
{
    Circle circle(2, Vec2(0, 0));
    circle.SetTransform(physics::PoseTransform(Vec2(3, 4), 0.5f), 0.5f);
    geom::SurfaceList outline;
    math::Mat3 frame;
    circle.GetSurfaces(outline, frame);
    ASSERT_EQ(1u, outline.size());
    ASSERT_EQ(128u, outline[0].size());
    // The points are in the circle's own frame, so they ignore the position (3, 4) and the angle;
    // 32 steps of 128 are a quarter turn. The caller has to apply the frame, with the rotation in
    // its upper left and the position in its last column.
    EXPECT_EQ(Vec2(2, 0), outline[0][0]);
    EXPECT_TRUE(Near(Vec2(0, 2), outline[0][32])) << Show(outline[0][32]);
    EXPECT_TRUE(Near(Vec2(-2, 0), outline[0][64])) << Show(outline[0][64]);
    EXPECT_FLOAT_EQ(std::cos(0.5f), frame(0, 0));
    EXPECT_FLOAT_EQ(-std::sin(0.5f), frame(0, 1));
    EXPECT_EQ(3, frame(0, 2));
    EXPECT_FLOAT_EQ(std::sin(0.5f), frame(1, 0));
    EXPECT_EQ(4, frame(1, 2));
}

TEST_F(BoxCircleTest, CirclePointQueriesAndBounds)
{
    const Circle circle(1, Vec2(2, 3));
    // A point exactly on the circle is outside, whereas the box counts its sides as inside.
    EXPECT_FALSE(circle.IsInside(Vec2(3, 3)));
    EXPECT_TRUE(circle.IsInside(Vec2(2.5f, 3)));
    EXPECT_FLOAT_EQ(1, circle.Distance(Vec2(4, 3)));
    EXPECT_FLOAT_EQ(-1, circle.Distance(Vec2(2, 3)));
    EXPECT_TRUE(Near(Vec2(0, 1), circle.Normal(Vec2(2, 7))));
    // At the centre the normal is the zero vector, so code that divides by its length or steps
    // along it has to expect that.
    EXPECT_EQ(Vec2(0, 0), circle.Normal(Vec2(2, 3)));
    EXPECT_TRUE(Near(Vec2(2, 4), circle.ClosestSurfacePoint(Vec2(2, 7))));
    // The centre has no nearest direction: the point at angle 0.
    EXPECT_EQ(Vec2(3, 3), circle.ClosestSurfacePoint(Vec2(2, 3)));
    const math::BoundingBox2 bounds = circle.GetBoundingBox();
    EXPECT_EQ(Vec2(1, 2), bounds.min);
    EXPECT_EQ(Vec2(3, 4), bounds.max);
    const math::OBB2D obb = circle.GetOBB();
    EXPECT_EQ(Vec2(2, 3), obb.center);
    EXPECT_EQ(Vec2(1, 1), obb.halfExtents);
    // The bounding circle is packed as centre x, centre y and radius.
    EXPECT_EQ(math::Vec3(2, 3, 1), circle.GetBoundingCircle());
    EXPECT_EQ(physics::kPi, circle.Area());
    EXPECT_EQ(0.5f, circle.InertiaSansMass());
    EXPECT_EQ(physics::AbstractGeom::TYPE_CIRCLE, circle.GetType());
}

TEST_F(BoxCircleTest, ACloneOfARotatedBoxEqualsIt)
{
    Box box(Vec2(3, 1), Vec2(0, 0));
    box.SetTransform(physics::PoseTransform(Vec2(2, -1), 0.75f), 0.75f);
    box.SetDensity(5);
    // The copied pose is compared for exact equality, since a clone that worked out its axes again
    // from the angle could differ in the last bits. The ID is the one thing that must differ.
    const util::SharedPtr<Box> copy = box.Clone();
    EXPECT_EQ(box.GetOBB().center, copy->GetOBB().center);
    EXPECT_EQ(box.GetOBB().axis1, copy->GetOBB().axis1);
    EXPECT_EQ(box.GetOBB().axis2, copy->GetOBB().axis2);
    EXPECT_EQ(box.GetOBB().halfExtents, copy->GetOBB().halfExtents);
    EXPECT_EQ(box.GetWorldTransform().cos, copy->GetWorldTransform().cos);
    EXPECT_EQ(box.GetWorldTransform().sin, copy->GetWorldTransform().sin);
    EXPECT_EQ(box.m_pos, copy->m_pos);
    EXPECT_EQ(5, copy->GetDensity());
    EXPECT_EQ(3, copy->Area());
    EXPECT_NE(box.GetGeomID(), copy->GetGeomID());
}

} // namespace
