/*
 * Swaps shapes in a running scene: ReplaceGeom puts any number of pieces in place of one shape,
 * ReplaceGeoms puts one polygon in place of several. Both pass on depth, group membership,
 * properties, motion, texture mapping, chain place and body, and move joints and hooks to the new
 * geometry. The order of steps matters, because much of this is read from the old shapes and from
 * the bodies they are still in. The old entities are read even after leaving the scene, which
 * works because the caller's pointers keep them alive.
 */
#include "app/entities/GeomEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEndpointFinder.h"
#include "app/entities/JointEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/TextureMapping.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SplitIntoIslands.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "util/Assert.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>

namespace app
{
namespace
{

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
    // Tells a joint that has nothing to do with the old shapes from one that was moved: the former
    // is kept without being reconnected.
    bool hit = false;
    for (int end = 0; end < 2; ++end)
    {
        if (!joint.m_geoms[end] || !IsOld(oldGeoms, joint.m_geoms[end]))
            continue;
        hit = true;
        // The world point has to be taken while the end still names the old geometry, as the local
        // position means nothing without that transform.
        const math::Vec2 point =
            math::TransformPoint(joint.m_geoms[end]->GetWorldTransform(), joint.m_localPos[end]);
        joint.m_geoms[end] = FindAttachment(candidates, point);
        if (joint.m_geoms[end])
            joint.m_localPos[end] =
                math::TransformPoint(joint.m_geoms[end]->GetWorldTransformInv(), point);
    }
    if (!hit)
        return true;
    // An end that was empty from the start counts as well, so a joint with one moved end and one
    // empty end is given up.
    if (!joint.m_geoms[0] || !joint.m_geoms[1])
        return false;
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
    // The hook keeps its place in the world; only its local position is worked out anew for the
    // geometry it lands on.
    const math::Vec2 point = hook.GetPos();
    const physics::GeomPtr geom = FindAttachment(candidates, point);
    if (!geom)
        return false;
    hook.SetGeom(geom, math::TransformPoint(geom->GetWorldTransformInv(), point));
    return true;
}

// Each value is written only when it differs; a write refreshes the body.
void SetMotion(physics::Geom& geom, const math::Vec2& velocity, math::real angularVelocity)
{
    bool changed = false;
    if (geom.m_vel != velocity)
    {
        geom.m_vel = velocity;
        changed = true;
    }
    if (geom.m_angVel != angularVelocity)
    {
        geom.m_angVel = angularVelocity;
        changed = true;
    }
    if (changed)
        geom.Refresh();
}

// Motion of a rigid body at another point: v + w × r.
void CarryMotion(const physics::Geom& old, physics::Geom& geom)
{
    const math::Vec2 offset = geom.m_pos - old.m_pos;
    // An old spin of 2 and an offset of (3, 0) add (0, 6) to the old velocity, so a piece flies on
    // as if it were still part of the whole.
    SetMotion(
        geom,
        math::Vec2(old.m_vel.x - old.m_angVel * offset.y, old.m_vel.y + old.m_angVel * offset.x),
        old.m_angVel);
}

bool IsStatic(const physics::Geom& geom)
{
    const physics::AbstractBody* body = geom.GetBodyPtr();
    // Either the shape's own flag or a body that cannot move makes it static; without a body the
    // flag alone decides.
    return geom.m_static || (body && !body->IsMovable());
}

struct Motion
{
    math::Vec2 velocity;
    math::real angularVelocity;
};

// The mass-weighted velocity and the inertia-weighted spin of the old shapes; a static one
// weighs infinitely, which leaves the union at rest.
Motion WeightedMotion(const physics::GeomList& olds)
{
    math::real massSum = 0, inertiaSum = 0, spinSum = 0;
    math::Vec2 momentum(0, 0);
    bool fixed = false;
    for (const physics::GeomPtr& old : olds)
    {
        // Only a flag is set in place of adding an infinite mass, which would turn the quotients
        // below into NaN.
        if (IsStatic(*old))
        {
            fixed = true;
            continue;
        }
        const math::real mass = old->Area() * old->GetDensity();
        // InertiaSansMass is inertia per unit of mass, hence the factor.
        const math::real inertia = old->InertiaSansMass() * mass;
        massSum += mass;
        inertiaSum += inertia;
        momentum += old->m_vel * mass;
        spinSum += old->m_angVel * inertia;
    }
    // Masses 1 and 3 with velocities (4, 0) and (0, 0) give the momentum (4, 0) and the velocity
    // (1, 0). A sum that is zero or not finite yields rest, so there is no division by it.
    const bool moving = !fixed && std::isfinite(massSum) && massSum > 0;
    const bool spinning = !fixed && std::isfinite(inertiaSum) && inertiaSum > 0;
    return {moving ? momentum * (1 / massSum) : math::Vec2(0, 0),
            spinning ? spinSum / inertiaSum : 0};
}

// The new entity takes the old one's place in its chain.
void CarryChainLink(const EntityPtr& old, const EntityPtr& replacement)
{
    if (!old || !old->m_chain)
        return;
    const ChainPtr chain = old->m_chain;
    // The place is looked up before the old entity lets go of its chain. A negative index means
    // that the chain does not list it, and then nothing is inserted.
    const int32_t index = chain->IndexOf(old);
    old->m_chain = ChainPtr();
    if (index >= 0)
        chain->AddEntity(size_t(index), replacement);
}

// Joints and hooks on the old shapes move to the first candidate under their point; those
// that find none leave the scene.
void ReattachJointsAndHooks(Scene& scene, const EntityList& entities,
                            const physics::GeomList& oldGeoms, const physics::GeomList& candidates)
{
    // Both callers pass the scene's own m_entityList, so the removals wait until the walk over it
    // has ended.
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
    for (const EntityPtr& entity : removals)
        scene.RemoveEntity(entity);
}

// The largest by area, the first on a tie.
const GeomEntityPtr& Largest(const std::vector<GeomEntityPtr>& entities)
{
    // The list must not be empty. The result refers into it, so it is valid only as long as the
    // list is left alone.
    size_t best = 0;
    for (size_t i = 1; i < entities.size(); ++i)
        if (entities[i]->GetGeom()->Area() > entities[best]->GetGeom()->Area())
            best = i;
    return entities[best];
}

// Null when none is a chain link.
GeomEntityPtr FirstChainLink(const std::vector<GeomEntityPtr>& entities)
{
    for (const GeomEntityPtr& entity : entities)
        if (entity->m_chain)
            return entity;
    return GeomEntityPtr();
}

// The world body as soon as one shape is in it, else the first shape's body.
physics::BodyPtr ChooseBody(const physics::GeomList& olds, const physics::BodyPtr& world)
{
    physics::BodyPtr chosen;
    for (const physics::GeomPtr& old : olds)
    {
        const physics::BodyPtr body = util::SharedPtrDynamicCast<physics::Body>(old->GetBody());
        // One glued shape is enough, wherever it stands in the list, to keep the union glued to
        // the background.
        if (body == world)
            return world;
        if (!chosen)
            chosen = body;
    }
    return chosen;
}

// Whatever was welded to an old shape in another body moves into the chosen one.
void GatherWelded(const physics::GeomList& olds, const physics::BodyPtr& chosen)
{
    for (const physics::GeomPtr& old : olds)
    {
        const physics::BodyPtr body = util::SharedPtrDynamicCast<physics::Body>(old->GetBody());
        if (!body || body == chosen)
            continue;
        physics::GeomSet welded;
        // The old shapes stay behind, as they are about to be removed. The others are collected
        // first, so that the body's list is not walked while its shapes move out.
        for (const physics::GeomPtr& geom : body->GetGeoms())
            if (!IsOld(olds, geom))
                welded.insert(geom);
        if (!welded.empty())
            chosen->AddGeoms(welded);
    }
}

} // namespace

void Scene::ReplaceGeom(GeomEntityPtr old, const std::vector<GeomEntityPtr>& replacements)
{
    util::ProfileScope scope("Scene::ReplaceGeom");
    const physics::GeomPtr oldGeom = old->GetGeom();
    const physics::BodyPtr oldBody = util::SharedPtrDynamicCast<physics::Body>(oldGeom->GetBody());
    // This and the next value must be read before the old shape is removed, since they depend on
    // its body and on the fix joints in the entity list.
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
            // A piece that arrives without a body first gets one of its own; if the old shape
            // shared its body, the piece is added to that one further down.
            if (!geom->GetBody())
                physics::BodyPtr(new physics::Body())->AddGeom(geom);
            newGeoms.push_back(geom);
        }
        for (const GroupPtr& group : m_groups)
            if (group->m_entities.find(old) != group->m_entities.end())
                for (const GeomEntityPtr& entity : replacements)
                    group->Add(entity);
        // Asked while the old shape is still in its body. These neighbours, together with the new
        // pieces, are what Split receives at the end.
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
        CarryMotion(*oldGeom, *geom);
        AddEntity(entity);
        TransferTextureMapping(*entity, *old);
    }
    // Only one piece can fill the single place in the chain, and it is the first. An empty list is
    // allowed: the shape then just disappears, along with the joints and hooks that hung on it.
    if (!replacements.empty())
        CarryChainLink(old, replacements.front());
    // Neighbours that only the old shape connected may now be apart, so the body is divided again.
    // Shapes glued to the world stay in its body and skip this.
    if (sharedBody && !glued)
    {
        Split(touching);
        RestoreJoints();
    }
}

void Scene::ReplaceGeoms(const std::vector<GeomEntityPtr>& olds, PolyEntityPtr replacement)
{
    util::ProfileScope scope("Scene::ReplaceGeoms");
    CODE_ASSERT(!olds.empty());
    math::real depthSum = 0;
    physics::GeomList oldGeoms;
    for (const GeomEntityPtr& old : olds)
    {
        depthSum += old->GetZDepth();
        oldGeoms.push_back(old->GetGeom());
    }
    // The union lies at the mean depth: depths 1, 2 and 6 give 3.
    const math::real depth = depthSum / math::real(olds.size());
    replacement->SetZDepth(depth);
    // Taken before the welds are re-pointed, which rebuild the old bodies.
    const Motion motion = WeightedMotion(oldGeoms);
    const physics::GeomPtr geom = replacement->GetGeom();
    ReattachJointsAndHooks(*this, m_entityList, oldGeoms, physics::GeomList{geom});
    for (const GroupPtr& group : m_groups)
        for (const GeomEntityPtr& old : olds)
            if (group->m_entities.find(old) != group->m_entities.end())
            {
                group->Add(replacement);
                // A group that holds several of the old shapes needs the replacement just once.
                break;
            }
    const GeomEntityPtr& largest = Largest(olds);
    replacement->CopyProperties(largest.Get());
    // The copy brings the largest one's depth along.
    replacement->SetZDepth(depth);
    // Chosen while the old shapes are still in their bodies, since both ChooseBody and
    // GatherWelded find those bodies through them.
    const physics::BodyPtr chosen =
        ChooseBody(oldGeoms, physics::Simulation::GetInstance()->GetWorldBody());
    chosen->AddGeom(geom);
    GatherWelded(oldGeoms, chosen);
    AddEntity(replacement);
    TransferTextureMapping(*replacement, *largest);
    // The link of the largest shape goes first, then that of the first linked one. With no link at
    // all the pointer is null, which CarryChainLink accepts.
    CarryChainLink(largest->m_chain ? largest : FirstChainLink(olds), replacement);
    for (const GeomEntityPtr& old : olds)
        RemoveEntity(old);
    // Set once the old shapes have left the body, whose rebuilds would mix their motion in.
    SetMotion(*geom, motion.velocity, motion.angularVelocity);
    RestoreJoints();
}

} // namespace app
