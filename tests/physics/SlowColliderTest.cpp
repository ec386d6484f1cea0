#include "physics/collision/SlowCollider.h"
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Plane.h"
#include "physics/water/SPH.h"
#include "support/FakeClock.h"
#include "util/Profiler.h"

#include <string>

namespace
{

using math::Vec2;
using physics::Box;
using physics::GeomPtr;
using physics::Particle;
using physics::ParticlePtr;
using physics::Plane;
using testsupport::ContactList;

// The keypad's minus, period, 0 and enter.
const util::Profiler::Keys kKeypad = {269, 266, 256, 271};

// Where the profiler's clock goes on from: far beyond any clock earlier tests ran, because a
// reset keeps the profiler's window start.
uint32_t s_resume = 0x40000000;

class SlowColliderTest : public testsupport::PhysicsTest
{
protected:
    ~SlowColliderTest() override { m_sph.m_radius->ResetToDefault(); }

    // A body of its own for the shape, movable unless told.
    physics::BodyPtr Add(const GeomPtr& geom, bool isStatic = false)
    {
        const physics::BodyPtr body = MakeBody({geom});
        body->m_static = isStatic;
        return body;
    }

    ContactList& Collide(const physics::ParticleList& particles = {})
    {
        physics::SlowCollider slow;
        slow.AssignBodies(m_bodies, particles);
        m_contacts.Clear();
        slow.Collide(m_contacts.list);
        return m_contacts;
    }

    physics::SPH& m_sph = *physics::SPH::GetInstance();
    ContactList m_contacts;
};

// The report of the scopes directly inside "SlowCollider::Collide", which runs alone in a
// fresh profiler.
std::string PhasesOf(const std::function<void()>& collide)
{
    util::Profiler& profiler = *util::Profiler::GetInstance();
    // Every reading a millisecond later, so that every profiler window has a length.
    testsupport::FakeClock clock(s_resume);
    clock.MoveEvery(1);
    profiler.Reset();
    util::Profiler::SetKeys(kKeypad);
    profiler.OnKey(kKeypad.toggle, true);
    profiler.Update();
    collide();
    profiler.OnKey(kKeypad.firstChild, true);
    profiler.Update();
    const std::string report = profiler.GetReport();
    profiler.Reset();
    s_resume = clock.Now();
    return report;
}

TEST_F(SlowColliderTest, TheWaterPhaseRunsOnlyWithParticles)
{
    Add(GeomPtr(new Plane({0, 1, 0})), true);
    Add(GeomPtr(new Box(Vec2(2, 2), Vec2(0, 0.9f))));
    physics::SlowCollider slow;
    const ParticlePtr drop(new Particle(Vec2(0, 0.5f), Vec2()));
    for (const bool withWater : {false, true})
    {
        const std::string where = withWater ? "with a particle" : "without particles";
        slow.AssignBodies(m_bodies,
                          withWater ? physics::ParticleList{drop} : physics::ParticleList{});
        m_contacts.Clear();
        const std::string report = PhasesOf([&] { slow.Collide(m_contacts.list); });
        ASSERT_NE(std::string::npos, report.find("Profile data for SlowCollider::Collide"))
            << report;
        for (const char* phase : {" Plane ", " Polygon-Polygon ", " Circle-Circle ",
                                  " Circle-Polygon ", " Box-Box ", " Box-Polygon ", " Box-Circle "})
            EXPECT_NE(std::string::npos, report.find(phase)) << where << ": " << phase;
        EXPECT_EQ(withWater, report.find(" Water ") != std::string::npos) << where << report;
        // Corners 1 and 2 on the floor, and the particle inside the box.
        EXPECT_EQ(withWater ? 3u : 2u, m_contacts.list.size()) << where;
    }
}

// A box above the floor whose right side is the line x = 1; the margin 0.1 x 0.625 is exact.
TEST_F(SlowColliderTest, ParticlesMeetShapesWithinTheWaterMargin)
{
    m_sph.m_radius = 0.625f;
    const GeomPtr box(new Box(Vec2(2, 2), Vec2(0, 5)));
    const physics::BodyPtr body = Add(box);
    const GeomPtr dry(new Plane({0, 1, 0}));
    dry->SetCollideWater(false);
    Add(dry, true);
    const struct
    {
        const char* name;
        Vec2 position;
        size_t contacts;
    } cases[] = {
        {"at the margin", Vec2(1.0625f, 5.25f), 0},
        {"0.01 inside the margin", Vec2(1.0525f, 5.25f), 1},
        {"below a dry plane", Vec2(1.5f, -0.5f), 0},
    };
    for (const auto& row : cases)
    {
        const ParticlePtr particle(new Particle(row.position, Vec2()));
        const ContactList& contacts = Collide({particle});
        ASSERT_EQ(row.contacts, contacts.list.size()) << row.name;
        if (row.contacts == 0)
            continue;
        const physics::Contact& contact = *contacts.list[0];
        EXPECT_EQ(particle.Get(), contact.m_geomA) << row.name;
        EXPECT_EQ(particle.Get(), contact.m_bodyA) << row.name;
        EXPECT_EQ(box.Get(), contact.m_geomB) << row.name;
        EXPECT_EQ(body.Get(), contact.m_bodyB) << row.name;
        EXPECT_EQ(0u, contact.m_key.feature) << row.name;
        EXPECT_EQ(Vec2(-1, 0), contact.m_normal) << row.name;
        EXPECT_NEAR(0.01f, contact.m_depth, 1e-6f) << row.name;
    }

    // The same particle with the plane wet.
    dry->SetCollideWater(true);
    EXPECT_EQ(1u, Collide({ParticlePtr(new Particle(Vec2(1.5f, -0.5f), Vec2()))}).list.size());
}

TEST_F(SlowColliderTest, TwoPlanesNeverCollide)
{
    Add(GeomPtr(new Plane({0, 1, 0})));
    Add(GeomPtr(new Plane({1, 0, 0})));
    EXPECT_TRUE(Collide().list.empty());
}

TEST_F(SlowColliderTest, EveryShapeMustBelongToABody)
{
    const GeomPtr box(new Box(Vec2(1, 1), Vec2(0, 0)));
    const physics::BodyPtr body = Add(box);
    box->SetBody(nullptr);
    const std::string text = testsupport::FailureText<BadCoderException>([&] { Collide(); });
    box->SetBody(body.Get());
    EXPECT_NE(std::string::npos, text.find("(*g)->GetBody()")) << text;
}

} // namespace
