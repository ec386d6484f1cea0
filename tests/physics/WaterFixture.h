#pragma once

#include "SimulationFixture.h"
#include "physics/water/Particle.h"
#include "physics/water/SPH.h"
#include "script/ValueConversions.h"

#include <vector>

namespace testsupport
{

// The world fixture with the water settings, the test-only constraint switch and the working
// list put back after every test.
class WaterTest : public WorldTest
{
protected:
    WaterTest() : m_sph(*physics::SPH::GetInstance()) {}

    ~WaterTest() override
    {
        for (script::VariablePtr variable : m_sph.GetVariables())
            variable->ResetToDefault();
        physics::SPH::s_constraintBasedForTests = false;
        m_sph.m_workParticles.clear();
        m_sph.m_constraintParticles.clear();
        m_sph.m_dt = m_sph.m_spookA = m_sph.m_spookB = m_sph.m_halfDt = m_sph.m_spookEps = 0;
    }

    // A particle in the world.
    physics::ParticlePtr AddParticle(math::Vec2 position, math::Vec2 velocity = math::Vec2(0, 0))
    {
        const physics::ParticlePtr particle(new physics::Particle(position, velocity));
        m_sim.AddParticle(particle);
        return particle;
    }

    // The water's share of one step for the world's particles, with the simulation's step.
    void UpdateWater() { m_sph.Update(m_sim.GetParticles(), m_sim.m_timeDelta.Get()); }

    // The neighbours a particle lists, in order, own record included.
    static std::vector<physics::Particle*> NeighborsOf(const physics::Particle& particle)
    {
        std::vector<physics::Particle*> list;
        for (const physics::ParticleNeighbor& neighbor : particle.m_neighbors)
            list.push_back(neighbor.p);
        return list;
    }

    // The script value of a published member, as a float.
    float Published(const char* name) const
    {
        const script::VariablePtr variable = m_sph.FindVariable(name);
        return variable ? script::ObjectToValue<float>(variable->GetValue()) : -12345.0f;
    }

    physics::SPH& m_sph;
};

} // namespace testsupport
