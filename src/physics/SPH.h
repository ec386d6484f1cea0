#pragma once

#include "math/Math.h"
#include "math/Vector2.h"
#include "physics/Particle.h"
#include "script/Attributes.h"
#include "script/Reflected.h"
#include "util/Singleton.h"

namespace physics
{

class AbstractBody;

// The water model, published as "SPH": the settings every particle of the world shares.
class SPH : public script::Reflected, public util::Singleton<SPH>
{
public:
    SPH();
    ~SPH() override;

    // Opens the contact phase: the geometry contacts of the last step are forgotten.
    void PreCollision(const ParticleList& particles) const;
    // The water's own forces of one step, in the force phase.
    void Update(const ParticleList& particles, math::real timeStep);
    // After the solver of a full step.
    void VelocitySmoothing();

    // Records that the particle is in the geometry field of a shape of the body: the wall
    // stands at the influence radius less the value, the normal given points out of the shape.
    // Not synchronised.
    void AddGeomContact(Particle* particle, AbstractBody* body, const math::Vec2& normal,
                        math::real value) const;

    // Particle radius r; the influence radius is r times "influence".
    script::AttribHandle<math::real> m_radius;
    script::AttribHandle<math::real> m_influence;
    script::AttribHandle<bool> m_specialPressure;
    script::AttribHandle<bool> m_velocitySmoothing;
    script::AttribHandle<math::real> m_vaporizeTime;
    script::AttribHandle<math::real> m_friction;
    script::AttribHandle<math::real> m_restitution;
    script::AttribHandle<math::real> m_soundSpeed;
    script::AttribHandle<math::real> m_density;
    script::AttribHandle<math::real> m_viscosity;
    script::AttribHandle<math::real> m_pressMultiplier;
    script::AttribHandle<math::real> m_viscMultiplier;
    script::AttribHandle<math::real> m_surfaceTension;
    script::AttribHandle<math::real> m_jitter;
    script::AttribHandle<math::real> m_bucketSize;
    script::AttribHandle<bool> m_kernelNormalize;
    script::AttribHandle<bool> m_spikyKernel;
    script::AttribHandle<bool> m_bodin;
    script::AttribHandle<bool> m_geometryFields;
    script::AttribHandle<bool> m_nonPenetration;
    script::AttribHandle<math::real> m_geomFieldOffset;
    script::AttribHandle<math::real> m_solveD;
    script::AttribHandle<math::real> m_solveConst;
    script::AttribHandle<int> m_solveIters;
    script::AttribHandle<math::real> m_geomFriction;
    script::AttribHandle<math::real> m_kernelMultiplier;
    script::AttribHandle<bool> m_unilateral;
};

} // namespace physics
