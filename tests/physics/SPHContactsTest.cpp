/*
 * Tests how water particles meet shapes and each other: contacts and field records, rest on a
 * floor, wall friction, velocity smoothing and the density constraints. The tests place a few
 * particles and run one phase, such as CalcContacts or UpdateWater, and then compare the
 * particles' state with values worked out by hand. Smoothing and the constraint calls rely on the
 * neighbour lists and densities of the last UpdateWater, so it has to run again whenever positions
 * or the radius change.
 */
#include "WaterFixture.h"
#include "physics/body/Plane.h"
#include "physics/water/SPH.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{

using math::Vec2;
using physics::ParticlePtr;

class WaterContactTest : public testsupport::WaterTest
{
};

// A 2 x 2 box at the origin; its top face is at y = 1.
TEST_F(WaterContactTest, ParticlesTouchShapesByTheFieldAndPenetrationRanges)
{
    const physics::BodyPtr body = AddBody(MakeBox(Vec2(0, 0), Vec2(2, 2)));
    // With e the height above the face, the expected depth is 0.005 - e and the expected field
    // distance is 0.04 + e. At y = 1.001 the depth is 0.004; at y = 1.05 the distance is 0.09. At
    // 1.07 it would be 0.11, which is already out of range.
    const struct
    {
        const char* name;
        bool geometryFields;
        float y;
        bool contact;
        float depth;
        bool field;
        float fieldDist;
    } cases[] = {
        {"0.006 above", false, 1.006f, false, 0, false, 0},
        {"0.001 above", false, 1.001f, true, 0.004f, false, 0},
        {"0.001 inside", false, 0.999f, true, 0.006f, false, 0},
        {"fields, 0.05 outside", true, 1.05f, false, 0, true, 0.09f},
        {"fields, at the surface", true, 1, true, 0.005f, true, 0.04f},
        {"fields, 0.07 outside", true, 1.07f, false, 0, false, 0},
    };
    for (const auto& row : cases)
    {
        m_sph.m_geometryFields = row.geometryFields;
        const ParticlePtr particle = AddParticle(Vec2(0.3f, row.y));
        // Stale records go at the start of the contact phase.
        m_sph.AddGeomContact(particle.Get(), nullptr, Vec2(1, 0), 0);
        // If the record planted above survived this call, the count of field contacts below would
        // be one too high in each row.
        m_sim.CalcContacts();
        ASSERT_EQ(row.contact ? 1u : 0u, m_sim.GetContacts().size()) << row.name;
        if (row.contact)
        {
            // The particle is body A, and the normal points from it down into the box.
            const physics::Contact& contact = *m_sim.GetContacts()[0];
            EXPECT_EQ(particle.Get(), contact.m_bodyA) << row.name;
            EXPECT_EQ(body.Get(), contact.m_bodyB) << row.name;
            EXPECT_TRUE(testsupport::Near(Vec2(0, -1), contact.m_normal)) << row.name;
            EXPECT_NEAR(row.depth, contact.m_depth, 1e-6f) << row.name;
        }
        ASSERT_EQ(row.field ? 1u : 0u, particle->m_geomContacts.size()) << row.name;
        if (row.field)
        {
            EXPECT_EQ(body.Get(), particle->m_geomContacts[0].body) << row.name;
            EXPECT_NEAR(row.fieldDist, particle->m_geomContacts[0].dist, 1e-6f) << row.name;
            EXPECT_TRUE(testsupport::Near(Vec2(0, -1), particle->m_geomContacts[0].normal))
                << row.name;
        }
        m_sim.ClearParticles();
    }
}

// Its contact holds a particle at the non-penetration distance less the target penetration,
// 0.004 above the floor; one that began only inside the floor would throw it back out of reach
// every few steps.
TEST_F(WaterContactTest, AParticleDroppedOnAFloorComesToRest)
{
    // The plane's normal is (0, 1) and its offset 0, so the floor is the line y = 0.
    m_sim.GetWorldBody()->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, 0))));
    m_sim.m_gravity = Vec2(0, -9.8f);
    const ParticlePtr particle = AddParticle(Vec2(0, 0.02f));
    float fastest = 0;
    for (int step = 1; step <= 200; ++step)
    {
        m_sim.Step(true);
        // The first hundred steps are left for falling and settling; the drop of 0.016 takes about
        // 0.06 s.
        if (step > 100)
            fastest = std::max(fastest, particle->m_vel.Length());
    }
    EXPECT_LT(fastest, 1e-3f) << "in the second second";
    EXPECT_NEAR(0.004f, particle->m_pos.y, 2e-4f);
}

// With "bodin" the water only rubs along the walls of its geometry fields.
TEST_F(WaterContactTest, GeometryFrictionDragsWaterAndBodyAlongTheSurfaceTangent)
{
    m_sph.m_bodin = true;
    m_sph.m_geometryFields = true;
    const struct
    {
        const char* name;
        float geomFriction;
        bool bodyStatic;
    } cases[] = {{"moving body", 0.005f, false}, {"static body", 0.005f, true}, {"off", 0, false}};
    for (const auto& row : cases)
    {
        m_sph.m_geomFriction = row.geomFriction;
        const physics::BodyPtr body = AddBody(MakeBox(Vec2(0, 0), Vec2(2, 2)));
        body->m_static = row.bodyStatic;
        body->m_vel = Vec2(1, 0);
        body->m_angVel = 0.5f;
        const ParticlePtr particle = AddParticle(Vec2(0.4f, 1.02f), Vec2(0.2f, 0));
        m_sim.CalcContacts();
        ASSERT_EQ(1u, particle->m_geomContacts.size()) << row.name;
        // The particle is 0.02 above the face, which makes this 0.06 by the rule of the first
        // test.
        const float dist = particle->m_geomContacts[0].dist;
        // Clears what the body has gathered so far, so that the checks see the water's forces
        // alone.
        body->m_force = Vec2(0, 0);
        body->m_torque = 0;
        UpdateWater();

        // The wall's normal into the shape is (0, -1), so the tangent is (1, 0); the body's
        // surface moves at 1 - 0.5 * 1.02 there, the particle at 0.2.
        const float slip = 1 - 0.5f * 1.02f - 0.2f;
        // Set after the update: the expected force takes the poly6 kernel for wall friction
        // whichever kernel the water itself used.
        m_sph.m_spikyKernel = false;
        // With the default radius Kernel(0.06) is about 411, so the force is 0.005 * 411 * 0.29,
        // or about 0.6, far above the tolerances.
        const float force = row.geomFriction * m_sph.Kernel(dist) * slip;
        EXPECT_NEAR(force, particle->m_force.x, 1e-6f) << row.name;
        EXPECT_NEAR(0, particle->m_force.y, 1e-7f) << row.name;
        if (row.bodyStatic || row.geomFriction == 0)
        {
            EXPECT_EQ(Vec2(0, 0), body->m_force) << row.name;
            EXPECT_EQ(0, body->m_torque) << row.name;
        }
        else
        {
            EXPECT_NEAR(-force, body->m_force.x, 1e-6f) << row.name;
            // The torque is x * Fy - y * Fx. Fy is 0 and Fx is -force, which leaves 1.02 * force
            // whatever the particle's x.
            EXPECT_NEAR(1.02f * force, body->m_torque, 1e-6f) << row.name;
        }
        if (row.geomFriction != 0)
        {
            // The wall moves at 0.49 and the particle at 0.2, so the water must be dragged
            // forward.
            EXPECT_GT(particle->m_force.x, 0) << row.name;
        }
        m_sim.ClearParticles();
        m_sim.RemoveBody(body);
    }
}

TEST_F(WaterContactTest, SmoothingWorksOnlyOnParticlesTheConstraintPathLeaves)
{
    const ParticlePtr a = AddParticle(Vec2(0, 0), Vec2(1, 0));
    const ParticlePtr b = AddParticle(Vec2(0.04f, 0), Vec2(0, 2));
    const ParticlePtr lone = AddParticle(Vec2(3, 0), Vec2(0, -1));
    // Builds the neighbour lists that the smoothing below averages over.
    UpdateWater();
    m_sph.VelocitySmoothing();
    EXPECT_EQ(Vec2(1, 0), a->m_vel) << "the force path leaves no working particles";
    EXPECT_EQ(Vec2(0, 2), b->m_vel);

    physics::SPH::s_constraintBasedForTests = true;
    m_sph.m_velocitySmoothing = false;
    m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f);
    m_sph.VelocitySmoothing();
    EXPECT_EQ(Vec2(1, 0), a->m_vel) << "switched off";
    m_sph.m_velocitySmoothing = true;
    m_sph.VelocitySmoothing();
    // Each new velocity is the kernel-weighted mean over the particle and its neighbour: a gets
    // (w0 * (1, 0) + w * (0, 2)) / (w0 + w). Both means use the velocities from before the
    // smoothing; feeding a's new velocity into b's mean would fail the second check.
    const float w0 = m_sph.Kernel(0);
    const float w = m_sph.Kernel(0.04f);
    EXPECT_TRUE(testsupport::Near(Vec2(w0, 2 * w) / (w0 + w), a->m_vel))
        << testsupport::Show(a->m_vel);
    EXPECT_TRUE(testsupport::Near(Vec2(w, 2 * w0) / (w0 + w), b->m_vel))
        << testsupport::Show(b->m_vel);
    EXPECT_EQ(Vec2(0, -1), lone->m_vel);
}

// SPOOK with d = 5 steps, k = 1e8 and h = 0.01; a compressed pair gets constraints that push
// it apart, a lone particle none.
TEST_F(WaterContactTest, TheConstraintPathBuildsAndSolvesDensityConstraints)
{
    const ParticlePtr a = AddParticle(Vec2(0, 0));
    const ParticlePtr b = AddParticle(Vec2(0.03f, 0));
    const ParticlePtr lone = AddParticle(Vec2(3, 0));
    // A stale multiplier. With warm starting off, the constraint setup must reset it to 0 even
    // though this particle gets no constraint.
    lone->m_lambda = 7;
    UpdateWater();
    m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f);
    EXPECT_TRUE(m_sph.m_constraintParticles.empty()) << "not constraint-based";
    EXPECT_EQ(0, m_sph.m_spookA);

    physics::SPH::s_constraintBasedForTests = true;
    m_sim.m_warmStart = false;
    m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f);
    // Here h is the time step: 4 / (h(1 + 4d)) is about 19.05, 4d / (1 + 4d) about 0.952 and 4 /
    // (h * h * k(1 + 4d)) about 1.9e-5.
    EXPECT_NEAR(4 / (0.01 * 21), m_sph.m_spookA, 1e-3);
    EXPECT_NEAR(20.0 / 21, m_sph.m_spookB, 1e-6);
    EXPECT_NEAR(4 / (1e-4 * 1e8 * 21), m_sph.m_spookEps, 1e-9);
    EXPECT_FLOAT_EQ(0.005f, m_sph.m_halfDt);
    // The lone particle is left out although its own kernel alone gives it a density above 1.
    ASSERT_EQ(2u, m_sph.m_constraintParticles.size());
    EXPECT_EQ(0, lone->m_lambda);
    // A particle's own gradient is minus the sum of its neighbours' gradients. With one neighbour
    // the two have equal length, which gives the factor 2 in the inverse diagonal below.
    const physics::ParticleNeighbor& own = a->m_neighbors[0];
    const physics::ParticleNeighbor& other = a->m_neighbors[1];
    EXPECT_TRUE(testsupport::Near(-1 * other.grad, own.grad));
    EXPECT_LT(other.grad.x, 0);
    EXPECT_FLOAT_EQ(0.007853982f / (2 * other.grad.SqrLength()), a->m_invDiag);
    EXPECT_FLOAT_EQ(-m_sph.m_spookA * (a->m_density - 1), a->m_rightSide);

    for (int i = 0; i < 10; ++i)
        m_sph.ConstraintIteration();
    EXPECT_LT(a->m_lambda, 0) << "the pair is over-dense";
    EXPECT_LT(a->m_velChange.x, 0) << "pushed apart";
    EXPECT_GT(b->m_velChange.x, 0);
    // The particles have equal mass, so opposite velocity changes mean that momentum is kept.
    EXPECT_NEAR(0, a->m_velChange.x + b->m_velChange.x, 1e-5f);

    // Under-dense particles get no constraint while unilateral; a broken list fails loudly.
    // (A large radius spreads the mass thinly: rho / rho0 = 0.615 / r with the poly6 kernel.)
    m_sph.m_radius = 2;
    UpdateWater();
    ASSERT_LT(a->m_density, 1);
    m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f);
    EXPECT_TRUE(m_sph.m_constraintParticles.empty());
    m_sph.m_unilateral = false;
    m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f);
    EXPECT_EQ(3u, m_sph.m_constraintParticles.size()) << "h = 4 reaches the far one too";
    m_sph.m_radius->ResetToDefault();
    UpdateWater();
    // Breaks the rule that a particle's first neighbour record is its own. It comes after the
    // update, which would rebuild the lists.
    std::swap(a->m_neighbors[0], a->m_neighbors[1]);
    const std::string text = testsupport::ThrownText<BadCoderException>(
        [&] { m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f); });
    EXPECT_NE(std::string::npos, text.find("p->m_neighbors[0].p == p")) << text;

    // A neighbour moving infinitely fast spoils the constraint.
    UpdateWater();
    // Set once the lists are whole again. The infinite velocity enters both constraints, a's
    // through its neighbour and b's through its own record, so neither is left.
    b->m_vel = Vec2(math::Infinity(), 0);
    m_log.Clear();
    m_sph.ConstraintInit(m_sim.GetParticles(), 0.01f);
    EXPECT_TRUE(m_log.Contains("SPH: infinite GVk"));
    EXPECT_EQ(0u, m_sph.m_constraintParticles.size());
}

} // namespace
