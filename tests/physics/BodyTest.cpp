/*
 * Drives physics::Body through its shape-editing calls and compares the mass, centre, inertia,
 * pose and velocity it derives with values worked out by hand. A body owes those values to its
 * shapes, so the tests hand it boxes and circles, let it rebuild, and read the results from both
 * the body and the shapes, which point back at their owner. Shapes the body refuses are traced
 * through the count of logged warnings, refused operations through the text of the exception.
 * Fields such as m_angle and m_vel are written directly, and the change reaches the shapes once
 * UpdateTransform or Refresh is called.
 */
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Constants.h"
#include "physics/body/InfGeom.h"
#include "physics/body/WorldGeom.h"

#include <functional>

namespace
{

using math::Vec2;
using physics::Body;
using physics::BodyPtr;
using physics::Box;
using physics::Circle;
using physics::GeomPtr;
using physics::GeomSet;
using testsupport::Near;
using testsupport::Show;

// Expected as mass and inertia of bodies that cannot be moved; the matching inverse is then 0.
const float kInf = math::Infinity();

// Mass is area times density, so a 1 x 1 box of density 1 weighs 1. The density is set while no
// body holds the box yet, so nothing is rebuilt by it.
GeomPtr MakeBox(Vec2 size, Vec2 position, float density = 1)
{
    const GeomPtr box(new Box(size, position));
    box->SetDensity(density);
    return box;
}

// gtest constructs a new fixture object for each test, so what one test puts in the fixture's
// members does not reach the next.
class BodyTest : public testsupport::PhysicsTest
{
};

// Each row starts from a body built of one box at (2, 1) moving at (1, 0), then sets the
// row's shapes.
TEST_F(BodyTest, SetGeomsDerivesMassCentreAndInertiaFromTheAcceptedShapes)
{
    // The shapes come from a function, so each row makes its own when it runs. Mass and inverse
    // mass are listed separately because an infinite mass goes with an inverse of 0, and warnings
    // is the number of refused shapes.
    const struct
    {
        const char* name;
        std::function<GeomSet()> shapes;
        float mass, massInv, inertia, inertiaInv;
        Vec2 pos, vel;
        size_t geomCount;
        int warnings;
    } cases[] = {
        {"areas 1 and 3 at (0, 0) and (4, 0)",
         [] {
             // Masses 1 and 3 put the centre at (1 x 0 + 3 x 4) / 4 = 3, so the boxes lie 3 and 1
             // away from it. Those are the distances in the parallel-axis terms below.
             return Set({MakeBox({1, 1}, {0, 0}), MakeBox({3, 1}, {4, 0})});
         },
         4,
         0.25f,
         // Own inertias 1/6 and 3 x 10/12, plus the parallel-axis terms 1 x 3^2 and 3 x 1^2.
         1.0f / 6 + 9 + 2.5f + 3,
         1 / (1.0f / 6 + 9 + 2.5f + 3),
         {3, 0},
         {0, 0},
         2,
         0},
        {"empty set keeps the pose", [] { return GeomSet(); }, 1, 1, 1, 1, {2, 1}, {1, 0}, 0, 0},
        {"density 0",
         [] {
             // A set whose shapes are all refused is not the same as an empty set: mass and
             // inertia fall back to 1 in both, but here the pose and velocity go to zero instead
             // of staying at (2, 1) and (1, 0).
             return Set({MakeBox({1, 1}, {5, 5}, 0)});
         },
         1,
         1,
         1,
         1,
         {0, 0},
         {0, 0},
         0,
         1},
        {"density 0 and NaN",
         [] {
             return Set({MakeBox({1, 1}, {5, 5}, 0), MakeBox({1, 1}, {5, 5}, math::NaN())});
         },
         1,
         1,
         1,
         1,
         {0, 0},
         {0, 0},
         0,
         2},
        {"infinite density",
         [] {
             return Set({MakeBox({1, 1}, {5, 5}, kInf)});
         },
         1,
         1,
         1,
         1,
         {0, 0},
         {0, 0},
         0,
         1},
        {"shape at NaN",
         [] {
             return Set({MakeBox({1, 1}, {math::NaN(), 0})});
         },
         1,
         1,
         1,
         1,
         {0, 0},
         {0, 0},
         0,
         1},
        {"one good, one bad",
         [] {
             // The refused box must not pull the centre towards (5, 5). The accepted one has mass
             // 2 and inertia 2 x (4 + 1) / 12 = 5/6, whose inverse is 1.2.
             return Set({MakeBox({2, 1}, {1, 1}), MakeBox({1, 1}, {5, 5}, 0)});
         },
         2,
         0.5f,
         5.0f / 6,
         1.2f,
         {1, 1},
         {0, 0},
         1,
         1},
        {"static box",
         []
         {
             // The flag has to be set before the body takes the box, since the rebuild reads it. A
             // static shape counts as accepted, without a warning, yet the body sits at the origin
             // and not at (5, 5).
             const GeomPtr box = MakeBox({1, 1}, {5, 5});
             box->m_static = true;
             return Set({box});
         },
         kInf,
         0,
         kInf,
         0,
         {0, 0},
         {0, 0},
         1,
         0},
        {"unbounded shape",
         [] { return Set({GeomPtr(new physics::InfGeom())}); },
         kInf,
         0,
         kInf,
         0,
         {0, 0},
         {0, 0},
         1,
         0},
    };
    for (const auto& c : cases)
    {
        // The starting pose, velocity and angle are all non-zero, so a row expecting zeros shows
        // that they were reset and not merely never set.
        const BodyPtr body = MakeBody({MakeBox({1, 1}, {2, 1})});
        body->m_vel = Vec2(1, 0);
        body->m_angle = 0.25f;
        // The log still holds the warnings of earlier rows, so each row compares the count before
        // and after its own call.
        const int before = CountLogged("Bad geometry in Body::AddGeoms");
        body->SetGeoms(c.shapes());
        // EXPECT_FLOAT_EQ accepts two equal infinities, which the static and unbounded rows rely
        // on; a check on the difference would get NaN.
        EXPECT_FLOAT_EQ(c.mass, body->m_mass) << c.name;
        EXPECT_FLOAT_EQ(c.massInv, body->m_massInv) << c.name;
        EXPECT_FLOAT_EQ(c.inertia, body->m_inertia) << c.name;
        EXPECT_FLOAT_EQ(c.inertiaInv, body->m_inertiaInv) << c.name;
        EXPECT_TRUE(Near(c.pos, body->m_pos)) << c.name << ": " << Show(body->m_pos);
        EXPECT_TRUE(Near(c.vel, body->m_vel)) << c.name << ": " << Show(body->m_vel);
        EXPECT_EQ(c.geomCount, body->GetGeoms().size()) << c.name;
        EXPECT_EQ(c.warnings, CountLogged("Bad geometry in Body::AddGeoms") - before) << c.name;
        // Only the empty set leaves the angle alone.
        EXPECT_FLOAT_EQ(c.geomCount == 0 && c.warnings == 0 ? 0.25f : 0, body->m_angle) << c.name;
        // Membership is kept on both sides: whatever the set contains must name this body as its
        // owner.
        for (const GeomPtr& geom : body->GetGeoms())
            EXPECT_EQ(body.Get(), geom->GetBodyPtr()) << c.name;
    }
}

// Masses that cancel leave no inverse mass: the rebuild is refused as a whole.
TEST_F(BodyTest, AFailedRebuildLeavesTheBodyAsItWas)
{
    const GeomPtr old = MakeBox({1, 1}, {2, 1});
    const BodyPtr body = MakeBody({old});
    // The masses add up to 1 - 1 = 0, so the inverse is not finite and the check named in the
    // exception text fails.
    const GeomPtr heavy = MakeBox({1, 1}, {0, 0}, 1);
    const GeomPtr negative = MakeBox({1, 1}, {4, 0}, -1);
    const std::string text = testsupport::ThrownText<BadCoderException>(
        [&] {
            body->SetGeoms(Set({heavy, negative}));
        });
    EXPECT_NE(std::string::npos, text.find("IsFinite(m_massInv)")) << text;
    // The old set, the owner pointers on both sides, the mass and the pose must all survive. A
    // rebuild that changed any of them before its check would show here.
    ASSERT_EQ(1u, body->GetGeoms().size());
    EXPECT_EQ(old, *body->GetGeoms().begin());
    EXPECT_EQ(body.Get(), old->GetBodyPtr());
    EXPECT_EQ(nullptr, heavy->GetBodyPtr());
    EXPECT_EQ(nullptr, negative->GetBodyPtr());
    EXPECT_FLOAT_EQ(1, body->m_mass);
    EXPECT_EQ(Vec2(2, 1), body->m_pos);
    EXPECT_FALSE(body->IsBad());
}

TEST_F(BodyTest, ShapesKeepTheirWorldPoseAndFollowTheBodyFrame)
{
    const GeomPtr box = MakeBox({2, 1}, {0, 0});
    box->SetTransform(physics::PoseTransform(Vec2(1, 2), 0.5f), 0.5f);
    const GeomPtr circle(new Circle(1, Vec2(3, 2)));
    // The box has area 2 and density 1, the circle area pi, so a density of 2 / pi gives the
    // circle mass 2 as well.
    circle->SetDensity(box->Area() / circle->Area());
    const BodyPtr body = MakeBody({box, circle});
    // Equal masses: the centre lies half way, the frame has angle 0 and the poses stay.
    EXPECT_TRUE(Near(Vec2(2, 2), body->m_pos)) << Show(body->m_pos);
    EXPECT_EQ(0, body->m_angle);
    EXPECT_TRUE(Near(Vec2(1, 2), box->m_pos));
    EXPECT_NEAR(0.5f, box->GetAngle(), 1e-6f);
    // A quarter turn about the centre carries (1, 2) to (2, 1) and (3, 2) to (2, 3).
    body->m_angle = physics::kPi / 2;
    // Writing m_angle alone moves nothing; this call carries the new pose to the shapes. Their own
    // 0.5 adds to the body's turn, giving about 2.07.
    body->UpdateTransform();
    EXPECT_TRUE(Near(Vec2(2, 1), box->m_pos)) << Show(box->m_pos);
    EXPECT_TRUE(Near(Vec2(2, 3), circle->m_pos)) << Show(circle->m_pos);
    EXPECT_NEAR(0.5f + physics::kPi / 2, box->GetAngle(), 1e-6f);
    EXPECT_NEAR(0.5f + physics::kPi / 2, box->m_angle, 1e-6f);
}

TEST_F(BodyTest, RefreshGivesShapesTheRigidMotionAndARebuildSumsTheirMomentum)
{
    const GeomPtr left = MakeBox({1, 1}, {0, 0});
    const GeomPtr right = MakeBox({1, 1}, {2, 0});
    const BodyPtr body = MakeBody({left, right});
    // The centre is at (1, 0), one unit from each box, so the spin of 3 changes the vertical
    // speeds by 3 down on the left and 3 up on the right.
    body->m_vel = Vec2(1, 2);
    body->m_angVel = 3;
    body->Refresh();
    // v + w x r with r = (-1, 0) and (1, 0).
    EXPECT_TRUE(Near(Vec2(1, -1), left->m_vel)) << Show(left->m_vel);
    EXPECT_TRUE(Near(Vec2(1, 5), right->m_vel)) << Show(right->m_vel);
    EXPECT_EQ(3, left->m_angVel);
    // By hand: each unit box has mass 1 and own inertia (1 + 1) / 12 = 1/6; the body's
    // inertia is 2 x (1/6 + 1 x 1^2) = 7/3. Only the shapes' own spin, 2 x 1/6 x 3 = 1,
    // carries over: w = 1 / (7/3) = 3/7. The linear momentum is kept.
    body->UpdateGeoms();
    // Before the rebuild the body's angular momentum was 7/3 x 3 = 7. Of that, 6 came from the
    // boxes circling the centre and is not carried over; the remaining 1 is their own spin.
    EXPECT_FLOAT_EQ(7.0f / 3, body->m_inertia);
    EXPECT_FLOAT_EQ(3.0f / 7, body->m_angVel);
    EXPECT_TRUE(Near(Vec2(1, 2), body->m_vel)) << Show(body->m_vel);
    EXPECT_FLOAT_EQ(3.0f / 7, right->m_angVel);
}

TEST_F(BodyTest, AShapeTakenByAnotherBodyLeavesItsFormerBodyRebuilt)
{
    const GeomPtr taken = MakeBox({1, 1}, {0, 0});
    const GeomPtr kept = MakeBox({1, 1}, {4, 0});
    const BodyPtr first = MakeBody({taken, kept});
    EXPECT_TRUE(Near(Vec2(2, 0), first->m_pos));
    const BodyPtr second = MakeBody();
    // A shape has one owner at a time. No call is made on the first body, yet it must drop the
    // shape and move its centre from (2, 0) to the remaining box at (4, 0).
    second->AddGeom(taken);
    EXPECT_EQ(second.Get(), taken->GetBodyPtr());
    EXPECT_EQ(1u, first->GetGeoms().size());
    EXPECT_FLOAT_EQ(1, first->m_mass);
    EXPECT_TRUE(Near(Vec2(4, 0), first->m_pos)) << Show(first->m_pos);
    EXPECT_TRUE(Near(Vec2(0, 0), second->m_pos)) << Show(second->m_pos);
}

TEST_F(BodyTest, EditingOperationsBuildTheSetTheyName)
{
    const GeomPtr a = MakeBox({1, 1}, {0, 0});
    const GeomPtr b = MakeBox({1, 1}, {1, 0});
    const GeomPtr c = MakeBox({1, 1}, {2, 0});
    const BodyPtr body = MakeBody();
    // SetGeom replaces the whole set, while AddGeoms joins new shapes to the present ones, which
    // gives three.
    body->SetGeom(a);
    body->AddGeoms(Set({b, c}));
    EXPECT_EQ(3u, body->GetGeoms().size());
    body->RemoveGeom(b);
    EXPECT_EQ(2u, body->GetGeoms().size());
    EXPECT_EQ(nullptr, b->GetBodyPtr());
    EXPECT_TRUE(Near(Vec2(1, 0), body->m_pos));
    // A shape that is not a member changes nothing.
    body->RemoveGeom(b);
    EXPECT_EQ(2u, body->GetGeoms().size());
    // Density changes rebuild the body unless the shape says otherwise.
    a->SetDensity(3);
    // The remaining boxes weigh 3 and 1. With updating switched off for the shape, the next
    // density change leaves the mass at 4 although the densities now add up to 2.
    EXPECT_FLOAT_EQ(4, body->m_mass);
    a->SetUpdateBody(false);
    a->SetDensity(1);
    EXPECT_FLOAT_EQ(4, body->m_mass);
}

TEST_F(BodyTest, TheWorldGeometryNeverLeavesTheWorldBody)
{
    // The world shape is the one with ID 0, and removal checks for that ID. The refused call must
    // leave the set at its single member.
    const BodyPtr world = m_sim.GetWorldBody();
    const GeomPtr worldGeom = m_sim.GetWorldGeom();
    const std::string text =
        testsupport::ThrownText<BadCoderException>([&] { world->RemoveGeom(worldGeom); });
    EXPECT_NE(std::string::npos, text.find("geom->GetGeomID() != 0")) << text;
    EXPECT_EQ(1u, world->GetGeoms().size());
    // Any other shape glued to the world comes off again.
    const GeomPtr glued = MakeBox({1, 1}, {3, 3});
    world->AddGeom(glued);
    EXPECT_EQ(2u, world->GetGeoms().size());
    world->RemoveGeom(glued);
    EXPECT_EQ(1u, world->GetGeoms().size());
    // Adding and removing a finite box rebuilds the world body twice, and it must still be
    // immovable afterwards.
    EXPECT_EQ(kInf, world->m_mass);
    EXPECT_EQ(0, world->m_massInv);
}

TEST_F(BodyTest, UpdateTransformKeepsTheAngleInTheHalfOpenTurn)
{
    // The range is open at -pi and closed at pi, so -pi becomes pi while pi stays. An angle of 4
    // turns into about -2.28 and -7 into about -0.72; angles that are not finite become 0.
    const struct
    {
        float angle, expected;
    } cases[] = {
        {3 * physics::kPi / 2, -physics::kPi / 2},
        {-physics::kPi, physics::kPi},
        {physics::kPi, physics::kPi},
        {4, 4 - physics::kTwoPi},
        {-7, -7 + physics::kTwoPi},
        {math::NaN(), 0},
        {kInf, 0},
    };
    for (const auto& c : cases)
    {
        // A plain AbstractBody has no shapes to rebuild from, so only the angle and the two
        // transforms are at work.
        physics::AbstractBody body;
        body.m_pos = Vec2(1, 2);
        body.m_angle = c.angle;
        body.UpdateTransform();
        EXPECT_FLOAT_EQ(c.expected, body.m_angle) << c.angle;
        EXPECT_NEAR(std::cos(c.expected), body.m_transform.cos, 1e-6f) << c.angle;
        EXPECT_EQ(1, body.m_transform.tx) << c.angle;
        // The inverse takes the position back to the origin.
        const physics::Transform identity = body.m_inverseTransform * body.m_transform;
        EXPECT_NEAR(0, identity.tx, 1e-6f) << c.angle;
        EXPECT_NEAR(0, identity.ty, 1e-6f) << c.angle;
    }
}

TEST_F(BodyTest, BadStateAndCopies)
{
    // A new AbstractBody has infinite mass and zero inverses and is not bad, unlike a Body without
    // shapes, checked at the end. One NaN component of the velocity is enough to make it bad.
    physics::AbstractBody fresh;
    EXPECT_FALSE(fresh.IsBad());
    EXPECT_EQ(kInf, fresh.m_mass);
    EXPECT_EQ(0, fresh.m_inertiaInv);
    fresh.m_vel.y = math::NaN();
    EXPECT_TRUE(fresh.IsBad());

    const GeomPtr box = MakeBox({1, 1}, {0, 0});
    const BodyPtr body = MakeBody({box});
    EXPECT_FALSE(body->IsBad());
    // Both flags are set by hand, so the single ClearBad call on the body must reach its shapes
    // too.
    body->m_bad = true;
    box->m_bad = true;
    body->ClearBad();
    EXPECT_FALSE(body->IsBad());
    EXPECT_FALSE(box->IsBad());

    body->m_vel = Vec2(3, 4);
    // The null entry only makes the list non-empty, so that the copy's empty list proves it was
    // not taken over.
    body->m_solverConstraints.push_back(nullptr);
    // A copy gets the next body ID and the velocity, but neither the constraints nor the shapes,
    // since a shape cannot belong to two bodies. The ID check needs that no other body is made in
    // between.
    const BodyPtr copy(new Body(*body));
    EXPECT_EQ(body->GetBodyID() + 1, copy->GetBodyID());
    EXPECT_EQ(Vec2(3, 4), copy->m_vel);
    EXPECT_TRUE(copy->m_solverConstraints.empty());
    EXPECT_TRUE(copy->GetGeoms().empty());
    // Without shapes a body is bad.
    EXPECT_TRUE(copy->IsBad());
}

TEST_F(BodyTest, InertiaMatchesTheClosedForms)
{
    // Boxes use mass x (w^2 + h^2) / 12 and discs mass x r^2 / 2. The discs are left at the
    // density they are built with, hence the factor 2 in their masses.
    const struct
    {
        const char* name;
        GeomPtr geom;
        float mass, inertia;
    } cases[] = {
        {"box 2 x 1", MakeBox({2, 1}, {3, 4}, 2), 4, (4 + 1) / 12.0f * 4},
        {"box 0.5 x 3", MakeBox({0.5f, 3}, {0, 0}, 1), 1.5f, (0.25f + 9) / 12 * 1.5f},
        {"disc 1", GeomPtr(new Circle(1, Vec2(1, 1))), physics::kPi * 2, 0.5f * physics::kPi * 2},
        {"disc 0.25", GeomPtr(new Circle(0.25f, Vec2(0, 0))), 0.0625f * physics::kPi * 2,
         0.0625f / 2 * 0.0625f * physics::kPi * 2},
    };
    for (const auto& c : cases)
    {
        // With one shape the centre of mass is the shape's own, the parallel-axis term vanishes,
        // and body and shape must agree on mass, inertia and position.
        const BodyPtr body = MakeBody({c.geom});
        EXPECT_FLOAT_EQ(c.mass, body->m_mass) << c.name;
        EXPECT_FLOAT_EQ(c.inertia, body->m_inertia) << c.name;
        EXPECT_FLOAT_EQ(c.mass, c.geom->m_mass) << c.name;
        EXPECT_FLOAT_EQ(c.inertia, c.geom->m_inertia) << c.name;
        EXPECT_EQ(c.geom->m_pos, body->m_pos) << c.name;
    }
}

} // namespace
