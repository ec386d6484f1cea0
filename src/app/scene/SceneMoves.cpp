/*
 * Works on whole groups: finds what moves along with them, changes their place in the entity
 * order, applies a matrix to them and erases them. Reordering rebuilds m_entityList and then calls
 * NormalizeZDepths, while TransformGroup hands the group to a Transformer. MoveToOrigo uses that
 * path for the entities but shifts the particles and the camera itself, because the group it
 * builds comes from m_entitySet alone.
 */
#include "app/entities/GeomEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/Transformer.h"
#include "physics/RemovalBatch.h"
#include "physics/Simulation.h"

#include <vector>

namespace app
{

namespace
{

const char* const kEraseGroupSignature = "void app::Scene::EraseGroup(app::GroupPtr)";

bool IsMember(const EntitySet& members, const EntityPtr& entity)
{
    return members.find(entity) != members.end();
}

} // namespace

// Two passes: the first gathers the bodies of the group's shapes, the second adds each shape of
// the scene that lies in one of them. The result is a new group, so the caller's own group is not
// widened.
GroupPtr Scene::GetMoveGroup(GroupPtr group) const
{
    const Group& members = *group;
    const GroupPtr moving(new Group(util::String()));
    moving->AddGroup(group);
    const physics::Body* world = physics::Simulation::GetInstance()->GetWorldBody().Get();
    util::HashSet_Closed<const physics::Body*> bodies;
    for (const EntityPtr& entity : members.m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
        {
            const physics::BodyPtr body = shape->GetBody();
            // The world body is left out, or one shape glued to the background would drag along
            // all the others glued there.
            if (body && body.Get() != world)
                bodies.insert(body.Get());
        }
    if (bodies.empty())
        return moving;
    for (const EntityPtr& entity : m_entityList)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (bodies.find(shape->GetBody().Get()) != bodies.end())
                moving->Add(entity);
    return moving;
}

void Scene::SendToBack(GroupPtr group)
{
    ReorderGroup(group, false);
}

void Scene::BringToFront(GroupPtr group)
{
    ReorderGroup(group, true);
}

// The members and the others each keep their order.
void Scene::ReorderGroup(const GroupPtr& group, bool toFront)
{
    const EntitySet& members = group->m_entities;
    EntityList moved;
    EntityList others;
    for (const EntityPtr& entity : m_entityList)
        (IsMember(members, entity) ? moved : others).push_back(entity);
    // With the list A B C D and the group {B, C}, toFront gives A D B C, and the other direction
    // gives B C A D.
    EntityList& first = toFront ? others : moved;
    EntityList& last = toFront ? moved : others;
    first.insert(first.end(), last.begin(), last.end());
    m_entityList.swap(first);
    NormalizeZDepths();
}

void Scene::TransformGroup(GroupPtr& group, const math::TMat2D<float>& transform,
                           bool withMoveGroup)
{
    // The caller's pointer is replaced here, so that afterwards it names the wider group that was
    // really moved.
    if (withMoveGroup)
        group = GetMoveGroup(group);
    TransformerPtr(new Transformer(group, physics::GeomSet()))->Apply(transform);
}

void Scene::MoveToOrigo()
{
    const math::BoundingBox2 box = CalcAABB();
    if (!box.IsFinite())
        return;
    // The negated centre of the box: min (2, 4) and max (6, 10) give (-4, -7).
    const math::Vec2 offset = -(box.min + box.max) * math::real(0.5);
    GroupPtr everything(new Group(m_entitySet));
    TransformGroup(everything, math::TMat2D<float>(1, 0, offset.x, offset.y), false);
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
    {
        const math::Vec2 moved = particle->m_pos + offset;
        // A zero offset, or one lost to rounding at this position, needs no transform update.
        if (moved.x == particle->m_pos.x && moved.y == particle->m_pos.y)
            continue;
        particle->m_pos = moved;
        particle->UpdateTransform();
    }
    if (!m_camera->GetTrackedGroup())
        m_camera->SetPan(m_camera->GetPan() + offset);
}

// The shapes go last, so that a joint or spring never outlives what it holds.
void Scene::EraseGroup(GroupPtr group)
{
    const Group& members = *group;
    // The members are copied into local sets first, so that the removals below do not walk the
    // group's own containers.
    EntitySet shapes;
    EntitySet rest;
    for (const EntityPtr& entity : members.m_entities)
        (dynamic_cast<const GeomEntity*>(entity.Get()) ? shapes : rest).insert(entity);
    std::vector<physics::ParticlePtr> particles;
    for (const physics::ParticlePtr& particle : members.m_particles)
        particles.push_back(particle);
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    {
        // Everything leaves the simulation together when the batch ends, before the flush.
        const physics::RemovalBatch batch(simulation);
        RemoveEntities(rest, kEraseGroupSignature);
        RemoveEntities(shapes, kEraseGroupSignature);
        for (const physics::ParticlePtr& particle : particles)
            simulation.RemoveParticle(particle);
    }
    Flush();
}

} // namespace app
