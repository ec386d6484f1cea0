#pragma once

#include "math/Vector2.h"
#include "physics/Forward.h"
#include "physics/StepContext.h"
#include "physics/StepListener.h"
#include "physics/body/Body.h"
#include "physics/body/WorldMembership.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/constraint/Cable.h"
#include "physics/constraint/CableBuilder.h"
#include "physics/constraint/Contact.h"
#include "physics/constraint/ContactArrays.h"
#include "physics/constraint/Joint.h"
#include "physics/water/Particle.h"
#include "script/Attributes.h"
#include "script/Reflected.h"
#include "util/OrderedSet.h"
#include "util/Singleton.h"
#include "util/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace physics
{

// The physics world, published as "Sim": its settings, the bodies, shapes, particles,
// constraints, force joints and cables that take part, the static world body and the world
// geometry, and the clock that steps them. Created before any other shape, so that the world
// body and the world geometry are number 0.
class Simulation : public script::Reflected,
                   public util::Singleton<Simulation>,
                   public WorldMembership,
                   public CableWorld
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
    // "cables"; the cable list is m_cables.
    script::AttribHandle<bool> m_cablesEnabled;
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

    bool HasSolidBody(BodyPtr body) const override;
    bool HasBody(AbstractBodyPtr body) const override;
    // Adds the body and its shapes; nothing for a body already in the world.
    void AddBody(BodyPtr body);
    // Takes the body and its shapes out and leaves it without shapes; nothing for the world
    // body or a body not in the world.
    void RemoveBody(BodyPtr body);
    // As RemoveBody for each in turn (the same lists, pairs and releases after), with the
    // broad phase and the body list closed up once.
    void RemoveBodies(const std::vector<BodyPtr>& bodies);
    // Between these (a RemovalBatch), bodies, shapes and particles taken out leave the
    // membership tests and counts at once, and the lists and the broad phase together when the
    // outermost batch ends, the objects released then in the order they left. An add inside
    // a batch carries out the removals before it; a step must not run inside one.
    void BeginRemovals();
    void EndRemovals();
    bool HasGeom(GeomPtr geom) const override;
    // Bodies in the world call these themselves when their shapes change.
    void AddGeom(GeomPtr geom) override;
    void RemoveGeom(GeomPtr geom) override;
    // Nothing for a particle already in the world.
    void AddParticle(ParticlePtr particle);
    // The others keep their order; nothing for a particle not in the world.
    void RemoveParticle(ParticlePtr particle);
    void ClearParticles();
    bool HasParticle(ParticlePtr particle) const;
    // In the order they joined.
    const ParticleList& GetParticles() const { return m_particles.GetVector(); }
    // Activated before it joins, deactivated before it leaves; nothing when already there or
    // already gone.
    void AddConstraint(ConstraintPtr constraint);
    void RemoveConstraint(ConstraintPtr constraint);
    bool HasConstraint(ConstraintPtr constraint) const override;
    void AddJoint(JointPtr joint);
    void RemoveJoint(JointPtr joint);
    bool HasJoint(JointPtr joint) const;
    // Only a good cable joins, and is activated after.
    void AddCable(CablePtr cable) override;
    // Detaches it; the last cable takes its place.
    void RemoveCable(CablePtr cable) override;
    // Everything but the world body with the world geometry leaves; the time starts again at
    // 0. The step listeners stay.
    void Clear();

    // Gravity where it is switched on, plus the pull of every attracting shape.
    math::Vec2 GetGravityAt(const math::Vec2& p) const;
    // Turns the step's forces into velocities; the step leaves that to the solver.
    void IntegrateVelocity(math::real dt);
    // Appends the counts of the world to the information text.
    void GetStatistics();

    // Works off frameTime seconds of wall time, scaled by "timeFactor", in steps of
    // "timeDelta" within the frame budget, and rebuilds the information text.
    void Update(math::real frameTime);
    // Wall-clock seconds one Update may take; the main loop sets it every frame.
    void SetFrameBudget(math::real seconds) { m_frameBudget = seconds; }
    // The settings a step depends on, as they stand now; the solver run fills in the
    // coefficient groups.
    StepContext MakeStepContext() const;
    // A full step integrates and solves; one that is not full only refreshes the contacts when
    // asked to and tells the listeners.
    void Step(bool full);
    // One full step whether running or not.
    void SingleStep();
    void CalcContacts();
    // Bodies, then particles, as the step sees them; the step starts with this.
    void CollectStepObjects();
    // Over the step's objects, on the pooled threads for more than 100 of them.
    void IntegratePosition(math::real dt);
    // Takes out everything that went bad; the world body is repaired instead.
    void FlushBadStuff();
    // A listener that throws is reported and removed from the set.
    void CallStepListeners(StepListenerSet& listeners, int stage, bool full);
    // Gravity, drag, buoyancy, attraction, the force joints and the water.
    void CalcForces(const StepContext& step);
    // Grows cables from the chains of cable hinges when "cables" is on (CableBuilder). True
    // when a cable was made or replaced.
    bool CalcCables(const StepContext& step);
    // The same on demand, with the settings as they stand.
    bool CalcCables();
    // Solves the step's constraints, after writing the step's coefficient groups; a full step
    // then adds the velocity changes.
    void RunSolver(StepContext& step, bool full);
    // Writes the contact, hinge and cable coefficients from the solver settings into the
    // record; the contacts made from now on soften their masses by its contact
    // regularization.
    void CalcSolverCoefficients(StepContext& step);
    // The contacts' regularization of the last coefficients written; 0 before the first.
    math::real GetContactRegularization() const { return m_contactRegularization; }
    // Back to no coefficients written, as at start-up.
    void ForgetContactRegularization() { m_contactRegularization = 0; }

    const BodyPtr& GetWorldBody() const { return m_worldBody; }
    const util::SharedPtr<WorldGeom>& GetWorldGeom() const { return m_worldGeom; }
    const util::SharedPtr<BroadPhase>& GetBroadPhase() const { return m_broadPhase; }
    const GeomSet& GetGeoms() const override { return m_geomSet; }

    // The simulated time in single precision, reaching the simulation through its accessor.
    static math::real GetTime();
    // The world body and the world geometry included.
    size_t GetBodyCount() const { return m_solidBodies.size() - m_leavingBodies.size(); }
    size_t GetGeomCount() const { return m_geomSet.size(); }
    size_t GetParticleCount() const { return m_particles.size() - m_leavingParticles.size(); }

    const std::vector<BodyPtr>& GetSolidBodies() const { return m_solidBodies.GetVector(); }
    const util::HashSet_Closed<JointPtr>& GetJoints() const { return m_joints; }
    const util::HashSet_Closed<ConstraintPtr>& GetConstraints() const { return m_constraints; }
    const std::vector<CablePtr>& GetCables() const { return m_cables; }
    const util::VectorPOD<AbstractBody*>& GetStepObjects() const { return m_stepObjects; }
    const std::vector<ContactPtr>& GetContacts() const { return m_contacts; }
    const ContactCache& GetContactCache() const { return m_contactCache; }
    uint32_t GetNumCachedContacts() const { return m_numCachedContacts; }
    double GetTimeDebt() const { return m_timeDebt; }
    math::real GetRealtimeRatio() const { return m_realtimeRatio; }
    // Rebuilt by every update and single step.
    const util::String& GetInfo() const { return m_info; }

    // Kept up to date by the scene.
    math::Vec2 m_gravity;
    // Wall seconds one update may spend stepping; set every frame by the main loop.
    math::real m_frameBudget;
    // Simulated seconds since the last Clear.
    double m_time;
    // Told after every step; owners insert and erase their listeners themselves.
    StepListenerSet m_postIntListeners;
    // Told by the solver run.
    StepListenerSet m_preIntListeners;

private:
    // Keeps g_worldSettings and the meshes' grid equal to the settings they copy.
    void PublishSettingsOnChange();
    void PublishSettings();
    void AddCommands();
    void OnRunningChanged();
    void FlushBadGeoms();
    void FlushBadBodies();
    void RepairWorldBody();
    void FlushBadParticles();
    void FlushBadJoints();
    void FlushBadConstraints();
    void FlushBadCables();
    bool BuildCables(math::real massRatioLimit);
    void EmptyCableLists();
    void KillerSearch(FastContactList& list);
    void MatchCache();
    void UpdateCache();
    void ReleaseLastContacts();
    void ClearForces();
    void RemoveAllBodies(const std::vector<BodyPtr>& bodies);
    struct LeavingHold;
    void LeaveLater(AbstractGeom* swept, AbstractBodyPtr object);
    void CarryOutRemovals();
    struct ForceSettings;
    void AddBodyForces(Body& body, const ForceSettings& settings) const;
    void AddParticleForces(const ForceSettings& settings);
    void AddAttractionForces();
    void InitVelocityChanges(math::real h);
    void CollectConstraints(const StepContext& step, ConstraintList& constraints) const;
    void InitConstraints(const StepContext& step, ConstraintList& constraints);
    void ClearSolverConstraints();
    void RunChosenSolver(const StepContext& step, const ConstraintList& constraints);
    void ExitConstraints(const ConstraintList& constraints);
    void ApplyVelocityChanges();

    util::SharedPtr<WorldGeom> m_worldGeom;
    BodyPtr m_worldBody;
    util::SharedPtr<BroadPhase> m_broadPhase;
    GeomSet m_geomSet;
    util::OrderedSet<BodyPtr> m_solidBodies;
    util::HashSet_Closed<JointPtr> m_joints;
    util::HashSet_Closed<ConstraintPtr> m_constraints;
    util::OrderedSet<ParticlePtr> m_particles;
    // Plain pointers, valid for one step; the storage is kept from step to step.
    util::VectorPOD<AbstractBody*> m_stepObjects;
    // The contacts the collision of a step makes, before the killer search; reused.
    FastContactList m_newContacts;
    std::vector<ContactPtr> m_contacts;
    // Last step's contacts during the making of this step's; empty otherwise.
    std::vector<ContactPtr> m_lastContacts;
    ContactCache m_contactCache;
    // This step's cache while the contacts are matched against last step's; empty otherwise.
    ContactCache m_nextContactCache;
    // The Gauss-Seidel solver's dense contact buffers, kept across steps.
    ContactArrays m_contactArrays;
    // The parallel narrow phase's chunks, kept across steps.
    NarrowPhaseChunks m_narrowChunks;
    uint32_t m_numCachedContacts;
    math::real m_contactRegularization;
    // Simulated seconds still to be stepped; a step may overshoot into the next frame.
    double m_timeDebt;
    math::real m_realtimeRatio;
    util::String m_info;
    std::vector<CablePtr> m_cables;
    // Hinges among m_constraints: without them and without cables the cable builder has no
    // work, and its per-body lists are left empty.
    size_t m_hingeCount;
    bool m_cableListsFilled;
    // The removals held back by open batches: bodies and particles still in their lists, the
    // shapes and particles still in the broad phase, and the world's holds of all of them, each
    // in the order they left.
    int m_removalDepth;
    util::OrderedSet<BodyPtr> m_leavingBodies;
    util::OrderedSet<ParticlePtr> m_leavingParticles;
    std::vector<AbstractGeom*> m_leavingSwept;
    // The world's hold of an object that left in a batch and, for a body, a copy of its
    // shape set like the one through which one-by-one removal lets the shapes go, before the
    // body. A deque, since a copied set would lay its shapes out anew.
    struct LeavingHold
    {
        AbstractBodyPtr object;
        std::optional<GeomSet> shapes;
    };
    std::deque<LeavingHold> m_leavingHolds;
};

} // namespace physics
