/*
 * Checks which pairs of shapes may collide and what contacts they produce. Most tests build
 * shapes, attach them to bodies with MakeBody, hand a pair straight to Collider::Collide or
 * GeomsOverlap and compare the result with hand-computed geometry. The last test goes through the
 * world instead: the broad phase supplies pairs, planes and swept shapes, and the narrow phase and
 * the plane pass turn them into contacts. Contacts land in a ContactList, but a particle's field
 * entries land in its own m_geomContacts. The water settings live in the shared SPH instance, so
 * the fixture resets them.
 */
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/WorldGeom.h"
#include "physics/collision/BroadPhase.h"
#include "physics/water/Particle.h"
#include "physics/water/SPH.h"

#include <functional>

namespace
{

using math::Vec2;
using physics::AbstractGeom;
using physics::Box;
using physics::Circle;
using physics::Collider;
using physics::GeomPtr;
using physics::Particle;
using physics::ParticlePtr;
using physics::Plane;
using testsupport::ContactList;
using testsupport::Near;
using testsupport::Show;

// Takes the size first and the position second, while the MakeBox calls in MotionTest.cpp put the
// position first. Both are Vec2, so swapped arguments would compile without complaint.
GeomPtr MakeBox(Vec2 size, Vec2 position)
{
    return GeomPtr(new Box(size, position));
}

GeomPtr MakeCircle(float radius, Vec2 position)
{
    return GeomPtr(new Circle(radius, position));
}

class NarrowPhaseTest : public testsupport::PhysicsTest
{
protected:
    // Runs even when an ASSERT leaves a test early, so settings changed halfway through a table do
    // not leak into later tests.
    ~NarrowPhaseTest() override
    {
        physics::SPH& sph = *physics::SPH::GetInstance();
        sph.m_geometryFields->ResetToDefault();
        sph.m_nonPenetration->ResetToDefault();
        sph.m_radius->ResetToDefault();
    }
};

// Each row changes one fresh, overlapping pair and must get the same answer twice: from
// ShouldCollide itself, and from an unforced Collide, whose list stays empty when the pair is
// filtered out.
TEST_F(NarrowPhaseTest, TheFilter)
{
    struct Shapes
    {
        // References, so a row's setUp changes the very shapes and bodies that are then collided.
        // They must outlive the call, which the locals in the loop do.
        physics::Geom& a;
        physics::Geom& b;
        physics::Body& bodyA;
        physics::Body& bodyB;
    };
    const struct
    {
        const char* name;
        std::function<void(Shapes&)> setUp;
        bool collide;
    } cases[] = {
        {"two movable bodies", [](Shapes&) {}, true},
        {"hetero, one layer set, both meet water",
         [](Shapes& s)
         {
             // Two hetero shapes with equal layer sets collide only when exactly one of them meets
             // water. The next two rows cover neither and one; with unequal sets, or with one
             // hetero shape, the water setting does not block the pair.
             s.a.SetHeteroCollide(true);
             s.b.SetHeteroCollide(true);
         },
         false},
        {"hetero, one layer set, neither meets water",
         [](Shapes& s)
         {
             s.a.SetHeteroCollide(true);
             s.b.SetHeteroCollide(true);
             s.a.SetCollideWater(false);
             s.b.SetCollideWater(false);
         },
         false},
        {"hetero, one layer set, one meets water",
         [](Shapes& s)
         {
             s.a.SetHeteroCollide(true);
             s.b.SetHeteroCollide(true);
             s.b.SetCollideWater(false);
         },
         true},
        {"hetero, different but shared layers",
         [](Shapes& s)
         {
             s.a.SetHeteroCollide(true);
             s.b.SetHeteroCollide(true);
             s.a.SetCollideSet(3);
         },
         true},
        {"only one hetero", [](Shapes& s) { s.a.SetHeteroCollide(true); }, true},
        {"no shared layer",
         [](Shapes& s)
         {
             // Layers are bits and a pair needs a common one: 2 is binary 010 and 5 is 101, so the
             // sets have nothing in common.
             s.a.SetCollideSet(2);
             s.b.SetCollideSet(5);
         },
         false},
        {"the eighth bit is no layer",
         [](Shapes& s)
         {
             // The sets 0x82 and 0x84 share just 0x80. The pair must still be rejected, so that
             // bit has to be masked out before the sets are compared.
             s.a.SetCollideSet(0x80 | 2);
             s.b.SetCollideSet(0x80 | 4);
         },
         false},
        {"static and movable", [](Shapes& s) { s.bodyA.m_static = true; }, true},
        {"static and zero inverse mass",
         [](Shapes& s)
         {
             // A zero inverse mass makes a body as immovable as the static flag does, and a pair
             // without a movable body is dropped.
             s.bodyA.m_static = true;
             s.bodyB.m_massInv = 0;
         },
         false},
        {"both static",
         [](Shapes& s)
         {
             s.bodyA.m_static = true;
             s.bodyB.m_static = true;
         },
         false},
        {"a NaN inverse mass counts as movable",
         [](Shapes& s)
         {
             // NaN compares unequal to zero, so a test for an inverse mass of exactly zero does
             // not take this body for an immovable one.
             s.bodyA.m_static = true;
             s.bodyB.m_massInv = math::NaN();
         },
         true},
        {"joined", [](Shapes& s) { s.a.AddNoCollide(&s.b); }, false},
        {"joined and parted",
         [](Shapes& s)
         {
             // The call is made on one shape, yet it concerns the pair. Two additions matched by
             // two removals must leave no trace of the joint.
             s.a.AddNoCollide(&s.b);
             s.a.AddNoCollide(&s.b);
             s.a.RemoveNoCollide(&s.b);
             s.a.RemoveNoCollide(&s.b);
         },
         true},
    };
    for (const auto& row : cases)
    {
        // Shapes and bodies are made anew for each row, so no flag carries over. The boxes span x
        // from -1 to 1 and from 0 to 2 at equal height, an overlap one unit wide that gives the
        // two contacts expected of a forced collision.
        const GeomPtr a = MakeBox(Vec2(2, 2), Vec2(0, 0));
        const GeomPtr b = MakeBox(Vec2(2, 2), Vec2(1, 0));
        const physics::BodyPtr bodyA = MakeBody({a});
        const physics::BodyPtr bodyB = MakeBody({b});
        Shapes shapes = {*a, *b, *bodyA, *bodyB};
        row.setUp(shapes);
        EXPECT_EQ(row.collide, Collider::ShouldCollide(a.Get(), b.Get())) << row.name;
        const Collider collider;
        ContactList filtered;
        collider.Collide(a.Get(), b.Get(), filtered.list, false);
        EXPECT_EQ(row.collide, !filtered.list.empty()) << row.name;
        // The force flag skips every rule.
        ContactList forced;
        collider.Collide(a.Get(), b.Get(), forced.list, true);
        EXPECT_EQ(2u, forced.list.size()) << row.name;
    }

    // Two shapes of one body.
    const GeomPtr a = MakeBox(Vec2(2, 2), Vec2(0, 0));
    // The same overlapping boxes as above. Sharing a body makes the filter reject them, while
    // GeomsOverlap still reports the overlap because it does not consult the filter.
    const GeomPtr b = MakeBox(Vec2(2, 2), Vec2(1, 0));
    MakeBody({a, b});
    EXPECT_FALSE(Collider::ShouldCollide(a.Get(), b.Get()));
    EXPECT_TRUE(physics::GeomsOverlap(a.Get(), b.Get()));
}

// The table decides only the order a routine receives the pair in; the routine decides
// geometry A.
TEST_F(NarrowPhaseTest, TheDispatchTable)
{
    // The box spans x from -1 to 1 and y from -0.5 to 1.5, so its two lower corners lie under the
    // plane y = 0. The circle's centre is 0.25 right of the box, less than its radius of 0.5,
    // which gives one contact. Its lowest point is y = 0.25, clear of that plane, but it reaches x
    // = 1.75 and so enters the second plane by 0.25.
    const GeomPtr box = MakeBox(Vec2(2, 2), Vec2(0, 0.5f));
    const GeomPtr circle = MakeCircle(0.5f, Vec2(1.25f, 0.75f));
    const GeomPtr plane(new Plane(math::Vec3(0, 1, 0)));
    // Solid beyond x = 1.5.
    const GeomPtr plane2(new Plane(math::Vec3(-1, 0, 1.5f)));
    MakeBody({box});
    MakeBody({circle});
    MakeBody({plane});
    MakeBody({plane2})->m_static = true;
    plane->GetBodyPtr()->m_static = true;
    const struct
    {
        const char* name;
        physics::Geom* first;
        physics::Geom* second;
        size_t contacts;
        physics::Geom* geomA;
    } cases[] = {
        {"box, circle", box.Get(), circle.Get(), 1, box.Get()},
        {"circle, box", circle.Get(), box.Get(), 1, box.Get()},
        {"box, plane", box.Get(), plane.Get(), 2, plane.Get()},
        {"plane, box", plane.Get(), box.Get(), 2, plane.Get()},
        {"circle, plane", circle.Get(), plane.Get(), 0, nullptr},
        {"plane, circle", plane2.Get(), circle.Get(), 1, plane2.Get()},
        {"circle, plane", circle.Get(), plane2.Get(), 1, plane2.Get()},
        {"two planes", plane.Get(), plane2.Get(), 0, nullptr},
    };
    const Collider collider;
    for (const auto& row : cases)
    {
        ContactList contacts;
        // Forced, since the filter would drop the two static planes before the table was ever
        // asked about them.
        collider.Collide(row.first, row.second, contacts.list, true);
        // ASSERT rather than EXPECT: with a wrong count, above all zero, the loop below would
        // check nothing or the wrong contacts.
        ASSERT_EQ(row.contacts, contacts.list.size()) << row.name;
        for (const physics::Contact* contact : contacts.list)
            EXPECT_EQ(row.geomA, contact->m_geomA) << row.name;
    }

    // The world's own geometry is of the type that must not reach the collider, and asking for it
    // throws. Here it comes second; the GeomsOverlap call further down puts it first, so both
    // positions are covered.
    const std::string text = testsupport::ThrownText<BadCoderException>(
        [&]
        {
            ContactList contacts;
            collider.Collide(box.Get(), m_sim.GetWorldGeom().Get(), contacts.list, true);
        });
    EXPECT_NE(std::string::npos, text.find("type0!=AbstractGeom::TYPE_NO_COLLIDE && "
                                           "type1!=AbstractGeom::TYPE_NO_COLLIDE"))
        << text;
    EXPECT_NE("", testsupport::ThrownText<BadCoderException>(
                      [&] { physics::GeomsOverlap(m_sim.GetWorldGeom().Get(), box.Get()); }));
}

// A box whose right side is the line x = 1.
TEST_F(NarrowPhaseTest, TheWaterRule)
{
    physics::SPH& sph = *physics::SPH::GetInstance();
    const GeomPtr box = MakeBox(Vec2(2, 2), Vec2(0, 0));
    const physics::BodyPtr body = MakeBody({box});
    // The expected depth is 0.005 minus the particle's distance from the side, negative inside: x
    // = 1.001 gives 0.004, x = 0.99 gives 0.015, and x = 1.006 gives -0.001 and so no contact. The
    // field reaches further, to 0.06: its overlap is 0.01 at x = 1.05 and 0.07 at x = 0.99, and
    // fieldDist is 0.1 minus that overlap. At x = 1.07 nothing is left.
    const struct
    {
        const char* name;
        bool geometryFields, nonPenetration, collideWater;
        float x;
        bool contact;
        float depth;
        bool field;
        float fieldDist;
    } cases[] = {
        {"just outside", false, true, true, 1.001f, true, 0.004f, false, 0},
        {"beyond the non-penetration distance", false, true, true, 1.006f, false, 0, false, 0},
        {"inside", false, true, true, 0.99f, true, 0.015f, false, 0},
        {"inside, no non-penetration", false, false, true, 0.99f, false, 0, false, 0},
        {"inside, dry shape", false, true, false, 0.99f, false, 0, false, 0},
        {"in the field only", true, true, true, 1.05f, false, 0, true, 0.1f - 0.01f},
        {"in the field and close", true, true, true, 1.001f, true, 0.004f, true, 0.1f - 0.059f},
        {"fields without non-penetration", true, false, true, 0.99f, false, 0, true, 0.1f - 0.07f},
        {"beyond the field", true, true, true, 1.07f, false, 0, false, 0},
    };
    for (const auto& row : cases)
    {
        sph.m_geometryFields = row.geometryFields;
        sph.m_nonPenetration = row.nonPenetration;
        box->SetCollideWater(row.collideWater);
        const ParticlePtr particle(new Particle(Vec2(row.x, 0.25f), Vec2(0, 0)));
        const Collider collider;
        // Both argument orders must give the same result, with the particle as A each time. The
        // particle is reused, so its field entries are cleared first; otherwise the second pass
        // could count those of the first.
        for (int order = 0; order < 2; ++order)
        {
            const std::string where = std::string(row.name) + (order ? ", shape first" : "");
            particle->m_geomContacts.clear();
            ContactList contacts;
            if (order == 0)
                collider.Collide(particle.Get(), box.Get(), contacts.list, false);
            else
                collider.Collide(box.Get(), particle.Get(), contacts.list, false);
            ASSERT_EQ(row.contact ? 1u : 0u, contacts.list.size()) << where;
            if (row.contact)
            {
                const physics::Contact& contact = *contacts.list[0];
                EXPECT_EQ(particle.Get(), contact.m_bodyA) << where;
                EXPECT_EQ(particle.Get(), contact.m_geomA) << where;
                EXPECT_EQ(body.Get(), contact.m_bodyB) << where;
                EXPECT_EQ(box.Get(), contact.m_geomB) << where;
                EXPECT_EQ(0u, contact.m_key.feature) << where;
                EXPECT_EQ(particle->m_pos, contact.m_point) << where;
                // Points from the particle towards the box's interior. It stays the same when the
                // particle is already inside, at x = 0.99, so the sign of the distance does not
                // flip it.
                EXPECT_EQ(Vec2(-1, 0), contact.m_normal) << where;
                EXPECT_NEAR(row.depth, contact.m_depth, 1e-6f) << where;
            }
            ASSERT_EQ(row.field ? 1u : 0u, particle->m_geomContacts.size()) << where;
            if (row.field)
            {
                const physics::ParticleGeomContact& field = particle->m_geomContacts[0];
                EXPECT_EQ(body.Get(), field.body) << where;
                EXPECT_NEAR(row.fieldDist, field.dist, 1e-6f) << where;
                EXPECT_EQ(Vec2(-1, 0), field.normal) << where;
                EXPECT_EQ(Vec2(0, 0), field.grad) << where;
            }
        }
    }

    // Two particles: nothing.
    sph.m_geometryFields = true;
    // Both particles sit on the same spot, fields are on and the filter is skipped, so nothing but
    // the kind of the pair can explain the empty results.
    const ParticlePtr p(new Particle(Vec2(0, 0), Vec2(0, 0)));
    const ParticlePtr q(new Particle(Vec2(0, 0), Vec2(0, 0)));
    ContactList contacts;
    Collider().Collide(p.Get(), q.Get(), contacts.list, true);
    EXPECT_TRUE(contacts.list.empty());
    EXPECT_TRUE(p->m_geomContacts.empty());
}

TEST_F(NarrowPhaseTest, TouchingNeedsMoreThanASliver)
{
    // A circle centred on the plane is as deep as its radius. A depth of 0.005 does not count as
    // touching and 0.0051 does; the circle at height 3 with radius 1 stays two units clear.
    const GeomPtr plane(new Plane(math::Vec3(0, 1, 0)));
    const GeomPtr thin = MakeCircle(0.005f, Vec2(0, 0));
    const GeomPtr thicker = MakeCircle(0.0051f, Vec2(0, 0));
    const GeomPtr apart = MakeCircle(1, Vec2(0, 3));
    EXPECT_FALSE(physics::GeomsOverlap(plane.Get(), thin.Get()));
    EXPECT_TRUE(physics::GeomsOverlap(plane.Get(), thicker.Get()));
    EXPECT_TRUE(physics::GeomsOverlap(thicker.Get(), plane.Get()));
    EXPECT_FALSE(physics::GeomsOverlap(apart.Get(), plane.Get()));
    // No bodies, no layers: the filter plays no part.
    thicker->SetCollideSet(0);
    EXPECT_TRUE(physics::GeomsOverlap(plane.Get(), thicker.Get()));
}

// A box resting on the floor, a ball on the box and water in the box, through the world's
// broad phase, the narrow phase and the plane pass.
TEST_F(NarrowPhaseTest, AStepsContactsThroughTheWorld)
{
    // The box spans y from -0.1 to 1.9, so it sinks 0.1 into the floor, and the ball's lowest
    // point, y = 1.8, sinks 0.1 into the box. The drop lies inside the box, while the far circle
    // and the dry particle meet nothing.
    const GeomPtr floor(new Plane(math::Vec3(0, 1, 0)));
    const GeomPtr box = MakeBox(Vec2(2, 2), Vec2(0, 0.9f));
    const GeomPtr ball = MakeCircle(0.5f, Vec2(0, 2.3f));
    const GeomPtr faraway = MakeCircle(0.5f, Vec2(50, 50));
    const physics::BodyPtr ground = MakeBody({floor});
    ground->m_static = true;
    for (const physics::BodyPtr& body :
         {ground, MakeBody({box}), MakeBody({ball}), MakeBody({faraway})})
        m_sim.AddBody(body);
    const ParticlePtr drop(new Particle(Vec2(0.5f, 0.5f), Vec2(0, 0)));
    const ParticlePtr dry(new Particle(Vec2(20, 20), Vec2(0, 0)));
    m_sim.AddParticle(drop);
    m_sim.AddParticle(dry);
    physics::BroadPhase& broadPhase = *m_sim.GetBroadPhase();
    // Has to come after the bodies and particles are added and before the pairs, planes and swept
    // shapes are read, as it is what fills them.
    broadPhase.Update();
    ContactList contacts;
    physics::NarrowPhase::Collide(broadPhase.GetPairs(), contacts.list);
    ASSERT_EQ(2u, contacts.list.size());
    // The order of the contacts is not part of the contract, so they are told apart by geometry A:
    // the box for the ball's contact, the particle for the water's.
    const physics::Contact* onBox =
        contacts.list[0]->m_geomA == box.Get() ? contacts.list[0] : contacts.list[1];
    const physics::Contact* water = contacts.list[0] == onBox ? contacts.list[1] : contacts.list[0];
    EXPECT_EQ(ball.Get(), onBox->m_geomB);
    EXPECT_NEAR(0.1f, onBox->m_depth, 1e-5f);
    EXPECT_EQ(drop.Get(), water->m_geomA);
    EXPECT_EQ(box.Get(), water->m_geomB);

    contacts.Clear();
    // Planes have a pass of their own; the pair pass above gave no contact with the floor.
    physics::CollidePlanes(broadPhase.GetPlanes(), broadPhase.GetSweptGeoms(), contacts.list);
    // Corners 1 and 2 of the box; the particles are above the floor.
    ASSERT_EQ(2u, contacts.list.size());
    for (const physics::Contact* contact : contacts.list)
    {
        EXPECT_EQ(floor.Get(), contact->m_geomA);
        EXPECT_EQ(box.Get(), contact->m_geomB);
        EXPECT_NEAR(0.1f, contact->m_depth, 1e-5f);
    }

    // A particle below the floor meets it through the water rule.
    dry->m_pos = Vec2(20, -0.01f);
    // The broad phase is not updated after the move. The plane pass must see the particle's new
    // position all the same, and the list is emptied so that the earlier two contacts are not
    // counted again.
    contacts.Clear();
    physics::CollidePlanes(broadPhase.GetPlanes(), broadPhase.GetSweptGeoms(), contacts.list);
    ASSERT_EQ(3u, contacts.list.size());
    int fromWater = 0;
    // Each comparison adds 1 or 0. Here the particle is geometry A and the plane is not, unlike in
    // the box's two contacts with the floor.
    for (const physics::Contact* contact : contacts.list)
        fromWater += contact->m_geomA == dry.Get();
    EXPECT_EQ(1, fromWater);
}

} // namespace
