#include "app/scene/Transformer.h"

#include "app/entities/GeomEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEndpointFinder.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SplitIntoIslands.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/water/Particle.h"
#include "util/Assert.h"

#include <algorithm>

namespace app
{

namespace
{

const char* const kFile = "app/scene/Transformer";

// One entity, record or body of a move; a failure is reported and the rest goes on.
template <class Call> void Guarded(long line, const char* function, Call call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, util::Where(kFile, line, function));
    }
    catch (...)
    {
        util::ReportUnknownException(util::Where(kFile, line, function));
    }
}

bool Contains(const physics::GeomSet& geoms, const physics::GeomPtr& geom)
{
    return geom && geoms.find(geom) != geoms.end();
}

bool OnWorldBody(const physics::GeomPtr& geom)
{
    return geom && geom->GetBodyPtr() == physics::Simulation::GetInstance()->GetWorldBody().Get();
}

// The islands that hold a moved shape become one, after the others.
void JoinMovedIslands(IslandList& islands, const physics::GeomSet& moved)
{
    IslandList kept;
    physics::GeomList joined;
    for (physics::GeomList& island : islands)
    {
        const bool holdsMoved =
            std::any_of(island.begin(), island.end(),
                        [&moved](const physics::GeomPtr& geom) { return Contains(moved, geom); });
        if (!holdsMoved)
            kept.push_back(std::move(island));
        else
            joined.insert(joined.end(), island.begin(), island.end());
    }
    if (!joined.empty())
        kept.push_back(std::move(joined));
    islands.swap(kept);
}

} // namespace

Transformer::Transformer(const GroupPtr& group, const physics::GeomSet& excluded)
    : m_excludedGeoms(excluded), m_group(group)
{
    CODE_ASSERT(group);
    Scene::GetInstance()->NormalizeZDepths();
    HoldShapes();
    for (const physics::ParticlePtr& particle : m_group->m_particles)
    {
        particle->m_static = true;
        m_heldParticles.push_back(particle);
    }
    // A failure after the holds must not leave them: a throwing constructor runs no
    // destructor.
    try
    {
        RecordJoints();
        TakeHooks();
    }
    catch (...)
    {
        ReleaseHolds();
        throw;
    }
    BeginTransforms();
}

Transformer::~Transformer()
{
    Finish();
}

void Transformer::HoldShapes()
{
    for (const EntityPtr& entity : m_group->m_entities)
    {
        const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get());
        if (!shape)
            continue;
        m_geoms.insert(shape->GetGeom());
        if (const physics::BodyPtr body = shape->GetBody())
        {
            body->m_static = true;
            m_heldBodies.push_back(body);
        }
        m_entities.push_back(entity);
    }
}

// In the scene's order, so that joints are fastened anew in drawing order.
void Transformer::RecordJoints()
{
    const EntitySet& members = m_group->m_entities;
    for (const EntityPtr& entity : Scene::GetInstance()->m_entityList)
    {
        const JointEntityPtr joint = util::SharedPtrDynamicCast<JointEntity>(entity);
        if (!joint)
            continue;
        const bool in[2] = {Contains(m_geoms, joint->m_geoms[0]),
                            Contains(m_geoms, joint->m_geoms[1])};
        const bool member = members.find(entity) != members.end();
        if (member ? in[0] && in[1] : !MustRecord(*joint, in))
            continue;
        m_joints.push_back(
            JointRecord{joint, {!in[0], !in[1]}, {joint->m_worldPos[0], joint->m_worldPos[1]}});
        m_entities.push_back(entity);
    }
}

// A joint outside the group follows only where it pins a moved shape to the background; a
// spring never does.
bool Transformer::MustRecord(const JointEntity& joint, const bool in[2]) const
{
    if (dynamic_cast<const SpringEntity*>(&joint))
        return false;
    return (in[0] && OnWorldBody(joint.m_geoms[1])) || (in[1] && OnWorldBody(joint.m_geoms[0]));
}

// An entity that cannot begin its move is left where it is.
void Transformer::BeginTransforms()
{
    EntityList begun;
    for (const EntityPtr& entity : m_entities)
        Guarded(__LINE__, "void app::Transformer::BeginTransforms()",
                [&entity, &begun]
                {
                    entity->BeginTransform();
                    begun.push_back(entity);
                });
    m_entities.swap(begun);
}

// A hook on a moved shape rides along; the others keep their own world pose. Every pen of the
// group breaks its trail once, so that no line joins it across the jump.
void Transformer::TakeHooks()
{
    for (const EntityPtr& entity : m_group->m_entities)
    {
        HookEntity* hook = dynamic_cast<HookEntity*>(entity.Get());
        if (!hook)
            continue;
        if (!Contains(m_geoms, hook->GetGeom()))
            m_entities.push_back(entity);
        if (TracerEntity* tracer = dynamic_cast<TracerEntity*>(hook))
            tracer->BreakTrail();
    }
}

void Transformer::Apply(const math::TMat2D<float>& step)
{
    for (const EntityPtr& entity : m_entities)
        Guarded(__LINE__, "void app::Transformer::Apply(const math::TMat2D<float>&)",
                [&entity, &step] { entity->Transform(step); });
    // An unchanged position is not written, so that a particle at rest stays untouched; a
    // position that is no number counts as changed.
    for (const physics::ParticlePtr& particle : m_group->m_particles)
    {
        const math::Vec2 moved = math::TransformPoint(step, particle->m_pos);
        if (moved.x == particle->m_pos.x && moved.y == particle->m_pos.y)
            continue;
        particle->m_pos = moved;
        particle->UpdateTransform();
    }
    for (JointRecord& record : m_joints)
        for (math::Vec2& point : record.worldPos)
            point = math::TransformPoint(step, point);
}

void Transformer::Finish()
{
    ReattachJoints();
    EndTransforms();
    RebuildBodies();
    ReleaseParticles();
}

void Transformer::ReattachJoints()
{
    for (const JointRecord& record : m_joints)
        Guarded(__LINE__, "void app::Transformer::ReattachJoints()",
                [this, &record] { ReattachJoint(record); });
}

// A joint that left the scene during the move stays out of the simulation.
void Transformer::ReattachJoint(const JointRecord& record)
{
    Scene& scene = *Scene::GetInstance();
    JointEntity& joint = *record.joint;
    if (!scene.HasEntity(record.joint))
        return;
    physics::GeomPtr geoms[2];
    physics::GeomPtr preferred[2];
    math::Vec2 local[2] = {joint.m_localPos[0], joint.m_localPos[1]};
    for (int end = 0; end < 2; ++end)
        (record.find[end] ? preferred[end] : geoms[end]) = joint.m_geoms[end];
    JointEndpointFinder::FindGeomsForJoint(geoms[0], geoms[1], local[0], local[1],
                                           record.worldPos[0], record.worldPos[1], preferred[0],
                                           preferred[1], joint.GetZDepth(), m_excludedGeoms,
                                           JointEndpointFinder::PREFER_HIGHER);
    if (!geoms[0] || !geoms[1])
    {
        scene.RemoveEntity(record.joint);
        return;
    }
    for (int end = 0; end < 2; ++end)
    {
        joint.m_geoms[end] = geoms[end];
        joint.m_localPos[end] = local[end];
    }
    joint.UpdateWorldPos();
    joint.Reconnect();
}

void Transformer::EndTransforms()
{
    for (const EntityPtr& entity : m_entities)
        Guarded(__LINE__, "void app::Transformer::EndTransforms()",
                [&entity]
                {
                    entity->EndTransform();
                    if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
                        if (const physics::BodyPtr body = shape->GetBody())
                            body->m_static = false;
                });
    ReleaseHolds();
}

// Each body once, the world's never; one that left the simulation during the move is not
// brought back. Every moved shape of a body stays in one body, placed last.
void Transformer::RebuildBodies()
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const physics::BodyPtr world = simulation.GetWorldBody();
    util::HashSet_Closed<physics::Body*> seen;
    std::vector<physics::BodyPtr> bodies;
    for (const EntityPtr& entity : m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
        {
            const physics::BodyPtr body = shape->GetBody();
            if (!body || body == world || seen.find(body.Get()) != seen.end())
                continue;
            seen.insert(body.Get());
            bodies.push_back(body);
        }
    for (const physics::BodyPtr& body : bodies)
        Guarded(__LINE__, "void app::Transformer::RebuildBodies()",
                [this, &simulation, &body]
                {
                    if (!simulation.HasBody(body))
                        return;
                    IslandList islands;
                    SplitIntoIslands(body->GetGeoms(), islands);
                    if (islands.size() > 1)
                        JoinMovedIslands(islands, m_geoms);
                    MakeBodyFromIsland(islands);
                });
}

void Transformer::ReleaseParticles()
{
    for (const physics::ParticlePtr& particle : m_group->m_particles)
        particle->m_static = false;
    ReleaseHolds();
}

void Transformer::ReleaseHolds()
{
    for (const physics::AbstractBodyPtr& body : m_heldBodies)
        body->m_static = false;
    for (const physics::ParticlePtr& particle : m_heldParticles)
        particle->m_static = false;
}

} // namespace app
