#include "physics/RemovalBatch.h"
#include "physics/Simulation.h"
#include "physics/water/SPH.h"
#include "util/Profiler.h"

#include <vector>

namespace physics
{

namespace
{

// Collected into a set of their own first: removal changes the world's set.
template <class T, class Remove>
void RemoveNotGood(const util::HashSet_Closed<T>& members, Remove remove)
{
    util::HashSet_Closed<T> bad;
    for (const T& member : members)
        if (!member->IsGood())
            bad.insert(member);
    for (const T& member : bad)
        remove(member);
}

} // namespace

// Each phase collects first and removes after, so no container changes while it is walked.
void Simulation::FlushBadStuff()
{
    const util::ProfileScope scope("Sim::FlushBadStuff");
    FlushBadGeoms();
    FlushBadBodies();
    FlushBadParticles();
    FlushBadJoints();
    FlushBadConstraints();
    FlushBadCables();
}

// Only the shape's own flag counts: the shape leaves its body, which stays.
void Simulation::FlushBadGeoms()
{
    const util::ProfileScope scope("Geometries");
    std::vector<GeomPtr> bad;
    for (const GeomPtr& geom : m_geomSet)
        if (geom->m_bad)
            bad.push_back(geom);
    for (const GeomPtr& geom : bad)
        if (Body* body = dynamic_cast<Body*>(geom->GetBodyPtr()))
            body->RemoveGeom(geom);
}

// An explosion can spoil many bodies in one step: they leave in one removal batch.
void Simulation::FlushBadBodies()
{
    const util::ProfileScope scope("Bodies");
    std::vector<BodyPtr> bad;
    for (const BodyPtr& body : m_solidBodies)
    {
        if (!body->IsBad())
            continue;
        if (body == m_worldBody)
        {
            RepairWorldBody();
            continue;
        }
        body->ClearBad();
        bad.push_back(body);
    }
    RemoveBodies(bad);
}

// The world body cannot leave: it is put back at rest at the origin. A NaN counts as not
// zero.
void Simulation::RepairWorldBody()
{
    logging::Log(logging::LOG_ERROR, "The world body is BAD!");
    Body& world = *m_worldBody;
    if (!(world.m_vel.x == 0 && world.m_vel.y == 0))
    {
        world.m_vel = math::Vec2(0, 0);
        world.Refresh();
    }
    if (!(world.m_angVel == 0))
    {
        world.m_angVel = 0;
        world.Refresh();
    }
    if (!(world.m_pos.x == 0 && world.m_pos.y == 0))
    {
        world.m_pos = math::Vec2(0, 0);
        world.UpdateTransform();
    }
    if (!(world.m_angle == 0))
    {
        world.m_angle = 0;
        world.UpdateTransform();
    }
    logging::Log(logging::LOG_ERROR,
                 world.IsBad() ? "World body is still bad!" : "World body is fixed");
}

// A particle alone for longer than "vaporizeTime" evaporates. A killer can take thousands in
// one step: one removal batch takes them out of the list and the broad phase in one pass.
void Simulation::FlushBadParticles()
{
    const util::ProfileScope scope("Particles");
    const math::real vaporizeTime = SPH::GetInstance()->m_vaporizeTime.Get();
    std::vector<ParticlePtr> bad;
    for (const ParticlePtr& particle : m_particles)
    {
        if (!particle->IsBad() && !(particle->m_lonelyTime > vaporizeTime))
            continue;
        particle->ClearBad();
        bad.push_back(particle);
    }
    const RemovalBatch batch(*this);
    for (const ParticlePtr& particle : bad)
        RemoveParticle(particle);
}

void Simulation::FlushBadJoints()
{
    const util::ProfileScope scope("Joints");
    RemoveNotGood(m_joints, [this](const JointPtr& joint) { RemoveJoint(joint); });
}

void Simulation::FlushBadConstraints()
{
    const util::ProfileScope scope("Constraints");
    RemoveNotGood(m_constraints,
                  [this](const ConstraintPtr& constraint) { RemoveConstraint(constraint); });
}

// With "cables" off every cable goes, good or not.
void Simulation::FlushBadCables()
{
    if (!m_cablesEnabled.Get())
    {
        const std::vector<CablePtr> cables = m_cables;
        for (const CablePtr& cable : cables)
            RemoveCable(cable);
        return;
    }
    const util::ProfileScope scope("Cables");
    std::vector<CablePtr> bad;
    for (const CablePtr& cable : m_cables)
        if (!cable->IsGood())
            bad.push_back(cable);
    for (const CablePtr& cable : bad)
        RemoveCable(cable);
}

} // namespace physics
