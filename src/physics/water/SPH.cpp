/*
 * Holds the water's settings and drives its share of a step. Changes to the settings that other
 * code reads are copied into g_waterSettings by callbacks, while the rest are read from their
 * attributes when needed. Update runs its stages in a fixed order over m_workParticles: material,
 * neighbour search, forces or wall friction, then the lonely time, jitter and averages, which
 * build on the earlier results. Forces are added to the particles' accumulators, and nothing is
 * integrated here.
 */
#include "physics/water/SPH.h"

#include "physics/CountAttrib.h"
#include "physics/PositiveAttrib.h"
#include "physics/body/Constants.h"
#include "physics/mesh/MeshSettings.h"
#include "physics/water/Particle.h"
#include "physics/water/WaterSettings.h"
#include "util/Callback.h"
#include "util/Profiler.h"
#include "util/Random.h"

#include <memory>

namespace physics
{

namespace
{

// A zero or infinite length makes the grid's cells zero or infinitely wide.
const char* const kLengthReason = "the water's lengths must be positive and finite";

// Created on first use, so that it takes the seed current at that moment.
std::unique_ptr<util::Random> s_jitterRandom;

} // namespace

bool SPH::s_constraintBasedForTests = false;
math::real SPH::s_particleMass = 0;

SPH::SPH()
    : script::Reflected("SPH", util::WeakPtr<script::ClassObject>()),
      m_radius(CreatePositiveAttrib(this, "radius", WaterSettings().radius, kLengthReason)),
      m_influence(
          CreatePositiveAttrib(this, "influence", WaterSettings().influence, kLengthReason)),
      m_specialPressure(script::CreateAttrib(this, "specialPressure", true)),
      m_velocitySmoothing(script::CreateAttrib(this, "velocitySmoothing", true)),
      m_vaporizeTime(script::CreateAttrib(this, "vaporizeTime", 5.0f)),
      m_friction(script::CreateAttrib(this, "friction", WaterSettings().friction)),
      m_restitution(script::CreateAttrib(this, "restitution", WaterSettings().restitution)),
      m_soundSpeed(script::CreateAttrib(this, "soundSpeed", 20.0f)),
      m_density(script::CreateAttrib(this, "density", WaterSettings().density)),
      m_viscosity(script::CreateAttrib(this, "viscosity", 0.5f)),
      m_pressMultiplier(script::CreateAttrib(this, "pressMultiplier", 1.0f)),
      m_viscMultiplier(script::CreateAttrib(this, "viscMultiplier", 1.0f)),
      m_surfaceTension(script::CreateAttrib(this, "surfaceTension", 0.0f)),
      m_jitter(script::CreateAttrib(this, "jitter", 0.0f)),
      m_bucketSize(CreatePositiveAttrib(this, "bucketSize", 2.0f, kLengthReason)),
      m_kernelNormalize(script::CreateAttrib(this, "kernelNormalize", true)),
      m_spikyKernel(script::CreateAttrib(this, "spikyKernel", false)),
      m_bodin(script::CreateAttrib(this, "bodin", false)),
      m_geometryFields(
          script::CreateAttrib(this, "geometryFields", WaterSettings().geometryFields)),
      m_nonPenetration(
          script::CreateAttrib(this, "nonPenetration", WaterSettings().nonPenetration)),
      m_geomFieldOffset(
          script::CreateAttrib(this, "geomFieldOffset", WaterSettings().geomFieldOffset)),
      m_solveD(script::CreateAttrib(this, "solveD", 5.0f)),
      m_solveConst(script::CreateAttrib(this, "solveConst", 1e8f)),
      m_solveIters(CreateCountAttrib(this, "solveIters", 1, kMaxIterations)),
      m_geomFriction(script::CreateAttrib(this, "geomFriction", 0.005f)),
      m_kernelMultiplier(
          script::CreateAttrib(this, "kernelMultiplier", WaterSettings().kernelMultiplier)),
      m_unilateral(script::CreateAttrib(this, "unilateral", true)), m_dt(0), m_spookA(0),
      m_spookB(0), m_halfDt(0), m_spookEps(0)
{
    // Only the settings that PublishSettings copies get this callback. A setting added there needs
    // one here too, or g_waterSettings keeps its old value after a change.
    const auto publish = [this] { return util::MakeCallback(&SPH::PublishSettings, this); };
    m_radius->AddCallback(publish());
    m_influence->AddCallback(publish());
    m_density->AddCallback(publish());
    m_friction->AddCallback(publish());
    m_restitution->AddCallback(publish());
    m_geometryFields->AddCallback(publish());
    m_nonPenetration->AddCallback(publish());
    m_geomFieldOffset->AddCallback(publish());
    m_kernelMultiplier->AddCallback(publish());
    // Brings g_waterSettings and the mesh margin in line with the attributes before any of them is
    // changed.
    PublishSettings();
    ReleaseAtExit();
}

// Copies all the shared settings whichever one changed, because the mesh margin depends on several
// of them together.
void SPH::PublishSettings()
{
    WaterSettings& water = g_waterSettings;
    water.radius = m_radius.Get();
    water.influence = m_influence.Get();
    water.density = m_density.Get();
    water.friction = m_friction.Get();
    water.restitution = m_restitution.Get();
    water.geometryFields = m_geometryFields.Get();
    water.nonPenetration = m_nonPenetration.Get();
    water.geomFieldOffset = m_geomFieldOffset.Get();
    water.kernelMultiplier = m_kernelMultiplier.Get();
    // The padding of new meshes covers the reach of the geometry fields.
    g_meshSettings.waterMargin = water.geometryFields
                                     ? water.radius * water.influence * water.geomFieldOffset
                                     : 0.1f * water.radius;
}

SPH::~SPH() = default;

math::real SPH::GetInfluenceRadius() const
{
    return m_radius.Get() * m_influence.Get();
}

bool SPH::IsConstraintBased() const
{
    return s_constraintBasedForTests;
}

void SPH::Update(const ParticleList& particles, math::real dt)
{
    const util::ProfileScope scope("SPH::Update");
    // Must come before the friction branch below: ApplyGeomFriction evaluates the kernel but,
    // unlike CalcSPHForces, does not refresh its constants.
    UpdateKernelConstants();
    // Without particles the averages would divide by zero; the members published last simply stay
    // as they are.
    if (particles.empty())
        return;
    m_workParticles = particles;
    // Equals the m_mass that UpdateMaterial gives each particle: radius 0.1 and density 1000 make
    // about 31.4.
    s_particleMass = kPi * math::Sqr(m_radius.Get()) * m_density.Get();
    UpdateMaterial();
    // Needed by both branches, since Evaporate and PublishAverages read the neighbour lists even
    // when no SPH forces are computed.
    FindNeighbors();
    if (m_bodin.Get())
    {
        // The time step only decides whether friction runs at all; the force itself is not scaled
        // by it. This branch computes no densities or pressures, so the averages show the values
        // the particles already hold.
        if (m_geomFriction.Get() * dt != 0)
            ApplyGeomFriction();
    }
    else
        CalcSPHForces();
    Evaporate(dt);
    ApplyJitter();
    PublishAverages();
    m_workParticles.clear();
}

// A changed setting reaches every particle at the next step.
void SPH::UpdateMaterial()
{
    const util::ProfileScope scope("Update rad/density");
    for (const ParticlePtr& particle : m_workParticles)
    {
        const math::real restitution = m_restitution.Get();
        const math::real friction = m_friction.Get();
        const math::real density = m_density.Get();
        const math::real radius = m_radius.Get();
        // The same reach as the waterMargin in PublishSettings and the size in the Particle
        // constructor; all three have to change together.
        const math::real size = m_geometryFields.Get()
                                    ? radius * m_influence.Get() * m_geomFieldOffset.Get()
                                    : radius * 0.1f;
        particle->SetSPHProperties(size, radius, density, friction, restitution);
    }
}

// Counts time alone, so it must follow FindNeighbors. Three steps of 0.02 without company give
// 0.06, and the first step with a neighbour sets it back to 0.
void SPH::Evaporate(math::real dt)
{
    const util::ProfileScope scope("Evaporation");
    for (const ParticlePtr& particle : m_workParticles)
    {
        // The list starts with the particle itself, so a size of 1 means alone. Wall contacts are
        // not looked at: a single drop resting on a shape still counts as lonely.
        if (particle->m_neighbors.size() <= 1)
            particle->m_lonelyTime += dt;
        else
            particle->m_lonelyTime = 0;
    }
}

void SPH::ApplyJitter()
{
    const math::real jitter = m_jitter.Get();
    // Returning before the generator is created leaves its seed open until jitter is first used.
    if (jitter == 0)
        return;
    const util::ProfileScope scope("Jitter");
    if (!s_jitterRandom)
        s_jitterRandom.reset(new util::Random());
    // Scaling by the mass makes the setting an acceleration: with jitter 0.5, a sample of 2
    // accelerates a particle by 1 along that axis, whatever its radius or density.
    const math::real scale = jitter * s_particleMass;
    for (const ParticlePtr& particle : m_workParticles)
    {
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open, which could swap the axes between compilers. Both are drawn for
        // immovable particles too, so the numbers the others receive don't depend on which ones
        // can move.
        const math::real g1 = s_jitterRandom->GetNormal();
        const math::real g2 = s_jitterRandom->GetNormal();
        if (particle->IsMovable())
            particle->m_force = particle->m_force + scale * math::Vec2(g2, g1);
    }
}

void SPH::PublishAverages()
{
    const util::ProfileScope scope("Statistics");
    math::real neighbors = 0, pressure = 0, density = 0;
    for (const ParticlePtr& particle : m_workParticles)
    {
        // Includes the particle's own record, so fully scattered water averages 1, not 0.
        neighbors += math::real(particle->m_neighbors.size());
        pressure += particle->m_pressure;
        density += particle->m_density;
    }
    // Never zero here, as Update returns early for an empty list.
    const math::real count = math::real(m_workParticles.size());
    SetMember("AVG_neighCount", neighbors / count);
    SetMember("AVG_pressure", pressure / count);
    SetMember("AVG_density", density / count);
}

} // namespace physics
