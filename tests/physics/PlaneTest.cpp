/*
 * Checks the plane shape and the two unbounded shapes against hand-worked numbers. A plane is held
 * as an equation (a, b, c) with a unit normal (a, b), so a * x + b * y + c is the signed distance
 * of a point, negative inside. The tests start from how a given equation is normalised and then
 * build on that distance for point queries, rays and attraction. Moving the plane must rebuild the
 * equation, and the closing test covers shapes that take part in no collisions and report nothing
 * at any point.
 */
#include "physics/body/Plane.h"
#include "PhysicsFixture.h"
#include "physics/body/Constants.h"
#include "physics/body/InfGeom.h"
#include "physics/body/WorldGeom.h"

#include <cmath>

namespace
{

using math::Vec2;
using math::Vec3;
using physics::Geom;
using physics::Plane;
using testsupport::Near;
using testsupport::Show;

const float kInf = math::Infinity();

// For finite values. The difference of two equal infinities is NaN, which fails each comparison
// here, so infinite results are compared with EXPECT_EQ instead.
bool Near3(const Vec3& a, const Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
           std::fabs(a.z - b.z) < 1e-6f;
}

std::string Show3(const Vec3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

class PlaneTest : public testsupport::PhysicsTest
{
};

TEST_F(PlaneTest, AnEquationKeepsItsLineWhateverTheLengthOfItsNormal)
{
    // The equation is divided by the length of its normal: (-3, 4, 10) has length 5 and becomes
    // (-0.6, 0.8, 2). The angle is the direction of the normal, and the position is the point of
    // the line nearest the origin, -c times the normal: -2 * (-0.6, 0.8) = (1.2, -1.6). A zero
    // normal cannot be normalised, so (0, 0, 5) falls back to (1, 0, 0) and its offset is dropped.
    const struct
    {
        Vec3 given, equation;
        float angle;
        Vec2 position;
    } cases[] = {
        {{0, 1, 0}, {0, 1, 0}, physics::kPi / 2, {0, 0}},
        {{0, 0, 5}, {1, 0, 0}, 0, {0, 0}},
        {{0, 2, 4}, {0, 1, 2}, physics::kPi / 2, {0, -2}},
        {{1, 0, -3}, {1, 0, -3}, 0, {3, 0}},
        {{-3, 4, 10}, {-0.6f, 0.8f, 2}, std::atan2(0.8f, -0.6f), {1.2f, -1.6f}},
    };
    for (const auto& c : cases)
    {
        const Plane plane(c.given);
        const std::string row = Show3(c.given);
        EXPECT_TRUE(Near3(c.equation, plane.GetEquation()))
            << row << ": " << Show3(plane.GetEquation());
        EXPECT_NEAR(c.angle, plane.m_angle, 1e-6f) << row;
        EXPECT_TRUE(Near(c.position, plane.m_pos)) << row << ": " << Show(plane.m_pos);
        // The line is where the distance vanishes.
        EXPECT_NEAR(0, plane.Distance(plane.m_pos), 1e-6f) << row;
    }
    // The fallback plane must have an exact identity transform, hence no tolerance.
    const Plane flat(Vec3(0, 0, 5));
    EXPECT_EQ(1, flat.GetWorldTransform().cos);
    EXPECT_EQ(0, flat.GetWorldTransform().sin);
    EXPECT_EQ(0, flat.GetWorldTransform().tx);
    EXPECT_EQ(0, flat.GetWorldTransform().ty);
}

TEST_F(PlaneTest, PointQueriesMeasureFromTheLine)
{
    const Plane plane(Vec3(0, 1, 0));
    // For the line y = 0 the distance is simply y, and the closest point is the point moved back
    // along the normal by that distance. Inside means strictly below: a point on the line, at
    // distance 0, is outside.
    const struct
    {
        Vec2 point;
        float distance;
        bool inside;
        Vec2 closest;
    } cases[] = {
        {{3, 2}, 2, false, {3, 0}},
        {{3, -1}, -1, true, {3, 0}},
        {{0, 0}, 0, false, {0, 0}},
        {{-7, 0.5f}, 0.5f, false, {-7, 0}},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.distance, plane.Distance(c.point), 1e-6f) << Show(c.point);
        EXPECT_EQ(c.inside, plane.IsInside(c.point)) << Show(c.point);
        EXPECT_TRUE(Near(c.closest, plane.ClosestSurfacePoint(c.point)))
            << Show(c.point) << ": " << Show(plane.ClosestSurfacePoint(c.point));
        EXPECT_TRUE(Near(Vec2(0, 1), plane.Normal(c.point)));
    }
    EXPECT_EQ(Vec2(-kInf, -kInf), plane.GetBoundingBox().min);
    EXPECT_EQ(Vec2(kInf, kInf), plane.GetBoundingBox().max);
    EXPECT_EQ(Vec2(kInf, kInf), plane.GetOBB().halfExtents);
    EXPECT_EQ(Vec3(0, 0, kInf), plane.GetBoundingCircle());
    EXPECT_EQ(kInf, plane.Area());
    EXPECT_EQ(kInf, plane.InertiaSansMass());
    // A plane has no finite outline, so the call must leave both the list and the frame passed in
    // as they were.
    geom::SurfaceList outline;
    math::Mat3 frame(2, 0, 0, 0, 2, 0, 0, 0, 2);
    plane.GetSurfaces(outline, frame);
    EXPECT_TRUE(outline.empty());
    EXPECT_EQ(2, frame(0, 0));
}

TEST_F(PlaneTest, RaysHitFromEitherSideWithThePlanesNormal)
{
    // The normal is not turned towards the ray's origin: a ray from below still gets (0, 1). The
    // limit t is inclusive, so a hit at 5 counts with t = 5 and fails with t = 4.
    testsupport::ExpectRays(Plane(Vec3(0, 1, 0)),
                            {
                                {"from above", {0, 5}, {0, -1}, 100, true, 5, {0, 1}},
                                {"from below", {0, -5}, {0, 1}, 100, true, 5, {0, 1}},
                                {"parallel", {0, 5}, {1, 0}, 100, false, 100, {0, 0}},
                                {"a hit at exactly t", {0, 5}, {0, -1}, 5, true, 5, {0, 1}},
                                {"too far", {0, 5}, {0, -1}, 4, false, 4, {0, 0}},
                                {"away from the line", {0, 5}, {0, 1}, 100, false, 100, {0, 0}},
                                {"on the line", {0, 0}, {1, 1}, 100, true, 0, {0, 1}},
                            },
                            1e-5f);
}

TEST_F(PlaneTest, AttractionIsMeasuredFromTheLine)
{
    // With strength 2, distance d and mass 3, the quadratic law gives force -2 / d^2 along the
    // normal and potential -6 / d; the linear law gives -2 / d and 6 * log(d). At d = 4 the
    // quadratic force is -0.125 and the potential -1.5. At d = -2 the linear force changes sign to
    // +1, while the square keeps the quadratic one at -0.5.
    const struct
    {
        Geom::AttractType type;
        Vec2 point;
        Vec2 force;
        float potential;
    } cases[] = {
        {Geom::ATTRACT_QUADRATIC, {0, 4}, {0, -0.125f}, -1.5f},
        {Geom::ATTRACT_LINEAR, {0, 4}, {0, -0.5f}, 6 * std::log(4.0f)},
        {Geom::ATTRACT_QUADRATIC, {5, 2}, {0, -0.5f}, -3},
        // Inside the linear law pushes out, the quadratic pulls in; the logarithm has no
        // value there.
        {Geom::ATTRACT_LINEAR, {0, -2}, {0, 1}, 0},
        {Geom::ATTRACT_QUADRATIC, {0, -2}, {0, -0.5f}, 3},
        // On the line both laws divide by 0.
        {Geom::ATTRACT_QUADRATIC, {0, 0}, {0, 0}, 0},
        {Geom::ATTRACT_LINEAR, {0, 0}, {0, 0}, 0},
    };
    for (const auto& c : cases)
    {
        Plane plane(Vec3(0, 1, 0));
        plane.SetAttraction(2);
        plane.SetAttractType(c.type);
        const std::string row = Show(c.point) + (c.type == Geom::ATTRACT_LINEAR ? " linear" : "");
        EXPECT_TRUE(Near(c.force, plane.AttractionForce(c.point)))
            << row << ": " << Show(plane.AttractionForce(c.point));
        EXPECT_NEAR(c.potential, plane.AttractionPotential(c.point, 3), 1e-5f) << row;
    }
}

TEST_F(PlaneTest, MovingAPlaneRenewsItsEquation)
{
    Plane plane(Vec3(0, 1, 0));
    // Angle 0 turns the normal to (1, 0), and passing through (2, 3) makes the offset -2. The
    // distance of (1, 10) is then 1 - 2 = -1.
    plane.SetTransform(physics::PoseTransform(Vec2(2, 3), 0), 0);
    EXPECT_TRUE(Near3(Vec3(1, 0, -2), plane.GetEquation())) << Show3(plane.GetEquation());
    EXPECT_NEAR(-1, plane.Distance(Vec2(1, 10)), 1e-6f);
}

TEST_F(PlaneTest, TheWorldGeometryAnswersEveryQueryEmpty)
{
    const util::SharedPtr<physics::WorldGeom>& world = m_sim.GetWorldGeom();
    EXPECT_EQ(physics::AbstractGeom::TYPE_NO_COLLIDE, world->GetType());
    EXPECT_EQ(-kInf, world->GetZDepth());
    EXPECT_EQ(1, world->GetRefractiveIndex());
    EXPECT_EQ(0u, world->GetCollideSet());
    EXPECT_FALSE(world->GetCollideWater());
    for (const Vec2& p : {Vec2(0, 0), Vec2(3, -4), Vec2(1e30f, 0)})
    {
        EXPECT_FALSE(world->IsInside(p)) << Show(p);
        EXPECT_EQ(kInf, world->Distance(p)) << Show(p);
        EXPECT_EQ(Vec2(0, 0), world->Normal(p)) << Show(p);
        EXPECT_EQ(p, world->ClosestSurfacePoint(p)) << Show(p);
        // A miss must leave t and the normal alone, so both start with values that a stray write
        // would change.
        float t = 100;
        Vec2 normal(7, 7);
        EXPECT_FALSE(world->Raycast(p, Vec2(1, 0), t, normal)) << Show(p);
        EXPECT_EQ(100, t);
        EXPECT_EQ(kInf, world->IntersectSegment(p, Vec2(5, 5)));
        math::BoundingBox2 single(p, p);
        EXPECT_FALSE(world->GetBoundingBox().Intersects(single)) << Show(p);
    }
    EXPECT_EQ(kInf, world->Area());
    EXPECT_EQ(kInf, world->InertiaSansMass());
    // Negative infinite extents stand for an empty box, the opposite of the plane's positive ones,
    // which cover everything.
    EXPECT_EQ(Vec2(-kInf, -kInf), world->GetOBB().halfExtents);
    EXPECT_EQ(Vec3(0, 0, -kInf), world->GetBoundingCircle());
    // The list starts with one outline of one point, which shows that the call neither adds to it
    // nor clears it.
    geom::SurfaceList outline(1);
    outline[0].push_back(Vec2(1, 1));
    world->GetWorldSurfaces(outline);
    ASSERT_EQ(1u, outline.size());
    EXPECT_EQ(1u, outline[0].size());

    // A plain unbounded shape has the same answers and defaults.
    const physics::InfGeom anchor;
    EXPECT_EQ(physics::AbstractGeom::TYPE_NO_COLLIDE, anchor.GetType());
    EXPECT_EQ(0u, anchor.GetCollideSet());
    EXPECT_FALSE(anchor.IsInside(Vec2(0, 0)));
}

} // namespace
