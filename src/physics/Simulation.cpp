/*
 * Owns the world's bodies, shapes, particles, constraints, joints and cables and keeps them in
 * step with the broad phase, which holds only plain pointers to shapes and particles. Removals
 * take effect at once or, while m_removalDepth is above 0, are held back; adding a body, shape or
 * particle first carries out the ones held. One world body with its world geometry outlasts Clear,
 * which empties everything else and restarts the time. Script settings are copied into global
 * structures whenever one of those settings changes.
 */
#include "physics/Simulation.h"

#include "physics/CountAttrib.h"
#include "physics/PositiveAttrib.h"
#include "physics/body/WorldGeom.h"
#include "physics/body/WorldSettings.h"
#include "physics/collision/BroadPhase.h"
#include "physics/constraint/Hinge.h"
#include "physics/mesh/MeshSettings.h"
#include "util/Callback.h"
#include "util/LexCast.h"
#include "util/Profiler.h"

#include <vector>

namespace physics
{

namespace
{

// Constraints and joints are activated before they join and deactivated before they leave.
template <class T> void AddActivated(util::HashSet_Closed<T>& set, const T& member)
{
    // A member already present is left alone, so one stay in the set means one Activate and one
    // Deactivate.
    if (set.find(member) != set.end())
        return;
    // If this throws, the set has not changed yet.
    member->Activate();
    set.insert(member);
}

template <class T> void RemoveDeactivated(util::HashSet_Closed<T>& set, const T& member)
{
    if (set.find(member) == set.end())
        return;
    member->Deactivate();
    // The callers pass their own handle and not a reference into the set, so the member stays
    // valid while its entry goes.
    set.erase(member);
}

} // namespace

// The world body and geometry must be the first of their kinds; they take their material from
// the settings published first.
Simulation::Simulation()
    : script::Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_running(script::CreateAttrib(this, "running", true)),
      m_timeFactor(script::CreateAttrib(this, "timeFactor", 1.0f)),
      // A step that is not positive and finite would make the solver's coefficients infinite
      // and the update spin.
      m_timeDelta(CreatePositiveAttrib(this, "timeDelta", WorldSettings().timeStep,
                                       "the time step must be positive and finite")),
      m_gravityStrength(script::CreateAttrib(this, "gravityStrength", 9.8f)),
      m_gravityAngleOffset(script::CreateAttrib(this, "gravityAngleOffset", 0.0f)),
      m_gravitySwitch(script::CreateAttrib(this, "gravitySwitch", true)),
      m_airSwitch(script::CreateAttrib(this, "airSwitch", true)),
      m_airFrictionMultiplier(script::CreateAttrib(this, "airFrictionMultiplier", 1.0f)),
      m_airFrictionLinear(script::CreateAttrib(this, "airFrictionLinear", 0.01f)),
      m_airFrictionQuadratic(script::CreateAttrib(this, "airFrictionQuadratic", 0.0f)),
      m_rotFrictionLinear(script::CreateAttrib(this, "rotFrictionLinear", 0.00314f)),
      m_airDensity(script::CreateAttrib(this, "airDensity", 0.01f)),
      m_springForce(script::CreateAttrib(this, "springForce", WorldSettings().springForce)),
      m_defaultBodyDensity(
          script::CreateAttrib(this, "defaultBodyDensity", WorldSettings().bodyDensity)),
      m_defaultBodyFriction(
          script::CreateAttrib(this, "defaultBodyFriction", WorldSettings().bodyFriction)),
      m_defaultBodyRestitution(
          script::CreateAttrib(this, "defaultBodyRestitution", WorldSettings().bodyRestitution)),
      m_bruteColliderCutoff(script::CreateAttrib(this, "bruteColliderCutoff", 0)),
      m_solver(script::CreateAttrib(this, "solver", util::String("gs"))),
      m_targetPenetration(script::CreateAttrib(this, "targetPenetration", 0.001f)),
      m_solveIter(CreateCountAttrib(this, "solveIter", 30, kMaxIterations)),
      m_solveStiffIter(CreateCountAttrib(this, "solveStiffIter", 0, kMaxIterations)),
      m_solverSORPre(script::CreateAttrib(this, "solverSORPre", 1.0f)),
      m_solverSORMiddle(script::CreateAttrib(this, "solverSORMiddle", 1.0f)),
      m_solverSORPost(script::CreateAttrib(this, "solverSORPost", 1.0f)),
      m_solveConstant(script::CreateAttrib(this, "solveConstant", 100000000.0f)),
      m_solveDcontacts(script::CreateAttrib(this, "solveDcontacts", 5.0f)),
      m_solveDconstraints(script::CreateAttrib(this, "solveDconstraints", 5.0f)),
      m_solveDCables(script::CreateAttrib(this, "solveDCables", 5.0f)),
      m_solveConstCables(script::CreateAttrib(this, "solveConstCables", 100000000.0f)),
      m_solvePenetrationDamping(script::CreateAttrib(this, "solvePenetrationDamping", false)),
      m_solveDistFactor(script::CreateAttrib(this, "solveDistFactor", 1.0f)),
      m_solveVelFactor(script::CreateAttrib(this, "solveVelFactor", 1.0f)),
      m_solveAccFactor(script::CreateAttrib(this, "solveAccFactor", 1.0f)),
      m_solveRegularizationFactor(script::CreateAttrib(this, "solveRegularizationFactor", 1.0f)),
      m_solvePreSortConstraints(script::CreateAttrib(this, "solvePreSortConstraints", false)),
      m_solveRandomizeConstraints(script::CreateAttrib(this, "solveRandomizeConstraints", true)),
      m_adHocSolver(script::CreateAttrib(this, "adHocSolver", false)),
      m_warmStart(script::CreateAttrib(this, "warmStart", WorldSettings().warmStart)),
      m_warmStartFactor(
          script::CreateAttrib(this, "warmStartFactor", WorldSettings().warmStartFactor)),
      m_maxPositionCorrection(
          script::CreateAttrib(this, "maxPositionCorrection", math::Infinity())),
      m_forceContactCalculations(script::CreateAttrib(this, "forceContactCalculations", false)),
      m_polygonMeshSize(
          CreateCountAttrib(this, "polygonMeshSize", MeshSettings().gridSize, kMaxMeshSide)),
      m_cablesEnabled(script::CreateAttrib(this, "cables", true)),
      m_cableLineConstraint(script::CreateAttrib(this, "cableLineConstraint", true)),
      m_cableDistanceConstraint(script::CreateAttrib(this, "cableDistanceConstraint", true)),
      m_cableLineInternalize(script::CreateAttrib(this, "cableLineInternalize", false)),
      m_cableLineSmartChoice(script::CreateAttrib(this, "cableLineSmartChoice", true)),
      m_cableMaxMassRation(
          script::CreateAttrib(this, "cableMaxMassRation", WorldSettings().cableMaxMassRatio)),
      m_cableMaxSlack(script::CreateAttrib(this, "cableMaxSlack", 0.1f)),
      m_cableAdaptiveSlack(script::CreateAttrib(this, "cableAdaptiveSlack", false)),
      m_cableSafetyDistance(script::CreateAttrib(this, "cableSafetyDistance", 0)),
      m_cableMaxImpFactor(script::CreateAttrib(this, "cableMaxImpFactor", math::Infinity())),
      m_cableJacobianScale(script::CreateAttrib(this, "cableJacobianScale", 1.0f)),
      m_frameBudget(0.05f), m_time(0), m_numCachedContacts(0), m_contactRegularization(0),
      m_timeDebt(0), m_realtimeRatio(1), m_hingeCount(0), m_cableListsFilled(false),
      m_removalDepth(0)
{
    SetReflectedName("Sim");
    WorldMembership::Install(this);
    m_running->AddCallback(util::MakeCallback(&Simulation::OnRunningChanged, this));
    // Must precede the first body and shape, since it also publishes the settings for the first
    // time.
    PublishSettingsOnChange();
    m_broadPhase = new BroadPhase();
    m_worldBody = new Body();
    m_worldGeom = new WorldGeom();
    m_worldBody->SetGeom(m_worldGeom);
    CODE_ASSERT(m_worldBody->GetBodyID() == 0);
    CODE_ASSERT(m_worldGeom->GetGeomID() == 0);
    AddBody(m_worldBody);
    // Needs the world body and its geometry already added; with an empty shape set it would report
    // bad geometries.
    Clear();
    AddCommands();
    ReleaseAtExit();
}

// Bodies and their shapes hold each other: the world's end breaks those cycles.
Simulation::~Simulation()
{
    // Walks a copy, so the loop does not depend on the set staying unchanged while shapes are
    // released.
    const std::vector<BodyPtr> bodies = m_solidBodies.GetVector();
    for (const BodyPtr& body : bodies)
        body->SetGeoms(GeomSet());
    // Comes last, so the membership is still installed while the bodies let go of their shapes.
    WorldMembership::Install(nullptr);
}

// Ties the nine settings that are mirrored in global structures to PublishSettings. A further
// mirrored setting needs a callback here and an assignment there.
void Simulation::PublishSettingsOnChange()
{
    const auto publish = [this] { return util::MakeCallback(&Simulation::PublishSettings, this); };
    m_defaultBodyDensity->AddCallback(publish());
    m_defaultBodyFriction->AddCallback(publish());
    m_defaultBodyRestitution->AddCallback(publish());
    m_springForce->AddCallback(publish());
    m_timeDelta->AddCallback(publish());
    m_cableMaxMassRation->AddCallback(publish());
    m_warmStart->AddCallback(publish());
    m_warmStartFactor->AddCallback(publish());
    m_polygonMeshSize->AddCallback(publish());
    // The first copy is made by hand, so the globals agree with the attributes before any of them
    // changes.
    PublishSettings();
}

// Copies all the mirrored values whichever one changed, so a single callback serves them all.
void Simulation::PublishSettings()
{
    WorldSettings& world = g_worldSettings;
    world.bodyDensity = m_defaultBodyDensity.Get();
    world.bodyFriction = m_defaultBodyFriction.Get();
    world.bodyRestitution = m_defaultBodyRestitution.Get();
    world.springForce = m_springForce.Get();
    world.timeStep = m_timeDelta.Get();
    world.cableMaxMassRatio = m_cableMaxMassRation.Get();
    world.warmStart = m_warmStart.Get();
    world.warmStartFactor = m_warmStartFactor.Get();
    g_meshSettings.gridSize = m_polygonMeshSize.Get();
}

void Simulation::AddCommands()
{
    AddCmd("time", [] { return script::ToObject(GetTime()); });
    AddMemberCmd<Simulation, size_t>("bodyCount", &Simulation::GetBodyCount);
    AddMemberCmd<Simulation, size_t>("geomCount", &Simulation::GetGeomCount);
    AddMemberCmd<Simulation, size_t>("particleCount", &Simulation::GetParticleCount);
}

// During a batch a removed body still sits in m_solidBodies and is told apart only by
// m_leavingBodies. A null handle gives false.
bool Simulation::HasSolidBody(BodyPtr body) const
{
    return body && m_solidBodies.Contains(body) && !m_leavingBodies.Contains(body);
}

void Simulation::AddBody(BodyPtr body)
{
    CODE_ASSERT(body);
    // A body removed earlier in an open batch is still in m_solidBodies; without this the test
    // below would take it for present and drop the add.
    CarryOutRemovals();
    if (m_solidBodies.Contains(body))
        return;
    // The shapes must be in place before they enter the broad phase below.
    body->UpdateTransform();
    body->ClearBad();
    m_solidBodies.insert(body);
    for (const GeomPtr& geom : body->GetGeoms())
        AddGeom(geom);
}

// Takes the body's shapes out as well and breaks the hold between body and shapes. The world body
// and bodies that are not in the world are ignored.
void Simulation::RemoveBody(BodyPtr body)
{
    if (!HasSolidBody(body) || body == m_worldBody)
        return;
    const bool later = m_removalDepth > 0;
    // The body stays in m_solidBodies until the batch ends, but HasSolidBody already denies it, so
    // a second removal does nothing.
    if (later)
        m_leavingBodies.insert(body);
    else
        m_solidBodies.erase(body);
    // RemoveGeom changes only the world's set and the broad phase, not the body's own shapes, so
    // walking them here is valid.
    for (const GeomPtr& geom : body->GetGeoms())
        RemoveGeom(geom);
    if (later)
    {
        // The broad phase keeps plain pointers to the shapes until the batch ends. The body and
        // its shapes are therefore recorded before SetGeoms below strips the body of them.
        m_leavingHolds.push_back({body, std::nullopt});
        m_leavingHolds.back().shapes.emplace(body->GetGeoms());
    }
    body->SetGeoms(GeomSet());
    // The cable is only marked here; it stays in m_cables until RemoveCable takes it out.
    if (body->m_cable)
        body->m_cable->m_isGood = false;
}

bool Simulation::HasBody(AbstractBodyPtr abstractBody) const
{
    if (!abstractBody)
        return false;
    Body* body = dynamic_cast<Body*>(abstractBody.Get());
    // Only bodies of type Body may be asked about; a particle, though an AbstractBody, trips this
    // check.
    CODE_ASSERT(body);
    return HasSolidBody(BodyPtr(body));
}

// Right during a batch too, since RemoveGeom takes a shape out of this set at once and delays only
// the broad phase.
bool Simulation::HasGeom(GeomPtr geom) const
{
    return m_geomSet.find(geom) != m_geomSet.end();
}

void Simulation::AddGeom(GeomPtr geom)
{
    // A shape removed in an open batch has left the set but not the broad phase. Adding it again
    // first would enter it twice, and the held removal would then strike the shape just added.
    CarryOutRemovals();
    if (HasGeom(geom))
        return;
    // The set holds the shape alive for the broad phase, which is given only a plain pointer.
    m_geomSet.insert(geom);
    m_broadPhase->AddGeom(geom.Get());
    geom->ClearBad();
}

// The world geometry cannot be taken out this way, nor can a shape that is not in the set.
void Simulation::RemoveGeom(GeomPtr geom)
{
    if (geom == m_worldGeom || !HasGeom(geom))
        return;
    m_geomSet.erase(geom);
    // The set has just given up its handle, so the shape's handle goes along with the pointer that
    // the broad phase still has to drop.
    if (m_removalDepth > 0)
        LeaveLater(geom.Get(), geom);
    else
        m_broadPhase->RemoveGeom(geom.Get());
}

void Simulation::AddParticle(ParticlePtr particle)
{
    // As for bodies, a particle waiting to leave must be gone before it can be added again.
    CarryOutRemovals();
    if (HasParticle(particle))
        return;
    m_particles.insert(particle);
    m_broadPhase->AddGeom(particle.Get());
}

void Simulation::RemoveParticle(ParticlePtr particle)
{
    if (!HasParticle(particle))
        return;
    if (m_removalDepth > 0)
    {
        // The particle stays in m_particles until the batch ends, and HasParticle hides it from
        // now on.
        m_leavingParticles.insert(particle);
        LeaveLater(particle.Get(), particle);
        return;
    }
    m_particles.erase(particle);
    // The handle passed by value keeps the particle alive here, even if the set held the last
    // other one.
    m_broadPhase->RemoveGeom(particle.Get());
}

bool Simulation::HasParticle(ParticlePtr particle) const
{
    return m_particles.Contains(particle) && !m_leavingParticles.Contains(particle);
}

void Simulation::AddConstraint(ConstraintPtr constraint)
{
    CODE_ASSERT(constraint);
    // AddActivated does not say whether it added anything, so the size is compared. Adding the
    // same hinge twice thus raises m_hingeCount once.
    const size_t before = m_constraints.size();
    AddActivated(m_constraints, constraint);
    if (m_constraints.size() != before && dynamic_cast<Hinge*>(constraint.Get()))
        ++m_hingeCount;
}

void Simulation::RemoveConstraint(ConstraintPtr constraint)
{
    CODE_ASSERT(constraint);
    const size_t before = m_constraints.size();
    RemoveDeactivated(m_constraints, constraint);
    // Only a constraint that really left the set lowers the count, the mirror of AddConstraint.
    if (m_constraints.size() != before && dynamic_cast<Hinge*>(constraint.Get()))
        --m_hingeCount;
}

bool Simulation::HasConstraint(ConstraintPtr constraint) const
{
    return m_constraints.find(constraint) != m_constraints.end();
}

void Simulation::AddJoint(JointPtr joint)
{
    CODE_ASSERT(joint);
    AddActivated(m_joints, joint);
}

void Simulation::RemoveJoint(JointPtr joint)
{
    CODE_ASSERT(joint);
    RemoveDeactivated(m_joints, joint);
}

bool Simulation::HasJoint(JointPtr joint) const
{
    return m_joints.find(joint) != m_joints.end();
}

void Simulation::AddCable(CablePtr cable)
{
    if (!cable->IsGood())
    {
        logging::Log(logging::LOG_WARNING, "Trying to add bad cable");
        return;
    }
    // In contrast to constraints and joints, a cable is in the list before it is activated.
    m_cables.push_back(cable);
    cable->Activate();
}

// Fills the gap with the last cable, so the order is not kept: taking the first of three out
// leaves the third, then the second.
void Simulation::RemoveCable(CablePtr cable)
{
    for (CablePtr& slot : m_cables)
    {
        if (slot != cable)
            continue;
        // Done before the slot is overwritten; the handle passed by value keeps the cable alive
        // until the end.
        cable->Detach();
        slot = m_cables.back();
        m_cables.pop_back();
        // The loop must stop here, because pop_back has shortened the vector it walks.
        return;
    }
    logging::Log(logging::LOG_WARNING, "Failed to find cable to erase");
}

// Brings the world back to the world body and its geometry alone. Cables go first, then bodies
// with their shapes, joints, constraints and particles, and last what remains of the previous
// step.
void Simulation::Clear()
{
    // Ends the held removals first, so that none is carried out later on the emptied world.
    CarryOutRemovals();
    // A copy, because RemoveCable reorders and shortens m_cables.
    const std::vector<CablePtr> cables = m_cables;
    for (const CablePtr& cable : cables)
        RemoveCable(cable);
    m_cables.clear();

    // Held until the end, so the bodies go in the order they were added, after their shapes.
    const std::vector<BodyPtr> bodies = m_solidBodies.GetVector();
    RemoveAllBodies(bodies);
    CODE_ASSERT(m_solidBodies.size() == 1);
    // RemoveAllBodies takes glued shapes out of the world but leaves them on the world body; this
    // makes the world geometry its only shape again.
    m_worldBody->SetGeom(m_worldGeom);
    if (m_geomSet.size() != 1)
    {
        logging::Log(logging::LOG_ERROR, "Bad geoms!");
        // The broad phase would go on pointing at shapes the set no longer holds alive.
        for (const GeomPtr& geom : m_geomSet)
            m_broadPhase->RemoveGeom(geom.Get());
        m_geomSet.clear();
        m_geomSet.insert(m_worldGeom);
    }

    // RemoveJoint erases from m_joints, so the loop runs over a copy. The constraints below are
    // handled alike, and going through RemoveConstraint also keeps m_hingeCount right.
    const util::HashSet_Closed<JointPtr> joints = m_joints;
    for (const JointPtr& joint : joints)
        RemoveJoint(joint);
    CODE_ASSERT(m_joints.empty());
    m_joints.clear();

    const util::HashSet_Closed<ConstraintPtr> constraints = m_constraints;
    for (const ConstraintPtr& constraint : constraints)
        RemoveConstraint(constraint);
    CODE_ASSERT(m_constraints.empty());
    m_constraints.clear();

    ClearParticles();
    CODE_ASSERT(m_particles.empty());

    // These are plain pointers to bodies that may be gone by now, so they must not outlive the
    // bodies.
    m_stepObjects.clear();
    m_contacts.clear();
    m_lastContacts.clear();
    m_contactCache.clear();
    m_nextContactCache.clear();
    m_timeDebt = 0;
    m_time = 0;
    m_numCachedContacts = 0;
    m_worldBody->SetGeom(m_worldGeom);
}

// As RemoveBody for each body but the world's, in order, and the world body's glued shapes
// taken out with them: one pass over the broad phase's lists instead of one per shape.
void Simulation::RemoveAllBodies(const std::vector<BodyPtr>& bodies)
{
    // Plain pointers are enough, as the bodies still hold the shapes until the broad phase has let
    // go of them.
    std::vector<AbstractGeom*> gone;
    const auto take = [this, &gone](const GeomPtr& geom)
    {
        // A shape leaves the set the first time it is taken, so it cannot be listed twice.
        if (geom == m_worldGeom || !HasGeom(geom))
            return;
        m_geomSet.erase(geom);
        gone.push_back(geom.Get());
    };
    // The list passed in must be a separate copy, since the set is replaced here; that copy keeps
    // the bodies alive to the end.
    m_solidBodies = util::OrderedSet<BodyPtr>();
    m_solidBodies.insert(m_worldBody);
    for (const BodyPtr& body : bodies)
        if (body != m_worldBody)
            for (const GeomPtr& geom : body->GetGeoms())
                take(geom);
    for (const GeomPtr& geom : m_worldBody->GetGeoms())
        take(geom);
    // Must come before SetGeoms below, which may free the shapes.
    m_broadPhase->RemoveGeoms(gone);
    for (const BodyPtr& body : bodies)
    {
        if (body == m_worldBody)
            continue;
        body->SetGeoms(GeomSet());
        if (body->m_cable)
            body->m_cable->m_isGood = false;
    }
}

void Simulation::ClearParticles()
{
    CarryOutRemovals();
    std::vector<AbstractGeom*> gone;
    gone.reserve(m_particles.size());
    for (const ParticlePtr& particle : m_particles)
        gone.push_back(particle.Get());
    // The particles leave the broad phase while m_particles still holds them; replacing the set
    // first could free them under its pointers.
    m_broadPhase->RemoveGeoms(gone);
    m_particles = util::OrderedSet<ParticlePtr>();
}

// Adds the pull of every attracting shape to the uniform gravity. The gravity switch turns off
// only the uniform part, and since all shapes are walked, the cost of a call grows with their
// number.
math::Vec2 Simulation::GetGravityAt(const math::Vec2& p) const
{
    math::Vec2 gravity = m_gravitySwitch.Get() ? m_gravity : math::Vec2(0, 0);
    for (const GeomPtr& geom : m_geomSet)
        if (geom->GetAttraction() != 0)
            gravity += geom->AttractionForce(p);
    return gravity;
}

// Applies the forces and torques gathered on the step's objects: over 0.01, a force of 10 on an
// inverse mass of 0.5 adds 0.05 to the velocity. Immovable bodies keep theirs.
void Simulation::IntegrateVelocity(math::real dt)
{
    const util::ProfileScope scope("IntegrateVelocity");
    for (AbstractBody* body : m_stepObjects)
    {
        if (body->m_static || body->m_massInv == 0)
            continue;
        body->m_vel += dt * body->m_force * body->m_massInv;
        body->m_angVel += dt * body->m_torque * body->m_inertiaInv;
        body->Refresh();
    }
}

// The world body counts only while shapes are glued to it, the world geometry never.
void Simulation::GetStatistics()
{
    int bodies = int(m_solidBodies.size());
    // With only its own geometry the world body is left out: three added bodies make four in the
    // set and are shown as 3. One shape glued to the world makes that 4.
    if (m_worldBody->GetGeoms().size() == 1)
        --bodies;
    unsigned geoms = 0;
    for (const BodyPtr& body : m_solidBodies)
        geoms += unsigned(body->GetGeoms().size());
    // Takes off the world geometry. The sum is unsigned, so that geometry must be on the world
    // body, where Clear puts it.
    --geoms;
    const BroadPhase& broadPhase = *m_broadPhase;
    const auto count = [](size_t n) { return util::ToString(unsigned(n)); };
    // The lines are appended, so text already in m_info stays ahead of them.
    m_info += "Simulation time = " + util::ToString(m_time, 2) + "\n";
    m_info += util::ToString(bodies) + " bodies\n";
    m_info += util::ToString(geoms) + " geometries\n";
    m_info += count(m_particles.size()) + " particles\n";
    m_info += count(broadPhase.GetPairs().size()) + " narrow collision tests\n";
    // CollidePlanes visits every plane with every swept shape, so 200 shapes and 4 planes are 800
    // tests.
    m_info += count(broadPhase.GetSweptGeoms().size() * broadPhase.GetPlanes().size()) +
              " plane-geom tests\n";
    m_info += count(m_contacts.size()) + " contacts\n";
    m_info += count(m_joints.size()) + " springs\n";
    m_info += count(m_constraints.size()) + " constraints\n";
    if (m_cablesEnabled.Get())
        m_info += count(m_cables.size()) + " cables\n";
    // The time step is kept positive by its attribute, so the division is defined; a step of 0.01
    // shows as 100 Hz.
    m_info += "Running at " + util::ToString(math::real(1 / m_timeDelta.Get())) + " Hz\n";
}

// Static, so that it can be asked without a simulation at hand; it reads the single instance.
math::real Simulation::GetTime()
{
    return math::real(GetInstance()->m_time);
}

void Simulation::OnRunningChanged() {}

} // namespace physics
