/*
 * Holds the water settings that scripts can change and fills in the contacts between particles and
 * shapes. PreCollision empties the contact lists, then the narrow phase calls AddGeomContact for
 * particles inside a shape's field. The records live in the particles, not here, so clearing must
 * come before the step's collision and not after it.
 */
#include "physics/SPH.h"

#include "physics/Particle.h"
#include "util/Profiler.h"

namespace physics
{

// The initialisers run in the order the header declares the members, so a new setting belongs at
// the same place in both. With the defaults the influence radius is 0.05 times 2, or 0.1.
SPH::SPH()
    : script::Reflected("SPH", util::WeakPtr<script::ClassObject>()),
      m_radius(script::CreateAttrib(this, "radius", 0.05f)),
      m_influence(script::CreateAttrib(this, "influence", 2.0f)),
      m_specialPressure(script::CreateAttrib(this, "specialPressure", true)),
      m_velocitySmoothing(script::CreateAttrib(this, "velocitySmoothing", true)),
      m_vaporizeTime(script::CreateAttrib(this, "vaporizeTime", 5.0f)),
      m_friction(script::CreateAttrib(this, "friction", 0.01f)),
      m_restitution(script::CreateAttrib(this, "restitution", 0.0f)),
      m_soundSpeed(script::CreateAttrib(this, "soundSpeed", 20.0f)),
      m_density(script::CreateAttrib(this, "density", 1.0f)),
      m_viscosity(script::CreateAttrib(this, "viscosity", 0.5f)),
      m_pressMultiplier(script::CreateAttrib(this, "pressMultiplier", 1.0f)),
      m_viscMultiplier(script::CreateAttrib(this, "viscMultiplier", 1.0f)),
      m_surfaceTension(script::CreateAttrib(this, "surfaceTension", 0.0f)),
      m_jitter(script::CreateAttrib(this, "jitter", 0.0f)),
      m_bucketSize(script::CreateAttrib(this, "bucketSize", 2.0f)),
      m_kernelNormalize(script::CreateAttrib(this, "kernelNormalize", true)),
      m_spikyKernel(script::CreateAttrib(this, "spikyKernel", false)),
      m_bodin(script::CreateAttrib(this, "bodin", false)),
      m_geometryFields(script::CreateAttrib(this, "geometryFields", false)),
      m_nonPenetration(script::CreateAttrib(this, "nonPenetration", true)),
      m_geomFieldOffset(script::CreateAttrib(this, "geomFieldOffset", 0.6f)),
      m_solveD(script::CreateAttrib(this, "solveD", 5.0f)),
      m_solveConst(script::CreateAttrib(this, "solveConst", 1e8f)),
      m_solveIters(script::CreateAttrib(this, "solveIters", 1)),
      m_geomFriction(script::CreateAttrib(this, "geomFriction", 0.005f)),
      m_kernelMultiplier(script::CreateAttrib(this, "kernelMultiplier", 1.0f)),
      m_unilateral(script::CreateAttrib(this, "unilateral", true))
{
    ReleaseAtExit();
}

SPH::~SPH() = default;

// Emptied, not freed: the records come back in the next step's collision.
void SPH::PreCollision(const ParticleList& particles) const
{
    const util::ProfileScope scope("SPH::PreCollision");
    for (const ParticlePtr& particle : particles)
        particle->m_geomContacts.clear();
}

// Pressure and viscosity come with the neighbour search.
void SPH::Update(const ParticleList&, math::real) {}

void SPH::VelocitySmoothing() {}

// Being const covers only the settings: the call appends to the particle's own list, so two
// threads must not do so for one particle at once.
void SPH::AddGeomContact(Particle* particle, AbstractBody* body, const math::Vec2& normal,
                         math::real value) const
{
    // Turns the depth in the field into a distance to the wall: with an influence radius of 0.1
    // and a value of 0.02 the wall stands at 0.08. The normal is flipped to point into the shape.
    const ParticleGeomContact contact = {body, m_influence.Get() * m_radius.Get() - value, -normal,
                                         math::Vec2(0, 0)};
    particle->m_geomContacts.push_back(contact);
}

} // namespace physics
