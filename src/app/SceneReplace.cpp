/*
 * Replaces one geometry entity with any number of new ones while keeping its surroundings intact.
 * ReplaceGeom gives the replacements the old depth and groups, removes the old entity, and moves
 * its joints and hooks to whichever new shape lies under their point. Then each replacement gets
 * the old properties, motion and texture placement and enters the scene. If the old shape shared
 * its body with others, the new shapes join that body, which is split afterwards unless it is
 * glued to the world.
 */
#include "app/GeomEntity.h"
#include "app/Group.h"
#include "app/HookEntity.h"
#include "app/JointEndpointFinder.h"
#include "app/JointEntity.h"
#include "app/Scene.h"
#include "app/SplitIntoIslands.h"
#include "app/TextureMapping.h"
#include "physics/body/Body.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>

namespace app
{
namespace
{

// A linear search, which suits the single old shape that ReplaceGeom passes.
bool IsOld(const physics::GeomList& oldGeoms, const physics::GeomPtr& geom)
{
    return std::find(oldGeoms.begin(), oldGeoms.end(), geom) != oldGeoms.end();
}

// The first candidate holding the point; null for none.
physics::GeomPtr FindAttachment(const physics::GeomList& candidates, const math::Vec2& point)
{
    for (const physics::GeomPtr& geom : candidates)
        if (JointEndpointFinder::IsOnGeom(geom, point))
            return geom;
    return physics::GeomPtr();
}

// False when an end lost its shape.
bool ReattachJoint(JointEntity& joint, const physics::GeomList& oldGeoms,
                   const physics::GeomList& candidates)
{
    bool hit = false;
    for (int end = 0; end < 2; ++end)
    {
        if (!joint.m_geoms[end] || !IsOld(oldGeoms, joint.m_geoms[end]))
            continue;
        hit = true;
        // The attachment point is fixed in the world: it is worked out from the old shape before
        // that is replaced, then expressed in the new shape's own coordinates.
        const math::Vec2 point =
            math::TransformPoint(joint.m_geoms[end]->GetWorldTransform(), joint.m_localPos[end]);
        joint.m_geoms[end] = FindAttachment(candidates, point);
        if (joint.m_geoms[end])
            joint.m_localPos[end] =
                math::TransformPoint(joint.m_geoms[end]->GetWorldTransformInv(), point);
    }
    // A joint with neither end on an old shape is kept untouched and not reconnected.
    if (!hit)
        return true;
    if (!joint.m_geoms[0] || !joint.m_geoms[1])
        return false;
    // The world positions are refreshed first, so that reconnecting works from the new shapes.
    joint.UpdateWorldPos();
    joint.Reconnect();
    return true;
}

// False when the hook found no shape.
bool ReattachHook(HookEntity& hook, const physics::GeomList& oldGeoms,
                  const physics::GeomList& candidates)
{
    if (!hook.GetGeom() || !IsOld(oldGeoms, hook.GetGeom()))
        return true;
    const math::Vec2 point = hook.GetPos();
    const physics::GeomPtr geom = FindAttachment(candidates, point);
    if (!geom)
        return false;
    hook.SetGeom(geom, math::TransformPoint(geom->GetWorldTransformInv(), point));
    return true;
}

// Motion of a rigid body at another point: v + w × r.
void CarryMotion(const physics::Geom& old, physics::Geom& geom)
{
    const math::Vec2 offset = geom.m_pos - old.m_pos;
    // With velocity (1, 0), angular velocity 2 and offset (0, 3) this gives (1 - 6, 0) = (-5, 0).
    const math::Vec2 velocity(old.m_vel.x - old.m_angVel * offset.y,
                              old.m_vel.y + old.m_angVel * offset.x);
    bool changed = false;
    if (geom.m_vel != velocity)
    {
        geom.m_vel = velocity;
        changed = true;
    }
    if (geom.m_angVel != old.m_angVel)
    {
        geom.m_angVel = old.m_angVel;
        changed = true;
    }
    if (changed)
        geom.Refresh();
}

// Joints and hooks on the old shapes move to the first candidate under their point; those
// that find none leave the scene.
void ReattachJointsAndHooks(Scene& scene, const EntityList& entities,
                            const physics::GeomList& oldGeoms, const physics::GeomList& candidates)
{
    EntityList removals;
    {
        PROFILE2_SECTION("ReplaceGeom_ITC(m_entityList)");
        for (const EntityPtr& entity : entities)
        {
            bool kept = true;
            if (JointEntity* joint = dynamic_cast<JointEntity*>(entity.Get()))
                kept = ReattachJoint(*joint, oldGeoms, candidates);
            else if (HookEntity* hook = dynamic_cast<HookEntity*>(entity.Get()))
                kept = ReattachHook(*hook, oldGeoms, candidates);
            if (!kept)
                removals.push_back(entity);
        }
    }
    // Removal waits until the walk is over, because the list walked is the scene's own and taking
    // an entity out could upset the iteration.
    for (const EntityPtr& entity : removals)
        scene.RemoveEntity(entity);
}

} // namespace

// The old entity must have a shape. With no replacements it is simply removed, along with the
// joints and hooks that were on it.
void Scene::ReplaceGeom(GeomEntityPtr old, const std::vector<GeomEntityPtr>& replacements)
{
    util::ProfileScope scope("Scene::ReplaceGeom");
    const physics::GeomPtr oldGeom = old->GetGeom();
    const physics::BodyPtr oldBody = util::SharedPtrDynamicCast<physics::Body>(oldGeom->GetBody());
    // Both facts are read before the old entity is removed, since removal can change what its body
    // holds.
    const bool glued = IsGluedToWorld(oldGeom);
    const bool sharedBody = oldBody && oldBody->GetGeoms().size() > 1;
    physics::GeomList touching;
    physics::GeomList newGeoms;
    {
        PROFILE2_SECTION("ReplaceGeom_Pre");
        for (const GeomEntityPtr& entity : replacements)
        {
            entity->SetZDepth(old->GetZDepth());
            const physics::GeomPtr& geom = entity->GetGeom();
            if (!geom->GetBody())
                physics::BodyPtr(new physics::Body())->AddGeom(geom);
            newGeoms.push_back(geom);
        }
        for (const GroupPtr& group : m_groups)
            if (group->m_entities.find(old) != group->m_entities.end())
                for (const GeomEntityPtr& entity : replacements)
                    group->Add(entity);
        // The neighbours must be gathered while the old shape is still in place to touch them.
        if (sharedBody)
            FindTouchingGeometriesOfSameBody(oldGeom, touching);
        RemoveEntity(old);
    }
    ReattachJointsAndHooks(*this, m_entityList, physics::GeomList{oldGeom}, newGeoms);
    for (const GeomEntityPtr& entity : replacements)
    {
        const physics::GeomPtr& geom = entity->GetGeom();
        if (sharedBody)
        {
            oldBody->AddGeom(geom);
            touching.push_back(geom);
        }
        entity->CopyProperties(old.Get());
        // This follows CopyProperties so that nothing copied can overwrite the motion worked out
        // for the new position.
        CarryMotion(*oldGeom, *geom);
        AddEntity(entity);
        TransferTextureMapping(*entity, *old);
    }
    if (sharedBody && !glued)
    {
        // The old shape may have been the only link between its neighbours. If the middle of three
        // shapes in a row is replaced by nothing, the list holds the two outer ones, which no
        // longer touch.
        Split(touching);
        RestoreJoints();
    }
}

} // namespace app
