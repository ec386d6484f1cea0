#pragma once

#include "math/Vector2.h"
#include "physics/Body.h"
#include "physics/Particle.h"
#include "script/Attributes.h"
#include "script/Reflected.h"
#include "util/OrderedSet.h"
#include "util/Singleton.h"

#include <cstddef>

namespace physics
{

class BroadPhase;
class WorldGeom;

// The physics world, published as "Sim": its settings, the bodies and shapes that take part,
// the static world body and the world geometry. Created before any other shape, so that the
// world body and the world geometry are number 0.
class Simulation : public script::Reflected, public util::Singleton<Simulation>
{
public:
    Simulation();
    ~Simulation() override;

    // The settings, read at each use by the code they steer.
    script::AttribHandle<bool> m_running;
    script::AttribHandle<math::real> m_timeFactor;
    script::AttribHandle<math::real> m_timeDelta;
    script::AttribHandle<math::real> m_gravityStrength;
    script::AttribHandle<math::real> m_gravityAngleOffset;
    script::AttribHandle<bool> m_gravitySwitch;
    script::AttribHandle<bool> m_airSwitch;
    script::AttribHandle<math::real> m_airFrictionMultiplier;
    script::AttribHandle<math::real> m_airFrictionLinear;
    script::AttribHandle<math::real> m_airFrictionQuadratic;
    script::AttribHandle<math::real> m_rotFrictionLinear;
    script::AttribHandle<math::real> m_airDensity;
    script::AttribHandle<math::real> m_springForce;
    script::AttribHandle<math::real> m_defaultBodyDensity;
    script::AttribHandle<math::real> m_defaultBodyFriction;
    script::AttribHandle<math::real> m_defaultBodyRestitution;
    script::AttribHandle<int> m_bruteColliderCutoff;
    script::AttribHandle<util::String> m_solver;
    script::AttribHandle<math::real> m_targetPenetration;
    script::AttribHandle<int> m_solveIter;
    script::AttribHandle<int> m_solveStiffIter;
    script::AttribHandle<math::real> m_solverSORPre;
    script::AttribHandle<math::real> m_solverSORMiddle;
    script::AttribHandle<math::real> m_solverSORPost;
    script::AttribHandle<math::real> m_solveConstant;
    script::AttribHandle<math::real> m_solveDcontacts;
    script::AttribHandle<math::real> m_solveDconstraints;
    script::AttribHandle<math::real> m_solveDCables;
    script::AttribHandle<math::real> m_solveConstCables;
    script::AttribHandle<bool> m_solvePenetrationDamping;
    script::AttribHandle<math::real> m_solveDistFactor;
    script::AttribHandle<math::real> m_solveVelFactor;
    script::AttribHandle<math::real> m_solveAccFactor;
    script::AttribHandle<math::real> m_solveRegularizationFactor;
    script::AttribHandle<bool> m_solvePreSortConstraints;
    script::AttribHandle<bool> m_solveRandomizeConstraints;
    script::AttribHandle<bool> m_adHocSolver;
    script::AttribHandle<bool> m_warmStart;
    script::AttribHandle<math::real> m_warmStartFactor;
    script::AttribHandle<math::real> m_maxPositionCorrection;
    script::AttribHandle<bool> m_forceContactCalculations;
    script::AttribHandle<math::Vec2i> m_polygonMeshSize;
    script::AttribHandle<bool> m_cables;
    script::AttribHandle<bool> m_cableLineConstraint;
    script::AttribHandle<bool> m_cableDistanceConstraint;
    script::AttribHandle<bool> m_cableLineInternalize;
    script::AttribHandle<bool> m_cableLineSmartChoice;
    script::AttribHandle<math::real> m_cableMaxMassRation;
    script::AttribHandle<math::real> m_cableMaxSlack;
    script::AttribHandle<bool> m_cableAdaptiveSlack;
    script::AttribHandle<int> m_cableSafetyDistance;
    script::AttribHandle<math::real> m_cableMaxImpFactor;
    script::AttribHandle<math::real> m_cableJacobianScale;

    // False for null.
    bool HasSolidBody(BodyPtr body) const;
    // Adds the body and its shapes; nothing for a body already in the world.
    void AddBody(BodyPtr body);
    // Takes the body and its shapes out and leaves it without shapes; nothing for the world
    // body or a body not in the world.
    void RemoveBody(BodyPtr body);
    bool HasGeom(GeomPtr geom) const;
    // Bodies in the world call these themselves when their shapes change.
    void AddGeom(GeomPtr geom);
    void RemoveGeom(GeomPtr geom);
    // Nothing for a particle already in the world.
    void AddParticle(ParticlePtr particle);
    // The others keep their order; nothing for a particle not in the world.
    void RemoveParticle(ParticlePtr particle);
    void ClearParticles();
    bool HasParticle(ParticlePtr particle) const;
    // In the order they joined.
    const ParticleList& GetParticles() const { return m_particles.GetVector(); }
    // Every shape and body but the world's leaves; the time starts again at 0.
    void Clear();

    const BodyPtr& GetWorldBody() const { return m_worldBody; }
    const util::SharedPtr<WorldGeom>& GetWorldGeom() const { return m_worldGeom; }
    const util::SharedPtr<BroadPhase>& GetBroadPhase() const { return m_broadPhase; }
    // Every shape in the world, the world geometry included.
    const GeomSet& GetGeoms() const { return m_geomSet; }

    // The simulated time in single precision, reaching the simulation through its accessor.
    static math::real GetTime();
    // The world body and the world geometry included.
    size_t GetBodyCount() const { return m_solidBodies.size(); }
    size_t GetGeomCount() const { return m_geomSet.size(); }
    size_t GetParticleCount() const { return m_particles.size(); }

    // Simulated seconds since the last Clear.
    double m_time;

private:
    void AddCommands();
    void OnRunningChanged();

    util::SharedPtr<WorldGeom> m_worldGeom;
    BodyPtr m_worldBody;
    util::SharedPtr<BroadPhase> m_broadPhase;
    GeomSet m_geomSet;
    util::OrderedSet<BodyPtr> m_solidBodies;
    util::OrderedSet<ParticlePtr> m_particles;
};

} // namespace physics
