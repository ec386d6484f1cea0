/*
 * Exercises boxes and circles through their common shape interface, from construction and
 * numbering to pose, collision filters, attraction, segment hits, property copying and outlines.
 * Shapes read the world's defaults while they are constructed, so a test that changes a default
 * does it before creating the shape and resets it afterwards. Many cases use a shape with no body;
 * those about reaction forces or mass rebuilding put it in one first, because the effect is
 * visible only there. The attraction tests build on each other: fixed figures pin the two laws, a
 * numerical gradient ties force to potential, and the last one follows the force into the bodies.
 */
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Constants.h"
#include "physics/body/WorldGeom.h"

namespace
{

using math::Vec2;
using physics::Box;
using physics::Circle;
using physics::Geom;
using physics::GeomPtr;
using testsupport::Near;
using testsupport::Show;

class GeomTest : public testsupport::PhysicsTest
{
};

// Numbers are handed out at construction, so the order of the three creations matters. Bodies and
// shapes count separately: the plain body between the two shapes uses up a body number but no
// shape number.
TEST_F(GeomTest, ShapesTakeTheNextNumbersAndTheWorldHasNumberZero)
{
    EXPECT_EQ(0, m_sim.GetWorldBody()->GetBodyID());
    EXPECT_EQ(0, m_sim.GetWorldGeom()->GetGeomID());
    const GeomPtr first(new Box(Vec2(1, 1), Vec2(0, 0)));
    const physics::BodyPtr body = MakeBody();
    const GeomPtr second(new Circle(1, Vec2(0, 0)));
    // Every shape is also a body: it takes a number of each kind.
    EXPECT_EQ(first->GetGeomID() + 1, second->GetGeomID());
    EXPECT_EQ(first->GetBodyID() + 1, body->GetBodyID());
    EXPECT_EQ(body->GetBodyID() + 1, second->GetBodyID());
    EXPECT_GT(first->GetGeomID(), 0);
}

TEST_F(GeomTest, ANewShapeTakesTheWorldsDefaults)
{
    m_sim.m_defaultBodyFriction = 0.25f;
    m_sim.m_defaultBodyDensity = 3.0f;
    const GeomPtr box(new Box(Vec2(1, 1), Vec2(0, 0)));
    // The defaults go back before the box is read, so 0.25 and 3 can only come from what the box
    // kept at construction. The later box shows the reset values, 0.5 and 2.
    m_sim.m_defaultBodyFriction->ResetToDefault();
    m_sim.m_defaultBodyDensity->ResetToDefault();
    EXPECT_EQ(0.25f, box->GetFriction());
    EXPECT_EQ(0.5f, box->GetRestitution());
    EXPECT_EQ(3.0f, box->GetDensity());
    EXPECT_EQ(1, box->GetAirFrictionMultiplier());
    EXPECT_EQ(1.5f, box->GetRefractiveIndex());
    EXPECT_EQ(1u, box->GetCollideSet());
    EXPECT_TRUE(box->GetCollideWater());
    EXPECT_FALSE(box->GetHeteroCollide());
    EXPECT_EQ(Geom::ATTRACT_QUADRATIC, box->GetAttractType());
    EXPECT_EQ(0, box->GetAttraction());
    EXPECT_TRUE(box->GetUpdateBody());
    EXPECT_EQ(nullptr, box->GetBodyPtr());
    EXPECT_EQ(physics::AbstractGeom::TYPE_BOX, box->GetType());
    const GeomPtr later(new Box(Vec2(1, 1), Vec2(0, 0)));
    EXPECT_EQ(0.5f, later->GetFriction());
    EXPECT_EQ(2.0f, later->GetDensity());
}

TEST_F(GeomTest, TheCollideSetKeepsSevenLayers)
{
    const struct
    {
        unsigned value, stored;
    } cases[] = {{0xff, 0x7f}, {0x80, 0}, {0x15, 0x15}, {0xffffffff, 0x7f}};
    const GeomPtr box(new Box(Vec2(1, 1), Vec2(0, 0)));
    for (const auto& c : cases)
    {
        // Only bits 0 to 6 survive: 0xff becomes 0x7f, and 0x80, which has bit 7 alone, becomes
        // the empty set.
        box->SetCollideSet(c.value);
        EXPECT_EQ(c.stored, box->GetCollideSet()) << c.value;
    }
}

TEST_F(GeomTest, SetTransformRecomputesThePoseOnlyWhenItChanged)
{
    const GeomPtr circle(new Circle(1, Vec2(1, 2)));
    const physics::Transform same = circle->GetWorldTransform();
    // A stale pose transform shows whether it was recomputed.
    circle->m_transform = physics::Transform(0, 0, 9, 9);
    // An equal transform returns without touching the pose, so the planted 9 must still be there.
    circle->SetTransform(same, 0);
    EXPECT_EQ(9, circle->m_transform.tx);
    circle->SetTransform(physics::PoseTransform(Vec2(1, 2), 4), 4);
    // The stored angle is wrapped by whole turns: 4 is more than pi, so it becomes 4 - 2 pi, about
    // -2.28. The inverse frame keeps the cosine and negates the sine.
    EXPECT_FLOAT_EQ(4 - physics::kTwoPi, circle->m_angle);
    EXPECT_EQ(1, circle->m_transform.tx);
    EXPECT_FLOAT_EQ(std::cos(4.0f), circle->GetWorldTransformInv().cos);
    EXPECT_FLOAT_EQ(-std::sin(4.0f), circle->GetWorldTransformInv().sin);

    // Changing the angle must keep the position, and changing the position must keep the angle.
    circle->SetAngle(1);
    EXPECT_EQ(Vec2(1, 2), circle->m_pos);
    EXPECT_FLOAT_EQ(1, circle->GetAngle());
    circle->SetPos(Vec2(-3, 5));
    EXPECT_EQ(Vec2(-3, 5), circle->m_pos);
    EXPECT_FLOAT_EQ(1, circle->GetAngle());
    EXPECT_FLOAT_EQ(1, circle->m_angle);
}

TEST_F(GeomTest, NoCollideIsCountedPerPair)
{
    const GeomPtr a(new Box(Vec2(1, 1), Vec2(0, 0)));
    const GeomPtr b(new Box(Vec2(1, 1), Vec2(0, 0)));
    EXPECT_FALSE(a->IsNoCollide(b.Get()));
    a->AddNoCollide(b.Get());
    a->AddNoCollide(b.Get());
    // Two additions need two removals, so after the first one the pair is still excluded.
    a->RemoveNoCollide(b.Get());
    EXPECT_TRUE(a->IsNoCollide(b.Get()));
    a->RemoveNoCollide(b.Get());
    EXPECT_FALSE(a->IsNoCollide(b.Get()));
    // A third removal has no count left to take and throws; the message quotes the failed
    // condition.
    const std::string text =
        testsupport::ThrownText<BadCoderException>([&] { a->RemoveNoCollide(b.Get()); });
    EXPECT_NE(std::string::npos, text.find("m_noCollide[geom] > 0")) << text;
    // The failed removal leaves no counter behind.
    EXPECT_FALSE(a->IsNoCollide(b.Get()));
    // The exclusion is one-sided: it was entered on a only, so b never knew of it.
    EXPECT_FALSE(b->IsNoCollide(a.Get()));
}

// A shape of strength 2 and mass 3 at the origin.
GeomPtr Attractor(Geom::AttractType type)
{
    const GeomPtr circle(new Circle(1, Vec2(0, 0)));
    circle->SetAttraction(2);
    circle->SetAttractType(type);
    // The mass is written directly rather than worked out from density and area, so strength times
    // mass is exactly 6 in the expected figures.
    circle->m_mass = 3;
    return circle;
}

// With d the distance, the linear law pulls with 6 / d and has the potential 6 ln d; the quadratic
// one pulls with 6 / d^2 and has -6 / d. At d = 2 that gives forces 3 and 1.5, and a quadratic
// potential of -3. In the last row the point is so near that the force is cut to 0, while the
// potential still follows its formula.
TEST_F(GeomTest, AttractionFallsOffLinearlyOrQuadratically)
{
    const struct
    {
        Geom::AttractType type;
        Vec2 point;
        Vec2 force;
        float potential;
    } cases[] = {
        {Geom::ATTRACT_LINEAR, {2, 0}, {-3, 0}, 6 * std::log(2.0f)},
        {Geom::ATTRACT_QUADRATIC, {2, 0}, {-1.5f, 0}, -3},
        {Geom::ATTRACT_LINEAR, {4, 0}, {-1.5f, 0}, 6 * std::log(4.0f)},
        {Geom::ATTRACT_QUADRATIC, {4, 0}, {-0.375f, 0}, -1.5f},
        {Geom::ATTRACT_QUADRATIC, {0, -3}, {0, 6.0f / 9}, -2},
        // At the shape's own position both laws would divide 0 by 0.
        {Geom::ATTRACT_LINEAR, {0, 0}, {0, 0}, 0},
        {Geom::ATTRACT_QUADRATIC, {0, 0}, {0, 0}, 0},
        {Geom::ATTRACT_QUADRATIC, {1e-8f, 0}, {0, 0}, -6e8f},
    };
    for (const auto& c : cases)
    {
        const GeomPtr shape = Attractor(c.type);
        const std::string row = Show(c.point) + (c.type == Geom::ATTRACT_LINEAR ? " linear" : "");
        EXPECT_TRUE(Near(c.force, shape->AttractionForce(c.point)))
            << row << ": " << Show(shape->AttractionForce(c.point));
        EXPECT_FLOAT_EQ(c.potential, shape->AttractionPotential(c.point, 1)) << row;
    }
}

TEST_F(GeomTest, TheForceIsMinusTheGradientOfThePotential)
{
    const Vec2 points[] = {{2, 0}, {1, 1}, {-0.5f, 3}, {4, -4}};
    for (Geom::AttractType type : {Geom::ATTRACT_LINEAR, Geom::ATTRACT_QUADRATIC})
        for (const Vec2& p : points)
        {
            const GeomPtr shape = Attractor(type);
            const float h = 1e-2f;
            // Central difference over 2h, subtracted in double so that the small difference is not
            // rounded again. For the quadratic law at (2, 0): (-6 / 2.01 + 6 / 1.99) / 0.02 =
            // 1.50004, against a force of -1.5.
            const double dx = (double(shape->AttractionPotential(p + Vec2(h, 0), 1)) -
                               shape->AttractionPotential(p - Vec2(h, 0), 1)) /
                              (2 * h);
            const double dy = (double(shape->AttractionPotential(p + Vec2(0, h), 1)) -
                               shape->AttractionPotential(p - Vec2(0, h), 1)) /
                              (2 * h);
            const Vec2 force = shape->AttractionForce(p);
            EXPECT_NEAR(-dx, force.x, 2e-3) << Show(p) << " type " << type;
            EXPECT_NEAR(-dy, force.y, 2e-3) << Show(p) << " type " << type;
        }
}

TEST_F(GeomTest, StaticAndUnplacedShapesAttractWithTheirStrengthAlone)
{
    const GeomPtr shape = Attractor(Geom::ATTRACT_QUADRATIC);
    shape->m_static = true;
    // The mass of 3 no longer counts: the potential is -2 / 2 = -1 instead of -3, and the force 2
    // / 4 = 0.5 instead of 1.5.
    EXPECT_FLOAT_EQ(-1, shape->AttractionPotential(Vec2(2, 0), 1));
    EXPECT_TRUE(Near(Vec2(-0.5f, 0), shape->AttractionForce(Vec2(2, 0))));
    EXPECT_EQ(0, shape->AttractionPotential(Vec2(2, 0), math::Infinity()));
}

TEST_F(GeomTest, ApplyAttractionPullsTheOtherBodyAndPushesItsOwn)
{
    const GeomPtr shape(new Circle(1, Vec2(0, 0)));
    // The body works out its mass from density times area, so this density makes it 3.
    shape->SetDensity(3 / shape->Area());
    shape->SetAttraction(2);
    const physics::BodyPtr own = MakeBody({shape});
    const GeomPtr mover(new Circle(1, Vec2(2, 0)));
    const physics::BodyPtr other = MakeBody({mover});
    shape->ApplyAttraction(other->m_pos, 2, other.Get());
    // Mass 2 at distance 2 from a strength 2 x 3: 2 x (-1.5, 0).
    EXPECT_TRUE(Near(Vec2(-3, 0), other->m_force)) << Show(other->m_force);
    EXPECT_TRUE(Near(Vec2(-3, 0), other->m_attractionForce));
    EXPECT_TRUE(Near(Vec2(3, 0), own->m_force)) << Show(own->m_force);
    EXPECT_TRUE(Near(Vec2(3, 0), own->m_attractionForce));

    // A static body is not pushed but still records the force; an infinite mass does nothing.
    other->m_static = true;
    // Nothing is cleared between calls: the recorded attraction adds up from -3 to -6, while the
    // force stays at the first call's -3.
    shape->ApplyAttraction(other->m_pos, 2, other.Get());
    EXPECT_TRUE(Near(Vec2(-3, 0), other->m_force));
    EXPECT_TRUE(Near(Vec2(-6, 0), other->m_attractionForce));
    shape->ApplyAttraction(other->m_pos, math::Infinity(), other.Get());
    EXPECT_TRUE(Near(Vec2(-6, 0), other->m_attractionForce));

    const GeomPtr loose(new Circle(1, Vec2(0, 0)));
    loose->SetAttraction(2);
    physics::AbstractBody target;
    target.m_pos = Vec2(2, 0);
    target.m_massInv = 1;
    const std::string text = testsupport::ThrownText<std::runtime_error>(
        [&] { loose->ApplyAttraction(target.m_pos, 1, &target); });
    EXPECT_EQ("Tried to dereference a NULL SharedPtr", text);
    // The pull on the target, 1 x 2 / 2^2 = 0.5, is applied before the missing owner is reached,
    // so it remains after the throw.
    EXPECT_TRUE(Near(Vec2(-0.5f, 0), target.m_force)) << Show(target.m_force);
}

TEST_F(GeomTest, IntersectSegmentGivesTheFractionOfTheFirstHit)
{
    const GeomPtr box(new Box(Vec2(2, 2), Vec2(0, 0)));
    const GeomPtr circle(new Circle(1, Vec2(0, 0)));
    // The segment is 4 long and meets both shapes at x = -1, after 2 units: 2 / 4 = 0.5. A miss
    // gives infinity.
    EXPECT_EQ(0.5f, box->IntersectSegment(Vec2(-3, 0), Vec2(1, 0)));
    EXPECT_EQ(0.5f, circle->IntersectSegment(Vec2(-3, 0), Vec2(1, 0)));
    EXPECT_EQ(math::Infinity(), box->IntersectSegment(Vec2(-3, 5), Vec2(3, 5)));
    EXPECT_EQ(math::Infinity(), circle->IntersectSegment(Vec2(-3, 5), Vec2(3, 5)));
    // A segment of no length has no direction and meets nothing.
    EXPECT_EQ(math::Infinity(), circle->IntersectSegment(Vec2(0, 0), Vec2(0, 0)));
    EXPECT_EQ(math::Infinity(), box->IntersectSegment(Vec2(0, 0), Vec2(0, 0)));
}

TEST_F(GeomTest, CopyPropertiesTakesPlacementDensityAndLooksButNotSurfaces)
{
    const GeomPtr source(new Box(Vec2(1, 1), Vec2(0, 0)));
    // The numbers and flags set here differ from a new shape's defaults, so a copied value can be
    // told from one the target kept.
    source->SetTransform(physics::PoseTransform(Vec2(4, 5), 0.5f), 0.5f);
    source->SetDensity(7);
    source->SetRefractiveIndex(1.25f);
    source->SetCollideSet(3);
    source->SetCollideWater(false);
    source->SetHeteroCollide(true);
    source->SetColor(math::Vec4(1, 0.5f, 0.25f, 1));
    source->SetAttraction(2);
    source->SetAttractType(Geom::ATTRACT_LINEAR);
    source->SetZDepth(3);
    source->SetFriction(0.125f);

    const GeomPtr target(new Circle(1, Vec2(0, 0)));
    // The target needs a body to show the rebuild. Its outline stays a circle of area pi, so
    // density 7 gives a mass of 7 pi.
    const physics::BodyPtr body = MakeBody({target});
    target->CopyProperties(source.Get());
    EXPECT_EQ(Vec2(4, 5), target->m_pos);
    EXPECT_NEAR(0.5f, target->GetAngle(), 1e-6f);
    EXPECT_EQ(7, target->GetDensity());
    EXPECT_EQ(1.25f, target->GetRefractiveIndex());
    EXPECT_EQ(3u, target->GetCollideSet());
    EXPECT_FALSE(target->GetCollideWater());
    EXPECT_TRUE(target->GetHeteroCollide());
    EXPECT_EQ(1, target->GetColor().x);
    EXPECT_EQ(2, target->GetAttraction());
    // Attraction type, depth and friction stay the target's own, although the attraction strength
    // is copied.
    EXPECT_EQ(Geom::ATTRACT_QUADRATIC, target->GetAttractType());
    EXPECT_EQ(0, target->GetZDepth());
    EXPECT_EQ(0.5f, target->GetFriction());
    // The body was rebuilt around the moved, denser shape.
    EXPECT_FLOAT_EQ(7 * physics::kPi, body->m_mass);
    EXPECT_TRUE(Near(Vec2(4, 5), body->m_pos));

    // The base version copies the surface properties instead.
    target->physics::AbstractGeom::CopyProperties(source.Get());
    EXPECT_EQ(0.125f, target->GetFriction());
}

TEST_F(GeomTest, WorldSurfacesAreTheOutlineCarriedByItsFrame)
{
    const GeomPtr box(new Box(Vec2(2, 1), Vec2(0, 0)));
    box->SetTransform(physics::PoseTransform(Vec2(3, 1), physics::kPi / 2), physics::kPi / 2);
    geom::SurfaceList world;
    box->GetWorldSurfaces(world);
    ASSERT_EQ(1u, world.size());
    ASSERT_EQ(128u, world[0].size());
    // The local corner (-1, -0.5) turned a quarter and moved to (3, 1).
    EXPECT_TRUE(Near(Vec2(3.5f, 0), world[0][0])) << Show(world[0][0]);
    // Point 32 is the next corner, local (1, -0.5): a quarter turn makes it (0.5, 1), and the move
    // by (3, 1) gives (3.5, 2).
    EXPECT_TRUE(Near(Vec2(3.5f, 2), world[0][32])) << Show(world[0][32]);
}

} // namespace
