// The scene's affine reshaping of a group: scaling, and the mirror built on it.

#include "app/entities/GeomEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEndpointFinder.h"
#include "app/entities/JointEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "math/Matrix3.h"
#include "physics/body/Body.h"
#include "physics/body/Plane.h"
#include "physics/water/Particle.h"
#include "util/Assert.h"
#include "util/Exception.h"

#include <cmath>
#include <vector>

namespace app
{
namespace
{

// Checked before anything changes, so that a bad matrix never leaves a half-scaled group.
void RefuseBadMatrix(const math::Mat3& m)
{
    // Finite entries can still overflow in the determinant, so it is tested on its own. A
    // determinant of zero is refused because ReplaceScaled needs the inverse of m for the texture.
    if (!math::IsFinite(m) || !std::isfinite(math::Determinant(m)) || math::Determinant(m) == 0)
        THROW(BadDataException, "ScaleTransform: the matrix must be finite and invertible");
}

// A point fixed in g's frame, carried by m and expressed in the target's frame.
math::Vec2 CarryPoint(const math::Mat3& m, const physics::Geom& from, const physics::Geom& target,
                      const math::Vec2& local)
{
    // With from at (1, 0), unrotated, the local point (1, 0) is (2, 0) in the world. Doubled by m
    // it becomes (4, 0), and in the frame of a target at (2, 0) it is (2, 0). Both geometries may
    // be the same one.
    const math::Vec2 world = math::TransformPoint(from.GetWorldTransform(), local);
    return math::TransformPoint(target.GetWorldTransformInv(),
                                math::TransformPointAffine(m, world));
}

void CopyMotion(const physics::Geom& from, physics::Geom& to)
{
    if (to.m_vel != from.m_vel)
    {
        to.m_vel = from.m_vel;
        to.Refresh();
    }
    if (to.m_angVel != from.m_angVel)
    {
        to.m_angVel = from.m_angVel;
        to.Refresh();
    }
}

// Re-applies the geometry's own pose, which refreshes what hangs on it.
void ReapplyTransform(physics::Geom& geom)
{
    const physics::Transform transform = geom.GetWorldTransform();
    geom.SetTransform(transform, std::atan2(transform.sin, transform.cos));
}

physics::GeomPtr Mapped(const GeomMap& geomMap, const physics::GeomPtr& geom)
{
    // Null means that the geometry was not replaced; ScaleJoint and ScaleHook then choose by group
    // membership whether to keep the present one.
    const GeomMap::const_iterator found = geomMap.find(geom);
    return found == geomMap.end() ? physics::GeomPtr() : found->second;
}

// The diagonal rule: the angle's direction scaled by the diagonal of m.
math::real ScaledAngle(const math::Mat3& m, math::real angle)
{
    // Entries off the diagonal play no part. A mirror with diagonal (-1, 1) turns angle 0 into
    // atan2(0, -1), which is pi.
    const math::real y = m(1, 1) * std::sin(angle);
    const math::real x = m(0, 0) * std::cos(angle);
    return x == 0 && y == 0 ? 0 : std::atan2(y, x);
}

void ScaleAttrib(script::AttribHandle<float>& attrib, math::real s)
{
    // Compared after rounding to float, so that a factor of 1 does not call the setter.
    const float scaled = float(attrib.Get() * s);
    if (scaled != attrib.Get())
        attrib->Set(scaled);
}

// False when an end found nothing to hang on.
bool ScaleJoint(JointEntity& joint, bool inGroup, const math::Mat3& m, const GeomMap& geomMap)
{
    bool changed = false, reattach[2] = {false, false};
    for (int end = 0; end < 2; ++end)
    {
        // Each end falls into one of three cases. On a replaced shape it follows the copy, and
        // looks for its hold again only if the joint is outside the group. On a shape that stays,
        // a joint of the group has its point moved away from under it and must look again.
        // Otherwise the end is left untouched.
        physics::GeomPtr target = Mapped(geomMap, joint.m_geoms[end]);
        if (target)
            reattach[end] = !inGroup;
        else if (inGroup && joint.m_geoms[end])
        {
            target = joint.m_geoms[end];
            reattach[end] = true;
        }
        if (!target)
            continue;
        // Worked out before the next line overwrites the geometry, because the old local position
        // is only valid in the old frame.
        joint.m_localPos[end] = CarryPoint(m, *joint.m_geoms[end], *target, joint.m_localPos[end]);
        joint.m_geoms[end] = target;
        changed = true;
    }
    if (reattach[0] || reattach[1])
    {
        math::Vec2 world[2];
        physics::GeomPtr preferred[2];
        for (int end = 0; end < 2; ++end)
        {
            if (joint.m_geoms[end])
                world[end] = math::TransformPoint(joint.m_geoms[end]->GetWorldTransform(),
                                                  joint.m_localPos[end]);
            if (!reattach[end])
                continue;
            // The present geometry is handed over as the preferred one and its slot is cleared for
            // the finder. An end that need not look again keeps its geometry and only supplies its
            // world point.
            preferred[end] = joint.m_geoms[end];
            joint.m_geoms[end] = physics::GeomPtr();
        }
        JointEndpointFinder::FindGeomsForJoint(
            joint.m_geoms[0], joint.m_geoms[1], joint.m_localPos[0], joint.m_localPos[1], world[0],
            world[1], preferred[0], preferred[1], joint.GetZDepth(), physics::GeomSet(), 0);
    }
    // A joint with no end affected by the scaling is kept as it is, without a reconnect.
    if (!changed)
        return true;
    if (!joint.m_geoms[0] || !joint.m_geoms[1])
        return false;
    joint.UpdateWorldPos();
    joint.Reconnect();
    return true;
}

void ScaleHook(HookEntity& hook, bool inGroup, const math::Mat3& m, math::real s,
               const GeomMap& geomMap)
{
    const physics::GeomPtr geom = hook.GetGeom();
    physics::GeomPtr target = Mapped(geomMap, geom);
    // A hook of the group whose shape stays keeps that shape, but its point on it still moves with
    // m.
    if (!target && inGroup)
        target = geom;
    if (target)
        hook.SetGeom(target, CarryPoint(m, *geom, *target, hook.GetLocalPos()));
    // A hook from outside only follows its shape; its size, angle and the pen's values belong to
    // the group's scaling.
    if (!inGroup)
        return;
    ScaleAttrib(hook.m_size, s);
    hook.SetWorldAngle(ScaledAngle(m, hook.GetAngle()));
    if (LaserPenEntity* pen = dynamic_cast<LaserPenEntity*>(&hook))
    {
        ScaleAttrib(pen->m_fadeDist, s);
        ScaleAttrib(pen->m_velocity, s);
    }
}

// Taken before the first turn, so that the undo step holds the scene as it was.
math::real MirrorAngle(const Group& group, math::Vec2& pivot)
{
    const math::OBB2D box = group.GetPoints();
    const math::real e0 = box.halfExtents.x, e1 = box.halfExtents.y;
    const math::real a0 = std::fabs(e0), a1 = std::fabs(e1);
    const math::real product = a0 * a1;
    // The box sets the direction only if its half extents differ by at least 2.5 percent of their
    // mean. Extents 10 and 9 give 1 / 9.5, about 0.105, and pass; 10 and 9.9 give about 0.01 and
    // do not, since a nearly square box has no clear long side. A flat or unbounded box also falls
    // through.
    if (std::isfinite(product) && product != 0 && std::fabs(a0 - a1) / ((a0 + a1) * 0.5f) >= 0.025f)
    {
        // The axis with the larger extent gives the angle.
        const math::Vec2 u = e0 < e1 ? box.axis2 : box.axis1;
        pivot = box.center;
        return u.x == 0 && u.y == 0 ? 0 : std::atan2(u.y, u.x);
    }
    pivot = group.CalcCenterByWeight(false);
    const PlaneEntity* plane = nullptr;
    int planes = 0;
    for (const EntityPtr& entity : group.m_entities)
        if (const PlaneEntity* found = dynamic_cast<const PlaneEntity*>(entity.Get()))
        {
            plane = found;
            ++planes;
        }
    // A single plane gives a clear direction; with none or several the mirror stays upright.
    if (planes != 1)
        return 0;
    const math::Vec3& n = plane->GetPlane()->GetEquation();
    // The angle of (-n.y, n.x), which is the vector (n.x, n.y) turned by a right angle. For (0, 1)
    // it is atan2(0, -1), which is pi.
    return std::atan2(n.x, -n.y);
}

// A turn by the angle about the pivot, which stays in place.
math::TMat2D<float> TurnAbout(const math::Vec2& pivot, math::real angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // The translation is the pivot minus the turned pivot. For the pivot (1, 0) and a right angle
    // it is (1, -1), which brings the turned point (0, 1) back to (1, 0).
    return math::TMat2D<float>(c, s, pivot.x - (c * pivot.x - s * pivot.y),
                               pivot.y - (s * pivot.x + c * pivot.y));
}

} // namespace

void Scene::ScaleTransform(GroupPtr group, math::Mat3 m, EntityMap& entityMap, GeomMap& geomMap)
{
    // This return comes before the maps are cleared, so they keep whatever the caller had in them.
    if (m == math::Mat3())
        return;
    RefuseBadMatrix(m);
    entityMap.clear();
    geomMap.clear();
    NormalizeZDepths();
    // A copy, because entities leave the scene during the loop. It also keeps each old entity
    // alive until the loop is done.
    const EntitySet members = group->m_entities;
    for (const EntityPtr& entity : members)
        if (GeomEntity* old = dynamic_cast<GeomEntity*>(entity.Get()))
        {
            // The shape itself takes only the diagonal of m; ReplaceScaled applies the full matrix
            // to its position.
            const GeomEntityPtr replacement = old->CloneTransformed(m(0, 0), m(1, 1));
            CODE_ASSERT(replacement);
            entityMap[entity] = replacement;
            geomMap[old->GetGeom()] = replacement->GetGeom();
            ReplaceScaled(*old, replacement, group, m);
        }
    // Runs after all shapes are replaced, since a joint may need the copies of both its ends and
    // finds them only in a complete geomMap.
    ScaleJointsAndHooks(group, m, geomMap);
    if (!entityMap.empty())
    {
        group->AddAll(entityMap);
        // The copies joined the scene in the order of the set walk, which says nothing about
        // depth.
        SortByZDepth();
    }
    for (const physics::ParticlePtr& particle : group->m_particles)
    {
        const math::Vec2 moved = math::TransformPointAffine(m, particle->m_pos);
        if (moved == particle->m_pos)
            continue;
        particle->m_pos = moved;
        particle->UpdateTransform();
    }
}

// The copy takes the old one's place: body, other groups, scene, texture and chain link.
void Scene::ReplaceScaled(GeomEntity& old, const GeomEntityPtr& replacement, const GroupPtr& group,
                          const math::Mat3& m)
{
    const EntityPtr oldPtr(&old);
    const physics::GeomPtr oldGeom = old.GetGeom();
    const physics::GeomPtr geom = replacement->GetGeom();
    geom->SetPos(math::TransformPointAffine(m, oldGeom->m_pos));
    CopyMotion(*oldGeom, *geom);
    const physics::BodyPtr body = old.GetBody();
    CODE_ASSERT(body);
    // The old geometry goes out before the copy comes in, so that the body does not hold both at
    // once.
    body->RemoveGeom(oldGeom);
    body->AddGeom(geom);
    // The group being scaled is passed over here; ScaleTransform hands it the whole map once the
    // loop is over.
    for (const GroupPtr& other : m_groups)
        if (other != group && other->m_entities.find(oldPtr) != other->m_entities.end())
        {
            other->Remove(oldPtr);
            other->Add(replacement);
        }
    AddEntity(replacement);
    ReapplyTransform(*oldGeom);
    ReapplyTransform(*geom);
    // Read from the right: a point of the copy goes into the world, back through m to where it
    // came from, into the old shape's frame and from there to its texture. Both poses must be
    // final by now.
    replacement->SetTextureMatrix(old.GetTextureMatrix() * old.GetLocalTransform() *
                                  math::Inverted(m) * replacement->GetWorldTransform());
    RemoveEntity(oldPtr);
    if (const ChainPtr chain = old.m_chain)
    {
        const int32_t index = chain->IndexOf(oldPtr);
        old.m_chain = ChainPtr();
        if (index >= 0)
            chain->AddEntity(size_t(index), replacement);
    }
}

// Joints and hooks anywhere in the scene follow the replaced shapes; those of the group also
// scale. Joints that lost an end leave the scene.
void Scene::ScaleJointsAndHooks(const GroupPtr& group, const math::Mat3& m, const GeomMap& geomMap)
{
    // The geometric mean of the two scales: 4 and 1 give 2. A mirror's -1 and 1 give 1, so it
    // leaves sizes and spring lengths alone.
    const math::real s = std::sqrt(std::fabs(m(0, 0) * m(1, 1)));
    const EntityList entities = m_entityList;
    EntityList removals;
    for (const EntityPtr& entity : entities)
    {
        const bool inGroup = group->m_entities.find(entity) != group->m_entities.end();
        if (JointEntity* joint = dynamic_cast<JointEntity*>(entity.Get()))
        {
            // Called for joints outside the group too, because they may hang on a replaced shape.
            // The scaling of size and length below is for members only.
            if (!ScaleJoint(*joint, inGroup, m, geomMap))
                removals.push_back(entity);
            if (!inGroup)
                continue;
            joint->m_size *= s;
            if (SpringEntity* spring = dynamic_cast<SpringEntity*>(joint))
                spring->SetLength(spring->GetLength() * s);
        }
        else if (HookEntity* hook = dynamic_cast<HookEntity*>(entity.Get()))
            ScaleHook(*hook, inGroup, m, s, geomMap);
    }
    for (const EntityPtr& entity : removals)
        RemoveEntity(entity);
}

void Scene::ScaleGroup(GroupPtr group, const math::Mat3& m)
{
    // The maps from old to new are of no use to this caller and end with the call.
    EntityMap entityMap;
    GeomMap geomMap;
    ScaleTransform(group, m, entityMap, geomMap);
}

void Scene::Mirror(GroupPtr group)
{
    math::Vec2 pivot;
    const math::real angle = MirrorAngle(*group, pivot);
    const SnapshotPtr before(new Snapshot());
    GroupPtr turned = group;
    TransformGroup(turned, TurnAbout(pivot, -angle), false);
    // With the mirror direction turned level, x becomes 2 * pivot.x - x: for a pivot at 3, a point
    // at 5 goes to 1. The pivot stays put, so the turn back uses the same one.
    ScaleGroup(group, math::Mat3(-1, 0, 2 * pivot.x, 0, 1, 0, 0, 0, 1));
    turned = group;
    TransformGroup(turned, TurnAbout(pivot, angle), false);
    // Pushed only after all three steps, so an exception from a refused matrix leaves no undo step
    // behind.
    Undoer::GetInstance()->PushSnapshot(before, "UndoMirror");
}

} // namespace app
