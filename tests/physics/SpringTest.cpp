#include "SolverFixture.h"
#include "physics/body/Circle.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/SpringConstraint.h"
#include "physics/constraint/SpringJoint.h"
#include "physics/water/Particle.h"

#include <cmath>
#include <vector>

namespace
{

using math::Vec2;
using physics::AppliedForce;
using physics::BodyPtr;
using physics::GeomPtr;
using physics::SpringConstraint;
using physics::SpringConstraintPtr;
using physics::SpringJoint;
using physics::SpringJointPtr;

// Two unit boxes of mass 2 in the world, A at the origin and B three units to the right.
class SpringTest : public testsupport::SolverTest
{
protected:
    SpringTest()
        : m_a(MakeBox(Vec2(0, 0))), m_b(MakeBox(Vec2(3, 0))), m_bodyA(AddBody(m_a)),
          m_bodyB(AddBody(m_b))
    {
    }

    SpringJointPtr MakeSpring(Vec2 end0 = Vec2(0, 0), Vec2 end1 = Vec2(3, 0))
    {
        return SpringJointPtr(new SpringJoint(m_a, m_b, end0, end1));
    }

    void ClearForces()
    {
        for (const BodyPtr& body : {m_bodyA, m_bodyB})
        {
            body->m_force = Vec2(0, 0);
            body->m_torque = 0;
            body->m_appliedForces.clear();
        }
    }

    GeomPtr m_a;
    GeomPtr m_b;
    BodyPtr m_bodyA;
    BodyPtr m_bodyB;
};

TEST_F(SpringTest, ConstantsFollowTheMassesAndStayNaNUntilFinite)
{
    // 1000 x (1 / (1/2 + 1/2)) x 1: k = 1000, c = 2 sqrt(1000) x 1.
    const SpringJointPtr spring = MakeSpring();
    EXPECT_EQ(3, spring->GetLength());
    EXPECT_FLOAT_EQ(1000, spring->m_stiffness);
    EXPECT_FLOAT_EQ(2 * std::sqrt(1000.0f), spring->m_damping);
    EXPECT_EQ(3, spring->m_activeLength);
    spring->SetStrengthFactor(0.5f);
    spring->SetDampingFactor(0.1f);
    spring->SetLength(2);
    EXPECT_FLOAT_EQ(500, spring->m_stiffness);
    EXPECT_FLOAT_EQ(0.2f * std::sqrt(500.0f), spring->m_damping);
    EXPECT_EQ(2, spring->m_activeLength);

    // Both ends immovable: the constants stay NaN and nothing is applied or recorded.
    m_bodyA->m_static = true;
    m_bodyB->m_static = true;
    const SpringJointPtr stuck = MakeSpring(Vec2(0, 0), Vec2(4, 0));
    EXPECT_TRUE(std::isnan(stuck->m_stiffness));
    EXPECT_TRUE(std::isnan(stuck->m_damping));
    EXPECT_TRUE(std::isnan(stuck->m_activeLength));
    stuck->ApplyForce(m_sim.MakeStepContext());
    EXPECT_TRUE(m_bodyA->m_appliedForces.empty());
    EXPECT_TRUE(m_bodyB->m_appliedForces.empty());
    // An infinite spring force keeps the previous constants.
    m_bodyB->m_static = false;
    stuck->UpdateConstants();
    EXPECT_FLOAT_EQ(2000, stuck->m_stiffness);
    m_sim.m_springForce = math::Infinity();
    stuck->SetLength(1);
    stuck->ApplyForce(m_sim.MakeStepContext());
    EXPECT_FLOAT_EQ(2000, stuck->m_stiffness);
    EXPECT_EQ(4, stuck->m_activeLength);
    EXPECT_TRUE(m_bodyB->m_appliedForces.empty());
}

// Both ends at the centres, so the effective mass is linear: k = 1000, c = 2 sqrt(1000).
TEST_F(SpringTest, TheForceIsStiffnessTimesStretchPlusDamping)
{
    const float c = 2 * std::sqrt(1000.0f);
    const struct
    {
        const char* name;
        float restLength;
        Vec2 velB;
        Vec2 forceOnA;
    } rows[] = {
        {"at rest length", 3, Vec2(0, 0), Vec2(0, 0)},
        {"stretched by 0.5", 2.5f, Vec2(0, 0), Vec2(500, 0)},
        {"compressed by 1", 4, Vec2(0, 0), Vec2(-1000, 0)},
        {"moving apart", 3, Vec2(0.5f, 0), Vec2(0.5f * c, 0)},
        {"moving across", 3, Vec2(0, 1), Vec2(0, 0)},
    };
    for (const auto& row : rows)
    {
        ClearForces();
        m_bodyB->m_vel = row.velB;
        const SpringJointPtr spring = MakeSpring();
        spring->SetLength(row.restLength);
        spring->ApplyForce(m_sim.MakeStepContext());
        EXPECT_TRUE(testsupport::Near(row.forceOnA, m_bodyA->m_force, 1e-2f))
            << row.name << ": " << testsupport::Show(m_bodyA->m_force);
        EXPECT_TRUE(testsupport::Near(-row.forceOnA, m_bodyB->m_force, 1e-2f)) << row.name;
        ASSERT_EQ(1u, m_bodyA->m_appliedForces.size()) << row.name;
        const AppliedForce& record = m_bodyB->m_appliedForces[0];
        EXPECT_EQ(5, record.kind) << row.name;
        EXPECT_TRUE(testsupport::Near(-row.forceOnA, record.force, 1e-2f)) << row.name;
    }
}

// Off-centre ends turn the bodies, and a static end is recorded without being pushed.
TEST_F(SpringTest, AStaticEndIsRecordedButNotMoved)
{
    m_bodyA->m_static = true;
    const SpringJointPtr spring = MakeSpring(Vec2(0, 0.5f), Vec2(3, 0.5f));
    spring->SetLength(2);
    spring->ApplyForce(m_sim.MakeStepContext());
    EXPECT_EQ(Vec2(0, 0), m_bodyA->m_force);
    EXPECT_EQ(0, m_bodyA->m_torque);
    ASSERT_EQ(1u, m_bodyA->m_appliedForces.size());
    EXPECT_EQ(5, m_bodyA->m_appliedForces[0].kind);
    EXPECT_TRUE(testsupport::Near(Vec2(0, 0.5f), m_bodyA->m_appliedForces[0].offset));
    // B alone moves: k = 1000 x mass along the line, pulling toward A above its centre.
    const float ii = m_bodyB->m_inertiaInv;
    const float mass = 1 / (0.5f + ii * 0.25f);
    const float k = 1000 * mass;
    EXPECT_NEAR(-k, m_bodyB->m_force.x, 1e-2f);
    EXPECT_NEAR(-0.5f * -k, m_bodyB->m_torque, 1e-2f);
    EXPECT_FLOAT_EQ(k, spring->m_stiffness);
}

// The ends coincide: the effective mass has no turning part and the force acts along x from
// a length of 1e-6, pushing B toward +x.
TEST_F(SpringTest, CoincidentEndsPushAlongX)
{
    const SpringJointPtr spring = MakeSpring(Vec2(1, 1), Vec2(1, 1));
    EXPECT_EQ(0, spring->GetLength());
    spring->SetLength(1);
    spring->ApplyForce(m_sim.MakeStepContext());
    EXPECT_FLOAT_EQ(1000, spring->m_stiffness);
    EXPECT_NEAR(1000 * (1 - 1e-6f), m_bodyB->m_force.x, 1e-3f);
    EXPECT_NEAR(-1000 * (1 - 1e-6f), m_bodyA->m_force.x, 1e-3f);
    EXPECT_EQ(0, m_bodyB->m_force.y);
}

TEST_F(SpringTest, EnergyIsTakenHalfAStepAhead)
{
    const SpringJointPtr spring = MakeSpring();
    EXPECT_EQ(0, spring->CalcEnergy());
    // At rest length but parting at 2: half a step of 0.01 adds 0.01 to the length.
    m_bodyB->m_vel = Vec2(2, 0);
    EXPECT_NEAR(0.5f * 1000 * 0.01f * 0.01f, spring->CalcEnergy(), 1e-4f);
    spring->SetLength(2);
    EXPECT_NEAR(0.5f * 1000 * 1.01f * 1.01f, spring->CalcEnergy(), 1e-2f);
}

// A shape whose body is not a rigid body leaves the spring inert.
TEST_F(SpringTest, ABodyThatIsNotRigidMakesTheSpringInert)
{
    const SpringJointPtr spring = MakeSpring();
    m_sim.AddJoint(spring);
    EXPECT_TRUE(spring->IsGood());
    const GeomPtr loose = MakeBox(Vec2(5, 0));
    const physics::ParticlePtr particle(new physics::Particle(Vec2(5, 0), Vec2(0, 0)));
    loose->SetBody(particle.Get());
    const SpringJointPtr inert(new SpringJoint(m_a, loose, Vec2(0, 0), Vec2(5, 0)));
    EXPECT_FALSE(inert->IsGood());
    inert->ApplyForce(m_sim.MakeStepContext());
    EXPECT_TRUE(m_bodyA->m_appliedForces.empty());
    EXPECT_EQ(0, inert->CalcEnergy());
    EXPECT_TRUE(std::isnan(inert->m_stiffness));
    loose->SetBody(nullptr);

    // A body that left the world: the flush drops the spring.
    m_sim.RemoveBody(m_bodyB);
    EXPECT_FALSE(spring->IsGood());
    m_sim.FlushBadStuff();
    EXPECT_FALSE(m_sim.HasJoint(spring));

    const std::string text = testsupport::ThrownText<std::runtime_error>(
        [&] { SpringJoint(GeomPtr(), m_b, Vec2(0, 0), Vec2(1, 0)); });
    EXPECT_NE(std::string::npos, text.find("Tried to dereference a NULL")) << text;
}

// The period and decay of the oscillation, from the upward crossings and the peaks.
struct Oscillation
{
    float omega;
    float dampingRatio;
};

// A body on a spring to the world body, without gravity or air, started stretched by 0.1.
class SpringWorldTest : public testsupport::SolverTest
{
protected:
    SpringWorldTest() { m_sim.m_airSwitch = false; }

    template <class Step> Oscillation Measure(const BodyPtr& body, Step step, float rest)
    {
        std::vector<float> peaks;
        std::vector<int> peakSteps;
        float before = body->m_pos.x;
        float now = before;
        for (int i = 0; i < 2000 && peaks.size() < 4; ++i)
        {
            step();
            const float after = body->m_pos.x;
            if (i > 0 && now > before && now >= after && now > rest)
            {
                peaks.push_back(now - rest);
                peakSteps.push_back(i - 1);
            }
            before = now;
            now = after;
        }
        EXPECT_EQ(4u, peaks.size());
        if (peaks.size() < 4)
            return {0, 0};
        const float h = m_sim.m_timeDelta.Get();
        const float period = (peakSteps[3] - peakSteps[0]) / 3.0f * h;
        const float damped = float(2 * M_PI) / period;
        // Peaks fall by exp(-zeta omega T) per period.
        const float decay = std::log(peaks[0] / peaks[3]) / 3 / period;
        const float omega = std::sqrt(damped * damped + decay * decay);
        return {omega, decay / omega};
    }
};

// k_eff = springForce x m x strength, so omega = sqrt(1000 x 0.1) = 10 and the damping ratio
// is the damping factor.
TEST_F(SpringWorldTest, ASpringToTheWorldOscillatesAtItsNaturalFrequency)
{
    const GeomPtr bob(new physics::Circle(0.1f, Vec2(1.1f, 0)));
    const BodyPtr body = AddBody(bob);
    const SpringJointPtr spring(
        new SpringJoint(m_sim.GetWorldGeom(), bob, Vec2(0, 0), Vec2(1.1f, 0)));
    spring->SetLength(1);
    spring->SetStrengthFactor(0.1f);
    spring->SetDampingFactor(0.05f);
    m_sim.AddJoint(spring);
    const Oscillation o = Measure(
        body, [this] { m_sim.SingleStep(); }, 1);
    EXPECT_NEAR(10, o.omega, 0.1f);
    EXPECT_NEAR(0.05f, o.dampingRatio, 0.005f);
}

TEST_F(SpringWorldTest, TheSpringConstraintActsThroughItsSolverRow)
{
    const GeomPtr bob(new physics::Circle(0.1f, Vec2(1.5f, 0)));
    const BodyPtr body = AddBody(bob);
    const GeomPtr world = m_sim.GetWorldGeom();
    const SpringConstraintPtr spring(new SpringConstraint(world, bob, Vec2(0, 0), Vec2(1.5f, 0)));
    spring->SetLength(1);
    EXPECT_TRUE(spring->IsGood());
    EXPECT_FALSE(
        SpringConstraintPtr(new SpringConstraint(bob, bob, Vec2(0, 0), Vec2(1, 0)))->IsGood());

    // One row alone: its first impulse reaches the bias, pulling B toward the world's end.
    ASSERT_TRUE(spring->SolveInit(SolveStep()));
    const float k = spring->m_stiffness;
    const float c = spring->m_damping;
    const float h = 0.01f;
    EXPECT_FLOAT_EQ(1000 * body->m_mass, k);
    EXPECT_EQ(Vec2(-1, 0), spring->m_direction);
    EXPECT_FLOAT_EQ(body->m_mass, spring->m_effectiveMass);
    const float d = 4 * c / (k * h);
    const physics::JointCoefficients& row = spring->m_coefficients;
    EXPECT_FLOAT_EQ(4 / (h * (k * h + 4 * c)) - 1 / body->m_mass, row.regularization);
    EXPECT_FLOAT_EQ(d / (1 + d), row.velocity);
    EXPECT_FLOAT_EQ(4 / ((1 + d) * h), row.distance);
    EXPECT_FLOAT_EQ(h / 2, row.acceleration);
    EXPECT_EQ(h, row.timeStep);
    EXPECT_FLOAT_EQ(spring->m_softMass * row.distance * 0.5f, spring->m_bias);
    for (int i = 0; i < 3; ++i)
    {
        spring->CalcImpulse(i, 3);
        spring->ApplyImpulse();
    }
    EXPECT_NEAR(-spring->m_bias / body->m_mass, body->m_velChange.x, 1e-4f);
    EXPECT_NEAR(spring->m_bias, spring->m_accImpulse, 1e-4f);
    EXPECT_NEAR(0.5f * k * 0.25f, spring->CalcEnergy(), 1e-3f);

    // In the world it swings about its rest length and settles there.
    body->m_velChange = Vec2(0, 0);
    m_sim.AddConstraint(spring);
    for (int i = 0; i < 500; ++i)
        m_sim.SingleStep();
    EXPECT_NEAR(1, body->m_pos.x, 1e-2f);
    EXPECT_NEAR(0, body->m_vel.x, 1e-2f);

    // A spring of no stiffness sits out instead of spreading NaN.
    spring->SetStrengthFactor(0);
    EXPECT_FALSE(spring->SolveInit(SolveStep()));
}

} // namespace
