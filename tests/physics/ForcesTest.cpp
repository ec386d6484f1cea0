#include "SolverFixture.h"
#include "physics/BodyEnergy.h"
#include "physics/water/Particle.h"

#include <cmath>

namespace
{

using math::Vec2;
using physics::AppliedForce;
using physics::BodyPtr;
using physics::ParticlePtr;

class ForcesTest : public testsupport::SolverTest
{
protected:
    ForcesTest() { m_sim.m_gravity = Vec2(0, -9.8f); }

    static void ExpectRecord(const AppliedForce& record, int kind, Vec2 offset, Vec2 force,
                             const char* name)
    {
        EXPECT_EQ(kind, record.kind) << name;
        EXPECT_TRUE(testsupport::Near(offset, record.offset)) << name;
        EXPECT_TRUE(testsupport::Near(force, record.force, 1e-5f))
            << name << ": " << testsupport::Show(record.force);
    }
};

// The defaults on a unit box of density 2 moving at (1, 0): drag (-0.01, 0) at the centre,
// buoyancy (0, 0.098), gravity (0, -19.6); no spin, so no rotational drag.
TEST_F(ForcesTest, GravityDragAndBuoyancyOfAMovingBox)
{
    const BodyPtr box = AddBody(MakeBox(Vec2(2, 3)));
    box->m_vel = Vec2(1, 0);
    m_sim.CalcForces(m_sim.MakeStepContext());
    ASSERT_EQ(3u, box->m_appliedForces.size());
    ExpectRecord(box->m_appliedForces[0], 0, Vec2(0, 0), Vec2(0, -19.6f), "gravity");
    ExpectRecord(box->m_appliedForces[1], 2, Vec2(0, 0), Vec2(-0.01f, 0), "drag");
    ExpectRecord(box->m_appliedForces[2], 3, Vec2(0, 0), Vec2(0, 0.098f), "buoyancy");
    EXPECT_TRUE(testsupport::Near(Vec2(-0.01f, -19.502f), box->m_force, 1e-5f));
    EXPECT_NEAR(0, box->m_torque, 1e-7f);

    // At rest and spinning: gravity and buoyancy only.
    box->m_force = Vec2(0, 0);
    box->m_appliedForces.clear();
    box->m_vel = Vec2(0, 0);
    box->m_angVel = 3;
    m_sim.CalcForces(m_sim.MakeStepContext());
    ASSERT_EQ(2u, box->m_appliedForces.size());
    EXPECT_EQ(3, box->m_appliedForces[1].kind);
    EXPECT_EQ(0, box->m_torque);

    // Without gravity the gravity record stays, of force 0, and buoyancy is 0.
    box->m_force = Vec2(0, 0);
    box->m_appliedForces.clear();
    m_sim.m_gravitySwitch = false;
    m_sim.CalcForces(m_sim.MakeStepContext());
    ASSERT_EQ(2u, box->m_appliedForces.size());
    ExpectRecord(box->m_appliedForces[0], 0, Vec2(0, 0), Vec2(0, 0), "no gravity");
    ExpectRecord(box->m_appliedForces[1], 3, Vec2(0, 0), Vec2(0, 0), "no buoyancy");
}

// A static body gets nothing; without air a body gets only gravity, while particles still get
// drag and buoyancy, and a static particle gets the records without the forces.
TEST_F(ForcesTest, WhatStaticObjectsAndTheAirSwitchLeaveOut)
{
    const BodyPtr wall = AddBody(MakeBox(Vec2(0, 0)));
    wall->m_static = true;
    wall->m_vel = Vec2(1, 0);
    const BodyPtr box = AddBody(MakeBox(Vec2(5, 0)));
    box->m_vel = Vec2(1, 0);
    const ParticlePtr drop(new physics::Particle(Vec2(10, 0), Vec2(1, 0)));
    const ParticlePtr fixed(new physics::Particle(Vec2(12, 0), Vec2(1, 0)));
    fixed->m_static = true;
    m_sim.AddParticle(drop);
    m_sim.AddParticle(fixed);
    m_sim.m_airSwitch = false;
    m_sim.CalcForces(m_sim.MakeStepContext());
    EXPECT_TRUE(wall->m_appliedForces.empty());
    EXPECT_EQ(Vec2(0, 0), wall->m_force);
    ASSERT_EQ(1u, box->m_appliedForces.size());
    EXPECT_EQ(0, box->m_appliedForces[0].kind);
    for (const ParticlePtr& particle : {drop, fixed})
    {
        ASSERT_EQ(2u, particle->m_appliedForces.size());
        EXPECT_EQ(2, particle->m_appliedForces[0].kind);
        EXPECT_EQ(3, particle->m_appliedForces[1].kind);
    }
    EXPECT_EQ(Vec2(0, 0), fixed->m_force);
    EXPECT_LT(drop->m_force.x, 0);
    m_sim.ClearParticles();
}

// Drag that would reverse a light fast body is bounded to what stops it in the step.
TEST_F(ForcesTest, AFastLightBodyStopsInOneStepAndNeverTurns)
{
    m_sim.m_gravitySwitch = false;
    m_sim.m_airDensity = 0;
    m_sim.m_airFrictionLinear = 1000;
    const physics::GeomPtr shape = MakeBox(Vec2(0, 0));
    shape->SetDensity(0.001f);
    const BodyPtr box = AddBody(shape);
    box->m_vel = Vec2(30, -40);
    m_sim.SingleStep();
    EXPECT_NEAR(0, box->m_vel.x, 1e-5f);
    EXPECT_NEAR(0, box->m_vel.y, 1e-5f);
    EXPECT_GE(box->m_vel.x * 30, 0);
}

// The energy of a piece measured half a step ahead; a static piece adds nothing.
TEST_F(ForcesTest, BodyEnergyAddsUpAtTheHalfStepPoint)
{
    physics::AbstractBody body;
    body.m_pos = Vec2(1, 2);
    body.m_vel = Vec2(2, 0);
    body.m_angVel = 3;
    physics::BodyEnergy energy = {1, 2, 3};
    // q' = (1, 3) + (2, 0) 0.005 = (1.01, 3); r = (0.01, 1); u = (2 - 3, 0.03).
    physics::AddBodyEnergy(energy, body, Vec2(1, 3), 2, 0.5f);
    EXPECT_NEAR(1 + 1 * (1 + 0.0009), energy.linear, 1e-5);
    EXPECT_NEAR(2 + 0.25 * 9, energy.rotational, 1e-6);
    EXPECT_NEAR(3 + 2 * 9.8 * 3, energy.potential, 1e-4);

    const physics::BodyEnergy before = energy;
    physics::AddBodyEnergy(energy, body, Vec2(1, 3), math::Infinity(), 0.5f);
    physics::AddBodyEnergy(energy, body, Vec2(1, 3), 2, math::Infinity());
    EXPECT_EQ(before.linear, energy.linear);
    EXPECT_EQ(before.rotational, energy.rotational);
    EXPECT_EQ(before.potential, energy.potential);

    m_sim.m_gravitySwitch = false;
    body.m_vel = Vec2(0, 0);
    body.m_angVel = 0;
    physics::BodyEnergy still = {0, 0, 0};
    physics::AddBodyEnergy(still, body, Vec2(4, 5), 2, 1);
    EXPECT_EQ(0, still.linear + still.rotational + still.potential);
}

} // namespace
