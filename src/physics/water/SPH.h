#pragma once

#include "math/Math.h"
#include "math/Vector2.h"
#include "physics/Forward.h"
#include "physics/water/Particle.h"
#include "script/Attributes.h"
#include "script/Reflected.h"
#include "util/Singleton.h"

#include <vector>

namespace physics
{

// The particles of one cell of the neighbour grid; not owning.
using ParticleCell = util::VectorPOD<Particle*>;

// The water model, published as "SPH": the settings every particle of the world shares and
// the water's share of each step. Smoothed-particle hydrodynamics: densities from kernel sums
// over the neighbours, a linear pressure law, pressure, viscosity and surface forces.
class SPH : public script::Reflected, public util::Singleton<SPH>
{
public:
    SPH();
    ~SPH() override;

    // Once per step from the force phase: material, neighbours, forces (or the geometry
    // friction of "bodin"), evaporation, jitter and the published averages.
    void Update(const ParticleList& particles, math::real dt);
    // h: the kernel support and neighbour search radius.
    math::real GetInfluenceRadius() const;
    // Whether the water runs as constraints in the solver: never, unless a test asks for it.
    bool IsConstraintBased() const;

    // The kernels with the constants of the last UpdateKernelConstants; r is not clamped.
    math::real Kernel(math::real r) const;
    math::real KernelGradient(math::real r) const;
    math::real KernelLaplacian(math::real r) const;

    // Rebuilds the neighbour lists of the working particles, each starting with the particle
    // itself, and publishes "hashInfo".
    void FindNeighbors();
    void CalcDensityPressure();
    // Densities and pressures first, then the forces into the accumulators.
    void CalcSPHForces();

    // Opens the contact phase: the geometry contacts of the last step are forgotten.
    void PreCollision(const ParticleList& particles) const;
    // Records that the particle is in the geometry field of a shape of the body: the wall
    // stands at the influence radius less the value, the normal given points out of the shape.
    // Not synchronised.
    void AddGeomContact(Particle* particle, AbstractBody* body, const math::Vec2& normal,
                        math::real value) const;
    // After the solver of a full step: averages the velocities of the working particles over
    // their neighbourhoods.
    void VelocitySmoothing();

    // The density constraints of the constraint-based water; nothing unless constraint-based.
    void ConstraintInit(const ParticleList& particles, math::real dt);
    void ConstraintIteration();

    // Gives the neighbour grid's table back: the next search starts from an empty one.
    static void ReleaseNeighborGrid();
    // Makes IsConstraintBased answer true; only tests set it.
    static bool s_constraintBasedForTests;
    // m = pi r^2 times "density", set by Update and ConstraintInit before anything reads it.
    static math::real s_particleMass;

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
    // Side of a grid cell in units of h.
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

    // The simulation's particles during Update, and in the constraint-based path from
    // ConstraintInit to the next Update.
    ParticleList m_workParticles;
    // Those that carry a density constraint; not owning.
    std::vector<Particle*> m_constraintParticles;
    math::real m_dt;
    math::real m_spookA;
    math::real m_spookB;
    math::real m_halfDt;
    math::real m_spookEps;

private:
    // Copies the settings others read into g_waterSettings.
    void PublishSettings();
    void UpdateMaterial();
    // Couples the tangential velocities of water and shapes in the geometry fields.
    void ApplyGeomFriction();
    void Evaporate(math::real dt);
    void ApplyJitter();
    void PublishAverages();
    // Builds the gradients and the right-hand side of one particle's density constraint;
    // false when it gets none.
    bool InitConstraint(Particle* p, math::real m);
};

// Refreshes the kernel support radius and coefficients from the "SPH" settings.
void UpdateKernelConstants();
// Appends the records of every pair of the two cells closer than h (the same cell: each
// pair once).
void AddNeighborPairs(const ParticleCell& a, const ParticleCell& b, math::real h2);

} // namespace physics
