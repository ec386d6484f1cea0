// The scene's copying of a group: shapes with their bodies and chains, joints and hooks,
// group memberships and water.

#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEntity.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/Transformer.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/water/Particle.h"
#include "util/Assert.h"
#include "util/Profiler2.h"

namespace app
{
namespace
{

using BodyMap = util::HashMap_Closed<physics::BodyPtr, physics::GeomSet>;
using ChainMap = util::HashMap_Closed<ChainPtr, ChainPtr>;
using GroupMap = util::HashMap_Closed<GroupPtr, GroupPtr>;

// Only another part of the source's body takes a moved copy in: for a shape alone in its body
// the search of the scene finds nothing.
bool HasOtherParts(const physics::Geom& geom)
{
    // A geom with no body, or with one that is not a physics::Body, casts to null and counts as
    // having no other parts. A body of one geom gives false, one of two gives true.
    const physics::Body* body = dynamic_cast<const physics::Body*>(geom.GetBody().Get());
    return body && body->GetGeoms().size() > 1;
}

// The copy takes its source's link index in a new chain of its own.
void CloneChainLink(const Entity& source, const EntityPtr& copy, ChainMap& chains)
{
    // Most of the work hangs on the map: the first copied link of a source chain makes the new
    // chain, and later links of the same chain find it there.
    if (!source.m_chain)
        return;
    ChainPtr& chain = chains[source.m_chain];
    if (!chain)
        chain = ChainPtr(new Chain());
    // IndexOf takes a pointer to a non-const entity, hence the cast. The index is passed on as it
    // stands: if only links 2 and 5 of a chain are copied, they are added with 2 and 5, not
    // renumbered to 0 and 1. A negative index adds nothing.
    const int32_t index = source.m_chain->IndexOf(EntityPtr(const_cast<Entity*>(&source)));
    if (index >= 0)
        chain->AddEntity(size_t(index), copy);
}

// Runs before the joints and hooks are copied, because those look up their shapes' copies in
// geomMap and the group's entities may come in any order.
void CloneGeoms(const Group& source, EntityMap& entityMap, GeomMap& geomMap, BodyMap& bodies,
                ChainMap& chains)
{
    PROFILE2_SECTION("CreateClone::Geoms");
    for (const EntityPtr& entity : source.m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
        {
            const GeomEntityPtr copy = shape->Clone();
            CODE_ASSERT(copy);
            // The body built from the copies takes their motion, so they carry the source's.
            copy->GetGeom()->m_vel = shape->GetGeom()->m_vel;
            copy->GetGeom()->m_angVel = shape->GetGeom()->m_angVel;
            geomMap[shape->GetGeom()] = copy->GetGeom();
            entityMap[entity] = copy;
            // Copies are gathered under their source's body, so shapes that moved as one do so
            // again. Two shapes of one body and one of another give two entries, of two geoms and
            // one. Shapes without a body all fall under the null key.
            bodies[shape->GetBody()].insert(copy->GetGeom());
            CloneChainLink(*shape, copy, chains);
        }
}

// A body that holds the copies but is never simulated: static, so that nothing moves it.
physics::BodyPtr MakeTemplateBody(const physics::GeomSet& geoms)
{
    const physics::BodyPtr body(new physics::Body());
    body->AddGeoms(geoms);
    body->m_static = true;
    return body;
}

// Copies get bodies whether or not they are added; the flag decides only whether the simulation
// learns of them.
void CloneBodies(const BodyMap& bodies, bool add)
{
    PROFILE2_SECTION("CreateClone::Bodies");
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const physics::BodyPtr world = simulation.GetWorldBody();
    for (const auto& entry : bodies)
    {
        const physics::BodyPtr& source = entry.first;
        if (!source)
        {
            // The null key is no common body, so these shapes must not be welded together: each
            // one gets a body of its own.
            for (const physics::GeomPtr& geom : entry.second)
            {
                const physics::BodyPtr body(new physics::Body());
                body->SetGeom(geom);
                if (add)
                    simulation.AddBody(body);
            }
        }
        else if (source == world && !add)
            MakeTemplateBody(entry.second);
        else if (source == world)
        {
            // Shapes fixed to the world stay fixed to it: their copies join the one world body
            // instead of a second body made from it.
            world->AddGeoms(entry.second);
            simulation.AddBody(world);
        }
        else
        {
            const physics::BodyPtr body(new physics::Body(*source));
            body->AddGeoms(entry.second);
            if (add)
                simulation.AddBody(body);
        }
    }
}

physics::GeomPtr CopyOr(const GeomMap& geomMap, const physics::GeomPtr& geom)
{
    // A geom outside the copied group is not in the map and comes back unchanged, as does null.
    const GeomMap::const_iterator found = geomMap.find(geom);
    return found == geomMap.end() ? geom : found->second;
}

GroupPtr& GroupCopy(GroupMap& groups, const GroupPtr& group)
{
    // The lookup inserts an empty pointer for a new group, which is then filled, so every copied
    // member of one group lands in the same new group. Callers use the reference at once, before
    // another lookup can insert.
    GroupPtr& copy = groups[group];
    if (!copy)
        copy = GroupPtr(new Group(util::String("")));
    return copy;
}

} // namespace

// Both maps are outputs, cleared first and then filled from source to copy. Without add, the
// copies go into the returned group but not into the scene, its groups or the simulation.
GroupPtr Scene::CreateClone(GroupPtr source, bool add, EntityMap& entityMap, GeomMap& geomMap)
{
    PROFILE2_SECTION("CreateClone2");
    entityMap.clear();
    geomMap.clear();
    const size_t n = source->m_entities.size();
    // Room for half as many again as the group's entities, so 100 entities ask for 150.
    entityMap.rehash(uint32_t(n + n / 2));
    NormalizeZDepths();
    BodyMap bodies;
    ChainMap chains;
    CloneGeoms(*source, entityMap, geomMap, bodies, chains);
    // The bodies come before the joints, so that the copied shapes already have theirs when
    // Reconnect runs.
    CloneBodies(bodies, add);
    {
        PROFILE2_SECTION("CreateClone::Joints");
        for (const EntityPtr& entity : source->m_entities)
            if (JointEntity* joint = dynamic_cast<JointEntity*>(entity.Get()))
            {
                const EntityPtr copy = joint->Clone();
                JointEntity& copied = dynamic_cast<JointEntity&>(*copy);
                for (int end = 0; end < 2; ++end)
                {
                    // A joint from a copied shape to one outside the group ties the copy to that
                    // same outside shape. World positions are updated only after both ends are
                    // set.
                    copied.m_geoms[end] = CopyOr(geomMap, joint->m_geoms[end]);
                    copied.m_localPos[end] = joint->m_localPos[end];
                }
                copied.UpdateWorldPos();
                // A template's joints are connected when its copy is placed.
                if (add)
                    copied.Reconnect();
                entityMap[entity] = copy;
                CloneChainLink(*joint, copy, chains);
            }
            else if (const HookEntity* hook = dynamic_cast<const HookEntity*>(entity.Get()))
            {
                const EntityPtr copy = hook->Clone();
                dynamic_cast<HookEntity&>(*copy).SetGeom(CopyOr(geomMap, hook->GetGeom()),
                                                         hook->GetLocalPos());
                entityMap[entity] = copy;
            }
    }
    const GroupPtr result(new Group(util::String("")));
    GroupMap groups;
    {
        PROFILE2_SECTION("CreateClone::Groups");
        // Walks the map rather than the group, so an entity that is no shape, joint or hook has no
        // copy here.
        for (const auto& entry : entityMap)
        {
            const EntityPtr& copy = entry.second;
            copy->SetZDepth(entry.first->GetZDepth());
            if (add)
            {
                AddEntity(copy);
                // If A and B share a group and only A is cloned, the new group holds A's copy
                // alone. The selection is skipped, so the copies do not form a group on its
                // account.
                for (const GroupPtr& group : m_groups)
                    if (group != m_selection &&
                        group->m_entities.find(entry.first) != group->m_entities.end())
                        GroupCopy(groups, group)->Add(copy);
            }
            result->Add(copy);
        }
        SortByZDepth();
    }
    {
        PROFILE2_SECTION("CreateClone::Particles");
        physics::Simulation& simulation = *physics::Simulation::GetInstance();
        for (const physics::ParticlePtr& particle : source->m_particles)
        {
            const physics::ParticlePtr copy(
                new physics::Particle(particle->m_pos, particle->m_vel));
            copy->UpdateTransform();
            result->AddParticle(copy);
            // A template's particles stop here, held by the result alone.
            if (!add)
                continue;
            simulation.AddParticle(copy);
            for (const GroupPtr& group : m_groups)
                if (group != m_selection &&
                    group->m_particles.find(particle) != group->m_particles.end())
                    GroupCopy(groups, group)->AddParticle(copy);
        }
    }
    // Added only now, since adding them earlier could change m_groups while the loops above walk
    // it.
    if (add)
        for (const auto& entry : groups)
            AddGroup(entry.second);
    return result;
}

GroupPtr Scene::FindCloneIntersections(GroupPtr source, bool add, math::real dx, math::real dy)
{
    EntityMap entityMap;
    GeomMap geomMap;
    const GroupPtr result = CreateClone(source, add, entityMap, geomMap);
    // Without a shift the copies lie on their sources, so nothing is moved and no bodies are
    // joined.
    if (dx == 0 && dy == 0)
        return result;
    physics::GeomSet copies;
    for (const auto& entry : geomMap)
        copies.insert(entry.second);
    // The copies must be moved before the search, which looks for what they touch in their new
    // place.
    TransformerPtr(new Transformer(result, copies))->Apply(math::TMat2D<float>(1, 0, dx, dy));
    PROFILE2_SECTION("CreateClone::Intersections");
    for (const auto& entry : geomMap)
    {
        const physics::GeomPtr& original = entry.first;
        const physics::GeomPtr& copy = entry.second;
        if (!HasOtherParts(*original))
            continue;
        FiniteGeomEntList touching;
        FindTouchingFiniteGeoms(copy, touching, SEARCH_ALL);
        for (const util::SharedPtr<FiniteGeomEntity>& entity : touching)
        {
            const physics::BodyPtr body = entity->GetBody();
            // With a body of parts A and B, a copy of A that touches B joins that body; touching
            // only A itself does not count, nor does touching another body.
            if (body && body == original->GetBody() && entity->GetGeom() != original)
                body->AddGeom(copy);
        }
    }
    return result;
}

} // namespace app
