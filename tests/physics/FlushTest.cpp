/*
 * Checks what FlushBadStuff throws out of the simulation: bodies, shapes and particles that hold
 * NaN or infinity or are flagged bad, particles alone for too long, and joints, constraints and
 * cables that are no longer good. Most tests spoil one thing, flush, and then look at both the
 * simulation's lists and the broad phase, since something left in only one of them would still
 * take part in a step. Sound neighbours are kept beside the spoiled things to show that they stay.
 * The world body is the exception, as it is repaired instead of removed.
 */
#include "SimulationFixture.h"
#include "physics/body/Plane.h"
#include "physics/collision/BroadPhase.h"
#include "physics/water/SPH.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::GeomPtr;
using physics::ParticlePtr;

class FlushTest : public testsupport::WorldTest
{
protected:
    // The SPH object is a singleton that outlives the test, so a changed vaporize time would carry
    // over to the next one.
    ~FlushTest() override { physics::SPH::GetInstance()->m_vaporizeTime->ResetToDefault(); }

    // Looks a shape or particle up by address only, without reading it.
    bool InBroadPhase(physics::AbstractGeom* geom) const
    {
        const physics::SweptGeomSet& swept = m_sim.GetBroadPhase()->GetSweptGeoms();
        return swept.find(geom) != swept.end();
    }
};

TEST_F(FlushTest, ABodyThatWentBadLeavesTheWorldWithItsShapes)
{
    const float nan = std::nanf("");
    struct Row
    {
        const char* name;
        std::function<void(physics::Body&)> spoil;
    };
    // One row for each way to go bad, so a failure names the value that was overlooked.
    const Row rows[] = {
        {"NaN velocity", [nan](physics::Body& b) { b.m_vel = Vec2(nan, 0); }},
        {"infinite position", [](physics::Body& b) { b.m_pos = Vec2(0, math::Infinity()); }},
        {"NaN angular velocity", [nan](physics::Body& b) { b.m_angVel = nan; }},
        {"flagged", [](physics::Body& b) { b.m_bad = true; }},
    };
    for (const Row& row : rows)
    {
        const GeomPtr shape = MakeBox(Vec2(0, 0));
        const BodyPtr body = AddBody(shape);
        // Stands 3 away from the spoiled body and must survive the flush that removes it.
        const BodyPtr keeper = AddBody(MakeBox(Vec2(3, 0)));
        row.spoil(*body);
        m_sim.FlushBadStuff();
        EXPECT_FALSE(m_sim.HasSolidBody(body)) << row.name;
        EXPECT_FALSE(m_sim.HasGeom(shape)) << row.name;
        EXPECT_FALSE(InBroadPhase(shape.Get())) << row.name;
        EXPECT_FALSE(body->m_bad) << row.name << ": cleared on the way out";
        EXPECT_TRUE(m_sim.HasSolidBody(keeper)) << row.name;
        // Empties the simulation, so the next row's bodies do not meet this row's keeper.
        m_sim.Clear();
    }
}

// Two circles side by side on a floor; the second one's mass is spoiled before the steps. The
// first must move as it does alone: a survivor would hand it NaN through their contact.
TEST_F(FlushTest, ABodyWithAnUnsoundMassIsFlushedAloneAndSparesItsNeighbour)
{
    const float nan = std::nanf("");
    const float inf = math::Infinity();
    struct Row
    {
        const char* name;
        std::function<void(physics::Body&)> spoil;
    };
    // The second row leaves the inverse mass as it was, so mass and inverse contradict each other.
    // An infinite mass with a zero inverse is sound and is covered by the next test.
    const Row rows[] = {
        {"NaN mass", [nan](physics::Body& b) { b.m_mass = nan; }},
        {"infinite mass with an inverse", [inf](physics::Body& b) { b.m_mass = inf; }},
        {"NaN inverse mass", [nan](physics::Body& b) { b.m_massInv = nan; }},
        {"infinite inverse mass", [inf](physics::Body& b) { b.m_massInv = inf; }},
        {"NaN inertia", [nan](physics::Body& b) { b.m_inertia = nan; }},
        {"NaN inverse inertia", [nan](physics::Body& b) { b.m_inertiaInv = nan; }},
        {"infinite inverse inertia", [inf](physics::Body& b) { b.m_inertiaInv = inf; }},
    };
    struct Motion
    {
        Vec2 pos;
        Vec2 vel;
        float angVel;
    };
    m_sim.m_gravity = Vec2(0, -9.8f);
    // The keeper's motion after some steps, beside a spoiled body or alone.
    const auto run = [this](const Row* row) -> Motion
    {
        m_sim.GetWorldBody()->AddGeom(GeomPtr(new physics::Plane(math::Vec3(0, 1, 0))));
        // The circles have radius 0.5. Centres at height 0.49 sink 0.01 into the floor, and
        // centres 0.95 apart overlap by 0.05, so the pair is in contact from the very first step.
        const BodyPtr keeper = AddBody(GeomPtr(new physics::Circle(0.5f, Vec2(0, 0.49f))));
        // Moves the keeper towards the spoiled circle, so it would keep pressing on a survivor.
        keeper->m_vel = Vec2(0.3f, 0);
        BodyPtr spoilt;
        if (row)
        {
            // Added after the keeper and only when a row is given; a null row runs the keeper
            // alone as the reference.
            spoilt = AddBody(GeomPtr(new physics::Circle(0.5f, Vec2(0.95f, 0.49f))));
            row->spoil(*spoilt);
        }
        for (int i = 0; i < 20; ++i)
            m_sim.SingleStep();
        if (spoilt)
        {
            EXPECT_FALSE(m_sim.HasSolidBody(spoilt)) << row->name;
        }
        EXPECT_TRUE(m_sim.HasSolidBody(keeper)) << (row ? row->name : "alone");
        // Copied out before Clear, so the result does not depend on the body once the scene is
        // gone.
        const Motion motion{keeper->m_pos, keeper->m_vel, keeper->m_angVel};
        m_sim.Clear();
        return motion;
    };
    const Motion alone = run(nullptr);
    // Guards the comparison below: NaN equals nothing, and a keeper that stood still would prove
    // little.
    ASSERT_TRUE(math::IsFinite(alone.pos) && alone.pos.x > 0.02f) << "the keeper rolls";
    for (const Row& row : rows)
    {
        // The motions must match exactly, without a tolerance. The spoiled body therefore has to
        // go before its contact with the keeper is solved even once.
        const Motion beside = run(&row);
        EXPECT_EQ(alone.pos, beside.pos) << row.name;
        EXPECT_EQ(alone.vel, beside.vel) << row.name;
        EXPECT_EQ(alone.angVel, beside.angVel) << row.name;
    }
}

// Infinitely heavy with a zero inverse is how a held body and the world body are sound.
TEST_F(FlushTest, AHeldBodyIsInfinitelyHeavyAndStays)
{
    const GeomPtr held = MakeBox(Vec2(0, 0));
    held->m_static = true;
    const BodyPtr body = AddBody(held);
    // Pins down the case under test: without these two values the flush would be looking at an
    // ordinary body.
    ASSERT_EQ(math::Infinity(), body->m_mass);
    ASSERT_EQ(0, body->m_massInv);
    // Clears earlier messages, so an empty log afterwards shows that the flush had no complaint
    // about the held body or the world body.
    m_log.Clear();
    m_sim.FlushBadStuff();
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_TRUE(m_log.Texts().empty()) << "the world body is sound too";
}

// A flagged shape is taken from its body, and only the shape: the body stays as long as another
// shape is left. The case is repeated for a body that is bad as well and for the world body.
TEST_F(FlushTest, ABadShapeLeavesItsBodyWhichStaysWhileItHasShapes)
{
    const GeomPtr bad = MakeBox(Vec2(0, 0));
    const GeomPtr good = MakeBox(Vec2(2, 0));
    const BodyPtr body = MakeBody({bad, good});
    m_sim.AddBody(body);
    bad->m_bad = true;
    m_sim.FlushBadStuff();
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_FALSE(m_sim.HasGeom(bad));
    EXPECT_FALSE(InBroadPhase(bad.Get()));
    EXPECT_EQ(1u, body->GetGeoms().size());
    // With both boxes the body's centre was midway, at x = 1; with only the box at 2 left it moves
    // there.
    EXPECT_FLOAT_EQ(2, body->m_pos.x) << "the mass properties follow";

    // A shape gone bad on a body gone bad: the shape first, then the body with the rest.
    const GeomPtr last = MakeBox(Vec2(5, 0));
    const BodyPtr both = MakeBody({last, MakeBox(Vec2(7, 0))});
    m_sim.AddBody(both);
    // With both flags set, the flush has to take a shape out of a body that it is also about to
    // remove.
    last->m_bad = true;
    both->m_bad = true;
    m_sim.FlushBadStuff();
    EXPECT_FALSE(m_sim.HasSolidBody(both));
    EXPECT_EQ(2u, m_sim.GetGeomCount());
    // A shape glued to the world leaves the world body, which stays.
    const GeomPtr glued = MakeBox(Vec2(9, 9));
    m_sim.GetWorldBody()->AddGeom(glued);
    glued->m_bad = true;
    m_sim.FlushBadStuff();
    EXPECT_FALSE(m_sim.HasGeom(glued));
    EXPECT_TRUE(m_sim.HasSolidBody(m_sim.GetWorldBody()));
}

// The world body must stay in the simulation, so NaN in its motion is reset to zero rather than
// leading to its removal. The bad flag alone is not cleared by that repair, which is why its row
// expects a different message.
TEST_F(FlushTest, TheWorldBodyIsRepairedInPlace)
{
    const float nan = std::nanf("");
    struct Row
    {
        const char* name;
        std::function<void(physics::Body&)> spoil;
        const char* outcome;
    };
    const Row rows[] = {
        {"position", [nan](physics::Body& w) { w.m_pos = Vec2(0, nan); }, "World body is fixed"},
        {"velocity", [nan](physics::Body& w) { w.m_vel = Vec2(nan, 1); }, "World body is fixed"},
        {"angle and spin",
         [nan](physics::Body& w)
         {
             w.m_angle = nan;
             w.m_angVel = nan;
         },
         "World body is fixed"},
        {"flagged", [](physics::Body& w) { w.m_bad = true; }, "World body is still bad!"},
    };
    // A reference is enough for all rows, because the body is repaired in place and not replaced.
    physics::Body& world = *m_sim.GetWorldBody();
    for (const Row& row : rows)
    {
        row.spoil(world);
        m_log.Clear();
        m_sim.FlushBadStuff();
        // Compares the whole log, so an additional message would fail the row too.
        EXPECT_EQ((util::StringList{"The world body is BAD!", row.outcome}), m_log.Texts())
            << row.name;
        EXPECT_TRUE(m_sim.HasSolidBody(m_sim.GetWorldBody())) << row.name;
        EXPECT_EQ(Vec2(0, 0), world.m_pos) << row.name;
        EXPECT_EQ(Vec2(0, 0), world.m_vel) << row.name;
        EXPECT_EQ(0, world.m_angle) << row.name;
        EXPECT_EQ(0, world.m_angVel) << row.name;
        // The cached transform has to be recomputed with the position and angle, or shapes on the
        // world body would still be placed by NaN.
        EXPECT_EQ(0, world.m_transform.ty) << row.name << ": the transform follows";
        EXPECT_EQ(1, world.m_transform.cos) << row.name;
        // The repair leaves the flag set in the last row, so the test clears it by hand.
        world.m_bad = false;
    }
}

// The limit is strict: at exactly 2 the particle stays, and at the next float above 2 it goes. The
// last row has a lonely time of 0, so only its NaN position can remove it.
TEST_F(FlushTest, AParticleEvaporatesOnceAloneForLongerThanTheVaporizeTime)
{
    physics::SPH::GetInstance()->m_vaporizeTime = 2.0f;
    struct Row
    {
        const char* name;
        float lonelyTime;
        Vec2 position;
        bool stays;
    };
    const Row rows[] = {
        {"not alone for long", 1, Vec2(0, 0), true},
        {"exactly the vaporize time", 2, Vec2(0, 0), true},
        {"a little longer", std::nextafter(2.0f, 3.0f), Vec2(0, 0), false},
        {"gone bad", 0, Vec2(std::nanf(""), 0), false},
    };
    for (const Row& row : rows)
    {
        const ParticlePtr particle(new physics::Particle(row.position, Vec2(0, 0)));
        particle->m_lonelyTime = row.lonelyTime;
        m_sim.AddParticle(particle);
        m_sim.FlushBadStuff();
        EXPECT_EQ(row.stays, m_sim.HasParticle(particle)) << row.name;
        EXPECT_EQ(row.stays, InBroadPhase(particle.Get())) << row.name;
        // Takes out the particles that stayed, so the next row starts with none.
        m_sim.ClearParticles();
    }
}

// Thousands can go in one step (a killer under a waterfall): the rest keep their order and the
// broad phase holds exactly them.
TEST_F(FlushTest, ManyParticlesLeaveAtOnceAndTheRestKeepTheirOrder)
{
    physics::SPH::GetInstance()->m_vaporizeTime = 2.0f;
    std::vector<ParticlePtr> kept;
    std::vector<ParticlePtr> gone;
    for (int i = 0; i < 3000; ++i)
    {
        const ParticlePtr particle(new physics::Particle(Vec2(0.01f * float(i), 0), Vec2(0, 0)));
        m_sim.AddParticle(particle);
        // Multiples of 3 get a lonely time of 3, which is 1000 particles. Those with i % 6 == 4
        // get a NaN velocity, which is 500 more. The remaining 1500 are kept, mixed in between the
        // others.
        if (i % 3 == 0)
            particle->m_lonelyTime = 3;
        else if (i % 3 == 1 && i % 2 == 0)
            particle->m_vel = Vec2(std::nanf(""), 0);
        (particle->m_lonelyTime > 2 || !(particle->m_vel == particle->m_vel) ? gone : kept)
            .push_back(particle);
    }
    // Lets the broad phase take in the whole batch of additions before the removals begin.
    m_sim.GetBroadPhase()->Update();
    m_sim.FlushBadStuff();
    // Compares element by element, so filling the gaps with particles from the end of the list
    // would fail here.
    EXPECT_EQ(kept, m_sim.GetParticles());
    size_t stillSwept = 0;
    for (const ParticlePtr& particle : gone)
        stillSwept += InBroadPhase(particle.Get()) ? 1 : 0;
    EXPECT_EQ(0u, stillSwept);
    // None of the removed particles is left, so an equal size means that the kept ones are all
    // still there.
    EXPECT_EQ(kept.size(), m_sim.GetBroadPhase()->GetSweptGeoms().size());
    // A full step on the thinned-out water must work and must not remove any more.
    m_sim.Step(true);
    EXPECT_EQ(kept.size(), m_sim.GetParticleCount());
}

TEST_F(FlushTest, JointsAndConstraintsThatAreNoLongerGoodAreDeactivatedAndRemoved)
{
    const GeomPtr a = MakeBox(Vec2(0, 0));
    const GeomPtr b = MakeBox(Vec2(3, 0));
    AddBody(a);
    const BodyPtr bodyB = AddBody(b);
    const util::SharedPtr<testsupport::RecordingJoint> joint(new testsupport::RecordingJoint(a, b));
    m_sim.AddJoint(joint);
    const util::SharedPtr<testsupport::RecordingConstraint> good(
        new testsupport::RecordingConstraint());
    const util::SharedPtr<testsupport::RecordingConstraint> bad(
        new testsupport::RecordingConstraint());
    m_sim.AddConstraint(good);
    m_sim.AddConstraint(bad);
    // With everything still good the flush must leave it all alone, so the removals below come
    // from what changes in between.
    m_sim.FlushBadStuff();
    EXPECT_TRUE(m_sim.HasJoint(joint));
    EXPECT_EQ(2u, m_sim.GetConstraints().size());

    // The joint itself is not touched: it stops being good because the body of one of its shapes
    // has left the simulation.
    m_sim.RemoveBody(bodyB);
    bad->good = false;
    m_sim.FlushBadStuff();
    EXPECT_FALSE(m_sim.HasJoint(joint));
    // Exactly one: a joint or constraint has to be told that it is leaving, but not twice.
    EXPECT_EQ(1, joint->deactivations);
    EXPECT_FALSE(m_sim.HasConstraint(bad));
    EXPECT_EQ(1, bad->deactivations);
    EXPECT_TRUE(m_sim.HasConstraint(good));
    EXPECT_EQ(0, good->deactivations);
}

// Covers two reasons for a cable to go: one of its bodies is missing, or cables are switched off,
// which removes even a cable that is still good.
TEST_F(FlushTest, CablesGoWhenNoLongerGoodAndAllGoWhenCablesAreOff)
{
    const physics::CablePtr kept =
        MakeCable({MakeBox(Vec2(0, 0)), MakeBox(Vec2(2, 0)), MakeBox(Vec2(4, 0))});
    const physics::CablePtr broken =
        MakeCable({MakeBox(Vec2(0, 5)), MakeBox(Vec2(2, 5)), MakeBox(Vec2(4, 5))});
    m_sim.AddCable(kept);
    m_sim.AddCable(broken);
    // An end body leaving does not mark the cable, but the cable finds it missing.
    m_sim.RemoveBody(BodyPtr(static_cast<physics::Body*>(broken->m_bodies.back().Get())));
    // Still marked good at this point; the flush is what finds the gap and changes the mark.
    EXPECT_TRUE(broken->m_isGood);
    m_sim.FlushBadStuff();
    EXPECT_EQ(std::vector<physics::CablePtr>{kept}, m_sim.GetCables());
    EXPECT_FALSE(broken->m_isGood);

    // The middle body points back to its cable through m_cable. The flush has to reset that
    // pointer, or the body would go on referring to a cable that the simulation has dropped.
    physics::AbstractBody* inner = kept->m_bodies[1].Get();
    m_sim.m_cablesEnabled = false;
    m_sim.FlushBadStuff();
    EXPECT_TRUE(m_sim.GetCables().empty());
    EXPECT_EQ(nullptr, inner->m_cable);
}

} // namespace
