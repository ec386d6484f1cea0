#include "physics/constraint/Hinge.h"
#include "SolverFixture.h"
#include "physics/body/Circle.h"
#include "physics/body/WorldGeom.h"
#include "support/FailureText.h"

#include <cmath>
#include <vector>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::GeomPtr;
using physics::Hinge;
using physics::HingePtr;

// Two unit boxes of density 2 (mass 2), A at the origin and B two units to the right, at rest
// and not in the world unless a test adds them.
class HingeTest : public testsupport::SolverTest
{
protected:
    HingeTest()
        : m_a(MakeBox(Vec2(0, 0))), m_b(MakeBox(Vec2(2, 0))), m_bodyA(MakeBody({m_a})),
          m_bodyB(MakeBody({m_b})), m_step(SolveStep())
    {
    }

    // Anchored at the shapes' centres unless told otherwise.
    HingePtr MakeHinge(Vec2 local0 = Vec2(0, 0), Vec2 local1 = Vec2(0, 0))
    {
        return HingePtr(new Hinge(m_a, m_b, local0, local1));
    }

    void ResetChanges() { SolverTest::ResetChanges({m_bodyA, m_bodyB}); }

    static void Iterate(Hinge& hinge, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            hinge.CalcImpulse(i, times);
            hinge.ApplyImpulse();
        }
    }

    GeomPtr m_a;
    GeomPtr m_b;
    BodyPtr m_bodyA;
    BodyPtr m_bodyB;
    physics::StepContext m_step;
};

TEST_F(HingeTest, ConstructionMapsTheWorldPointAndChecksBothShapes)
{
    testsupport::Place(*m_b, Vec2(2, 0), float(M_PI / 2));
    const Hinge hinge(m_a, m_b, Vec2(1, 1));
    EXPECT_TRUE(testsupport::Near(Vec2(1, 1), hinge.m_localAnchors[0]));
    EXPECT_TRUE(testsupport::Near(Vec2(1, 1), hinge.GetWorldAnchor(1)));
    EXPECT_TRUE(testsupport::Near(Vec2(1, 1), hinge.m_localAnchors[1]))
        << testsupport::Show(hinge.m_localAnchors[1]);
    // Every working value starts defined.
    EXPECT_EQ(0, hinge.m_motorEffMass);
    EXPECT_EQ(0, hinge.m_motorMaxImpulse);
    EXPECT_EQ(0, hinge.m_motorBias);
    EXPECT_EQ(0, hinge.m_motorImpulse);
    EXPECT_EQ(math::Infinity(), hinge.m_impulseLimit);
    EXPECT_TRUE(hinge.m_allowCable);

    const std::string text0 = testsupport::ThrownText<BadCoderException>(
        [&] { Hinge(GeomPtr(), m_b, Vec2(0, 0), Vec2(0, 0)); });
    EXPECT_NE(std::string::npos, text0.find("g0")) << text0;
    const std::string text1 =
        testsupport::ThrownText<BadCoderException>([&] { Hinge(m_a, GeomPtr(), Vec2(0, 0)); });
    EXPECT_NE(std::string::npos, text1.find("g1")) << text1;
}

// The pinned shapes stop colliding for as long as any hinge holds them, and a shape's hinge
// list gives a removed hinge's place to its last entry.
TEST_F(HingeTest, ActivationCountsNoCollideAndListsTheHinge)
{
    const GeomPtr c = MakeBox(Vec2(4, 0));
    MakeBody({c});
    const HingePtr first = MakeHinge();
    const HingePtr second = MakeHinge();
    const HingePtr third(new Hinge(m_a, c, Vec2(0, 0), Vec2(0, 0)));
    for (const HingePtr& hinge : {first, second, third})
        m_sim.AddConstraint(hinge);
    EXPECT_TRUE(m_a->IsNoCollide(m_b.Get()));
    EXPECT_TRUE(m_b->IsNoCollide(m_a.Get()));
    EXPECT_TRUE(c->IsNoCollide(m_a.Get()));
    ASSERT_EQ(3u, m_a->m_attachedHinges.size());

    m_sim.RemoveConstraint(first);
    ASSERT_EQ(2u, m_a->m_attachedHinges.size());
    EXPECT_EQ(third.Get(), m_a->m_attachedHinges[0]);
    EXPECT_EQ(second.Get(), m_a->m_attachedHinges[1]);
    ASSERT_EQ(1u, m_b->m_attachedHinges.size());
    EXPECT_EQ(second.Get(), m_b->m_attachedHinges[0]);
    EXPECT_TRUE(m_a->IsNoCollide(m_b.Get())) << "the second hinge still holds them";

    m_sim.RemoveConstraint(second);
    EXPECT_FALSE(m_a->IsNoCollide(m_b.Get()));
    EXPECT_FALSE(m_b->IsNoCollide(m_a.Get()));
    EXPECT_TRUE(m_b->m_attachedHinges.empty());
    EXPECT_TRUE(m_a->IsNoCollide(c.Get()));

    // Activation clears a break; the checks guard both directions.
    first->m_broken = true;
    first->Activate();
    EXPECT_FALSE(first->m_broken);
    const std::string twice =
        testsupport::ThrownText<BadCoderException>([&] { first->Activate(); });
    EXPECT_NE(std::string::npos, twice.find("!m_isInSim")) << twice;
    first->Deactivate();
    const std::string gone =
        testsupport::ThrownText<BadCoderException>([&] { first->Deactivate(); });
    EXPECT_NE(std::string::npos, gone.find("m_isInSim")) << gone;
    EXPECT_EQ(1u, m_a->m_attachedHinges.size());
}

TEST_F(HingeTest, GoodWhileBothBodiesAreInTheWorldAndItHoldsTwoShapes)
{
    const HingePtr hinge = MakeHinge();
    EXPECT_FALSE(hinge->IsGood()) << "bodies not in the world";
    m_sim.AddBody(m_bodyA);
    m_sim.AddBody(m_bodyB);
    EXPECT_TRUE(hinge->IsGood());
    hinge->m_broken = true;
    EXPECT_FALSE(hinge->IsGood());
    const HingePtr same(new Hinge(m_a, m_a, Vec2(0, 0), Vec2(1, 0)));
    EXPECT_FALSE(same->IsGood());

    util::VectorPOD<physics::AbstractBody*> bodies;
    hinge->GetBodies(bodies);
    ASSERT_EQ(2u, bodies.size());
    EXPECT_EQ(m_bodyA.Get(), bodies[0]);
    EXPECT_EQ(m_bodyB.Get(), bodies[1]);
    EXPECT_EQ(m_bodyB.Get(), hinge->GetOtherBody(m_bodyA.Get()));
    EXPECT_EQ(m_bodyA.Get(), hinge->GetOtherBody(m_bodyB.Get()));
    EXPECT_EQ(m_bodyA.Get(), hinge->GetOtherBody(nullptr));

    // A broken hinge leaves the world at the next flush, silently.
    hinge->m_broken = false;
    m_sim.AddConstraint(hinge);
    hinge->m_broken = true;
    m_sim.FlushBadStuff();
    EXPECT_FALSE(m_sim.HasConstraint(hinge));
    EXPECT_TRUE(m_log.Entries().empty());

    // A shape without a body makes the hinge sit out and go bad.
    m_b->SetBody(nullptr);
    EXPECT_FALSE(hinge->SolveInit(m_step));
    EXPECT_FALSE(hinge->IsGood());
    m_b->SetBody(m_bodyB.Get());
}

// With the bodies at rest only the position term is left: -a s d, d capped in length by
// "maxPositionCorrection".
TEST_F(HingeTest, ThePositionTermPullsTheAnchorsTogether)
{
    const struct
    {
        const char* name;
        float maxCorrection;
        Vec2 local1;
        Vec2 correction;
        Vec2 direction;
    } rows[] = {
        {"2 apart, uncapped", math::Infinity(), Vec2(0, 0), Vec2(2, 0), Vec2(1, 0)},
        {"2 apart, capped at 0.5", 0.5f, Vec2(0, 0), Vec2(0.5f, 0), Vec2(1, 0)},
        {"coincident", 0.5f, Vec2(-2, 0), Vec2(0, 0), Vec2(0, 0)},
    };
    const float a = m_step.joints.distance;
    for (const auto& row : rows)
    {
        m_sim.m_maxPositionCorrection = row.maxCorrection;
        m_step = SolveStep();
        ResetChanges();
        const HingePtr hinge = MakeHinge(Vec2(0, 0), row.local1);
        ASSERT_TRUE(hinge->SolveInit(m_step)) << row.name;
        EXPECT_TRUE(testsupport::Near(-a * row.correction, hinge->m_bias, 1e-4f))
            << row.name << ": " << testsupport::Show(hinge->m_bias);
        EXPECT_EQ(row.direction, hinge->m_direction) << row.name;
        EXPECT_TRUE(math::IsFinite(hinge->m_invEffMass(0, 0))) << row.name;
        EXPECT_EQ(Vec2(0, 0), m_bodyA->m_velChange) << row.name;
    }
}

// Iterated alone, the pin brings the relative anchor velocity change to the bias; a static
// side receives nothing.
TEST_F(HingeTest, IterationsReachTheBiasAndSpareAStaticBody)
{
    m_bodyB->m_vel = Vec2(0, 1);
    m_bodyB->m_angVel = 0.5f;
    for (bool staticA : {false, true})
    {
        m_bodyA->m_static = staticA;
        ResetChanges();
        const HingePtr hinge = MakeHinge(Vec2(1, 0), Vec2(-1, 0.2f));
        ASSERT_TRUE(hinge->SolveInit(m_step));
        Iterate(*hinge, 30);
        EXPECT_TRUE(
            testsupport::Near(hinge->m_bias, physics::RelativeVelocityChange(*hinge), 1e-3f))
            << staticA;
        EXPECT_LT(hinge->m_error, 1e-6f) << staticA;
        if (staticA)
        {
            EXPECT_EQ(Vec2(0, 0), m_bodyA->m_velChange);
            EXPECT_EQ(0, m_bodyA->m_angVelChange);
        }
    }
    m_bodyB->m_static = true;
    m_bodyA->m_static = true;
    EXPECT_FALSE(MakeHinge()->SolveInit(m_step)) << "both static";
}

TEST_F(HingeTest, LimitsBreakTheHinge)
{
    // The distance limit, in SolveInit before any impulse.
    m_bodyB->m_vel = Vec2(1, 0);
    const HingePtr far = MakeHinge();
    far->m_accImpulse = Vec2(3, 0);
    far->m_distanceLimit = 1.5f;
    EXPECT_FALSE(far->SolveInit(m_step));
    EXPECT_TRUE(far->m_broken);
    EXPECT_EQ(Vec2(0, 0), m_bodyA->m_velChange) << "no warm start";
    far->m_broken = false;
    far->m_distanceLimit = 2.5f;
    EXPECT_TRUE(far->SolveInit(m_step));
    EXPECT_FALSE(far->m_broken);

    // The impulse limit: a limit of 0 breaks at the first non-zero total, whose impulse is not
    // applied; +infinity never breaks.
    for (float limit : {0.0f, math::Infinity()})
    {
        m_sim.m_warmStart = false;
        m_step = SolveStep();
        ResetChanges();
        const HingePtr hinge = MakeHinge();
        hinge->m_impulseLimit = limit;
        ASSERT_TRUE(hinge->SolveInit(m_step));
        Iterate(*hinge, 5);
        EXPECT_EQ(limit == 0, hinge->m_broken) << limit;
        EXPECT_EQ(limit == 0, m_bodyB->m_velChange == Vec2(0, 0)) << limit;
        if (limit == 0)
        {
            hinge->CalcImpulse(5, 5);
            EXPECT_EQ(0, hinge->m_error) << "a broken hinge has no error";
        }
    }
}

TEST_F(HingeTest, TheMotorIsBoundedByItsTorque)
{
    m_sim.m_warmStart = true;
    m_sim.m_warmStartFactor = 0.5f;
    m_step = SolveStep();
    const physics::HingeCoefficients& k = m_step.joints;
    const float ii = m_bodyA->m_inertiaInv;
    const struct
    {
        const char* name;
        float torque;
        float speed;
        float warmTotal;
        float expectedTotal;
    } rows[] = {
        // 2 warm-started to 1, worked back to the bound 0.
        {"torque 0", 0, 5, 2, 0},
        {"torque 3", 3, 1000, 0, 1 / (2 * ii + k.regularization) * k.timeStep * 3},
        {"torque -3", -3, 1000, 0, 1 / (2 * ii + k.regularization) * k.timeStep * 3},
        {"reverse, torque -3", -3, -1000, 0, -1 / (2 * ii + k.regularization) * k.timeStep * 3},
    };
    for (const auto& row : rows)
    {
        ResetChanges();
        const HingePtr hinge = MakeHinge(Vec2(1, 0), Vec2(-1, 0));
        hinge->m_motor = true;
        hinge->m_motorTorque = row.torque;
        hinge->m_motorSpeed = row.speed;
        hinge->m_motorAccImpulse = row.warmTotal;
        ASSERT_TRUE(hinge->SolveInit(m_step)) << row.name;
        EXPECT_FLOAT_EQ(row.warmTotal / 2, hinge->m_motorAccImpulse) << row.name;
        Iterate(*hinge, 10);
        EXPECT_NEAR(row.expectedTotal, hinge->m_motorAccImpulse, 1e-5f) << row.name;
        EXPECT_NEAR(row.expectedTotal * ii, m_bodyB->m_angVelChange, 1e-4f) << row.name;
        EXPECT_NEAR(-row.expectedTotal * ii, m_bodyA->m_angVelChange, 1e-4f) << row.name;
    }
}

// The warm start re-applies the totals scaled by the setting times the hinge's own factor;
// with warm starting off both totals are cleared.
TEST_F(HingeTest, WarmStartScalesBothTotals)
{
    const struct
    {
        const char* name;
        bool warmStart;
        float ownFactor;
        float scale;
    } rows[] = {
        {"defaults", true, 1, 0.5f},
        {"the drag tool's factor", true, 0.25f, 0.125f},
        {"off", false, 1, 0},
    };
    for (const auto& row : rows)
    {
        m_sim.m_warmStart = row.warmStart;
        m_step = SolveStep();
        ResetChanges();
        const HingePtr hinge = MakeHinge(Vec2(1, 0), Vec2(-1, 0));
        hinge->m_warmStartFactor = row.ownFactor;
        hinge->m_motor = true;
        hinge->m_accImpulse = Vec2(0, 4);
        hinge->m_motorAccImpulse = 8;
        ASSERT_TRUE(hinge->SolveInit(m_step)) << row.name;
        EXPECT_EQ(Vec2(0, 4 * row.scale), hinge->m_accImpulse) << row.name;
        EXPECT_EQ(8 * row.scale, hinge->m_motorAccImpulse) << row.name;
        // Mass 2: the impulse moves B by half of it, A the other way.
        EXPECT_TRUE(testsupport::Near(Vec2(0, 2 * row.scale), m_bodyB->m_velChange)) << row.name;
        EXPECT_TRUE(testsupport::Near(Vec2(0, -2 * row.scale), m_bodyA->m_velChange)) << row.name;
    }
}

// A pendulum world: gravity on, no air, hinges hung from the world geometry.
class HingeWorldTest : public testsupport::SolverTest
{
protected:
    HingeWorldTest()
    {
        m_sim.m_gravity = Vec2(0, -9.8f);
        m_sim.m_airSwitch = false;
    }

    HingePtr Pin(const GeomPtr& geom0, const GeomPtr& geom1, Vec2 point)
    {
        const HingePtr hinge(new Hinge(geom0, geom1, point));
        m_sim.AddConstraint(hinge);
        return hinge;
    }

    GeomPtr World() const { return m_sim.GetWorldGeom(); }
};

// A small bob on a length of 1 swings with the period of the ideal pendulum.
TEST_F(HingeWorldTest, APendulumSwingsWithTheIdealPeriod)
{
    const float length = 1;
    const float amplitude = 0.05f;
    const GeomPtr bob(new physics::Circle(0.02f, Vec2(0, 0)));
    testsupport::Place(*bob, length * Vec2(std::sin(amplitude), -std::cos(amplitude)), 0);
    const BodyPtr body = AddBody(bob);
    Pin(World(), bob, Vec2(0, 0));
    // The steps at which the bob crosses the vertical from right to left.
    std::vector<int> crossings;
    float previous = body->m_pos.x;
    for (int step = 0; step < 1000 && crossings.size() < 4; ++step)
    {
        m_sim.SingleStep();
        if (previous > 0 && body->m_pos.x <= 0)
            crossings.push_back(step);
        previous = body->m_pos.x;
    }
    ASSERT_EQ(4u, crossings.size());
    const float period = (crossings[3] - crossings[0]) / 3.0f * m_sim.m_timeDelta.Get();
    const float ideal = float(2 * M_PI * std::sqrt(length / 9.8f));
    EXPECT_NEAR(ideal, period, 0.01f * ideal);
    EXPECT_NEAR(length, body->m_pos.Length(), 1e-3f);
}

// Twenty links hung from the world at a slant swing down and stay joined.
TEST_F(HingeWorldTest, AHangingChainKeepsItsLength)
{
    const int links = 20;
    const float slant = 0.3f;
    const Vec2 along(std::sin(slant), -std::cos(slant));
    std::vector<HingePtr> hinges;
    GeomPtr previous = World();
    for (int i = 0; i < links; ++i)
    {
        const GeomPtr link = MakeBox(Vec2(0, 0), Vec2(0.2f, 1));
        testsupport::Place(*link, (float(i) + 0.5f) * along, slant);
        AddBody(link);
        hinges.push_back(Pin(previous, link, float(i) * along));
        previous = link;
    }
    float worst = 0;
    for (int step = 0; step < 300; ++step)
    {
        m_sim.SingleStep();
        for (const HingePtr& hinge : hinges)
            worst = std::max(worst, (hinge->GetWorldAnchor(1) - hinge->GetWorldAnchor(0)).Length());
    }
    EXPECT_LT(worst, 0.01f);
    const Vec2 end = math::TransformPoint(previous->GetWorldTransform(), Vec2(0, -0.5f));
    EXPECT_NEAR(float(links), end.Length(), 0.5f);
    EXPECT_EQ(size_t(links), m_sim.GetConstraints().size());
}

} // namespace
