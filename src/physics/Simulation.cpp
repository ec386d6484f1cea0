#include "physics/Simulation.h"

#include "physics/Particle.h"
#include "physics/WorldGeom.h"
#include "util/Callback.h"

#include <vector>

namespace physics
{

// The shapes' constructors read the defaults below through the instance, which the singleton
// part has stored by now; the world body and geometry must be the first of their kinds.
Simulation::Simulation()
    : script::Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_running(script::CreateAttrib(this, "running", true)),
      m_timeFactor(script::CreateAttrib(this, "timeFactor", 1.0f)),
      m_timeDelta(script::CreateAttrib(this, "timeDelta", 0.01f)),
      m_gravityStrength(script::CreateAttrib(this, "gravityStrength", 9.8f)),
      m_gravityAngleOffset(script::CreateAttrib(this, "gravityAngleOffset", 0.0f)),
      m_gravitySwitch(script::CreateAttrib(this, "gravitySwitch", true)),
      m_airSwitch(script::CreateAttrib(this, "airSwitch", true)),
      m_airFrictionMultiplier(script::CreateAttrib(this, "airFrictionMultiplier", 1.0f)),
      m_airFrictionLinear(script::CreateAttrib(this, "airFrictionLinear", 0.01f)),
      m_airFrictionQuadratic(script::CreateAttrib(this, "airFrictionQuadratic", 0.0f)),
      m_rotFrictionLinear(script::CreateAttrib(this, "rotFrictionLinear", 0.00314f)),
      m_airDensity(script::CreateAttrib(this, "airDensity", 0.01f)),
      m_springForce(script::CreateAttrib(this, "springForce", 1000.0f)),
      m_defaultBodyDensity(script::CreateAttrib(this, "defaultBodyDensity", 2.0f)),
      m_defaultBodyFriction(script::CreateAttrib(this, "defaultBodyFriction", 0.5f)),
      m_defaultBodyRestitution(script::CreateAttrib(this, "defaultBodyRestitution", 0.5f)),
      m_bruteColliderCutoff(script::CreateAttrib(this, "bruteColliderCutoff", 0)),
      m_solver(script::CreateAttrib(this, "solver", util::String("gs"))),
      m_targetPenetration(script::CreateAttrib(this, "targetPenetration", 0.001f)),
      m_solveIter(script::CreateAttrib(this, "solveIter", 30)),
      m_solveStiffIter(script::CreateAttrib(this, "solveStiffIter", 0)),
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
      m_warmStart(script::CreateAttrib(this, "warmStart", true)),
      m_warmStartFactor(script::CreateAttrib(this, "warmStartFactor", 0.5f)),
      m_maxPositionCorrection(
          script::CreateAttrib(this, "maxPositionCorrection", math::Infinity())),
      m_forceContactCalculations(script::CreateAttrib(this, "forceContactCalculations", false)),
      m_polygonMeshSize(script::CreateAttrib(this, "polygonMeshSize", math::Vec2i(128, 128))),
      m_cables(script::CreateAttrib(this, "cables", true)),
      m_cableLineConstraint(script::CreateAttrib(this, "cableLineConstraint", true)),
      m_cableDistanceConstraint(script::CreateAttrib(this, "cableDistanceConstraint", true)),
      m_cableLineInternalize(script::CreateAttrib(this, "cableLineInternalize", false)),
      m_cableLineSmartChoice(script::CreateAttrib(this, "cableLineSmartChoice", true)),
      m_cableMaxMassRation(script::CreateAttrib(this, "cableMaxMassRation", 2.0f)),
      m_cableMaxSlack(script::CreateAttrib(this, "cableMaxSlack", 0.1f)),
      m_cableAdaptiveSlack(script::CreateAttrib(this, "cableAdaptiveSlack", false)),
      m_cableSafetyDistance(script::CreateAttrib(this, "cableSafetyDistance", 0)),
      m_cableMaxImpFactor(script::CreateAttrib(this, "cableMaxImpFactor", math::Infinity())),
      m_cableJacobianScale(script::CreateAttrib(this, "cableJacobianScale", 1.0f)), m_time(0)
{
    SetReflectedName("Sim");
    m_running->AddCallback(util::MakeCallback(&Simulation::OnRunningChanged, this));
    m_worldBody = new Body();
    m_worldGeom = new WorldGeom();
    m_worldBody->SetGeom(m_worldGeom);
    CODE_ASSERT(m_worldBody->GetBodyID() == 0);
    CODE_ASSERT(m_worldGeom->GetGeomID() == 0);
    AddBody(m_worldBody);
    Clear();
    AddCommands();
    ReleaseAtExit();
}

// Bodies and their shapes hold each other: the world's end breaks those cycles.
Simulation::~Simulation()
{
    const std::vector<BodyPtr> bodies = m_solidBodies.GetVector();
    for (const BodyPtr& body : bodies)
        body->SetGeoms(GeomSet());
}

void Simulation::AddCommands()
{
    AddCmd("time", [] { return script::ToObject(GetTime()); });
    AddMemberCmd<Simulation, size_t>("bodyCount", &Simulation::GetBodyCount);
    AddMemberCmd<Simulation, size_t>("geomCount", &Simulation::GetGeomCount);
    AddMemberCmd<Simulation, size_t>("particleCount", &Simulation::GetParticleCount);
}

bool Simulation::HasSolidBody(BodyPtr body) const
{
    return body && m_solidBodies.Contains(body);
}

void Simulation::AddBody(BodyPtr body)
{
    CODE_ASSERT(body);
    if (m_solidBodies.Contains(body))
        return;
    body->UpdateTransform();
    body->ClearBad();
    m_solidBodies.insert(body);
    for (const GeomPtr& geom : body->GetGeoms())
        AddGeom(geom);
}

void Simulation::RemoveBody(BodyPtr body)
{
    if (!HasSolidBody(body) || body == m_worldBody)
        return;
    m_solidBodies.erase(body);
    for (const GeomPtr& geom : body->GetGeoms())
        RemoveGeom(geom);
    body->SetGeoms(GeomSet());
}

bool Simulation::HasGeom(GeomPtr geom) const
{
    return m_geomSet.find(geom) != m_geomSet.end();
}

void Simulation::AddGeom(GeomPtr geom)
{
    if (HasGeom(geom))
        return;
    m_geomSet.insert(geom);
    geom->ClearBad();
}

void Simulation::RemoveGeom(GeomPtr geom)
{
    if (geom == m_worldGeom || !HasGeom(geom))
        return;
    m_geomSet.erase(geom);
}

void Simulation::Clear()
{
    const std::vector<BodyPtr> bodies = m_solidBodies.GetVector();
    for (const BodyPtr& body : bodies)
        if (body != m_worldBody)
            RemoveBody(body);
    CODE_ASSERT(m_solidBodies.size() == 1);
    m_worldBody->SetGeom(m_worldGeom);
    if (m_geomSet.size() != 1)
    {
        logging::Log(logging::LOG_ERROR, "Bad geoms!");
        m_geomSet.clear();
        m_geomSet.insert(m_worldGeom);
    }
    ClearParticles();
    CODE_ASSERT(m_particles.empty());
    m_time = 0;
    m_worldBody->SetGeom(m_worldGeom);
}

void Simulation::ClearParticles()
{
    m_particles = util::OrderedSet<ParticlePtr>();
}

math::real Simulation::GetTime()
{
    return math::real(GetInstance()->m_time);
}

void Simulation::OnRunningChanged() {}

} // namespace physics
