/*
 * Keeps a pose pinned to one shape as a local point and an angle offset, and works out the world
 * pose on demand. Between BeginTransform and EndTransform a stored world pose takes over: it is
 * filled from the shape, moved by Transform, and at the end used to search for a shape and derive
 * the local pose again. The stored world angle also serves a hook without a shape, which can be
 * given an angle that SetGeom applies later.
 */
#include "app/entities/HookEntity.h"

#include "app/entities/JointEndpointFinder.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"

#include <cmath>

namespace app
{

namespace
{

// Serialize and Deserialize share these keys, so after a rename values saved under the old name
// are skipped on load.
const char* const kSizeKey = "size";
const char* const kRotationKey = "rotation";

} // namespace

HookEntity::HookEntity(math::real size)
    : m_size(script::CreateAttrib(this, kSizeKey, size)), m_localPos(0, 0), m_localAngle(0),
      m_worldPos(0, 0), m_worldAngle(0)
{
}

HookEntity::~HookEntity() = default;

void HookEntity::SetGeom(const physics::GeomPtr& geom, const math::Vec2& localPoint)
{
    // The world angle must be read off the old shape before the pointer changes. An old shape at
    // 0.5 with offset 0.25 gives 0.75; a new shape at 1.0 then gets offset -0.25. Without an old
    // shape the last stored angle is used.
    if (m_hookedGeom)
        m_worldAngle = m_hookedGeom->GetAngle() + m_localAngle;
    m_hookedGeom = geom;
    m_localPos = localPoint;
    if (m_hookedGeom)
        m_localAngle = m_worldAngle - m_hookedGeom->GetAngle();
}

void HookEntity::AttachAt(const math::Vec2& worldPoint)
{
    // Only the point is recomputed; m_localAngle stays, so the world angle becomes the new shape's
    // angle plus the old offset.
    m_hookedGeom = Scene::GetInstance()->GetGeomAt(worldPoint, m_zDepth);
    if (m_hookedGeom)
        m_localPos = math::TransformPoint(m_hookedGeom->GetWorldTransformInv(), worldPoint);
}

math::Vec2 HookEntity::GetPos() const
{
    if (m_transforming)
        return m_worldPos;
    if (!m_hookedGeom)
        return math::Vec2(math::NaN(), math::NaN());
    return math::TransformPoint(m_hookedGeom->GetWorldTransform(), m_localPos);
}

math::real HookEntity::GetAngle() const
{
    if (m_transforming)
        return m_worldAngle;
    if (!m_hookedGeom)
        return math::NaN();
    return m_hookedGeom->GetAngle() + m_localAngle;
}

void HookEntity::SetWorldAngle(math::real angle)
{
    m_worldAngle = angle;
    if (m_hookedGeom)
        m_localAngle = angle - m_hookedGeom->GetAngle();
}

void HookEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    Entity::Serialize(serializer);
    serializer.SetObject(kSizeKey, script::ToObject(float(m_size.Get())));
    serializer.SetObject(kRotationKey, script::ToObject(float(GetAngle())));
}

void HookEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    Entity::Deserialize(serializer);
    if (serializer.Has(kSizeKey))
        m_size->Set(serializer.Get<float>(kSizeKey));
    if (serializer.Has(kRotationKey))
        SetWorldAngle(serializer.Get<float>(kRotationKey));
}

void HookEntity::AddToSimulation() {}

void HookEntity::RemoveFromSimulation() {}

bool HookEntity::IsAlive() const
{
    // The null test must come before the call through the pointer.
    return Entity::IsAlive() && m_hookedGeom &&
           physics::Simulation::GetInstance()->HasBody(m_hookedGeom->GetBody());
}

void HookEntity::BeginTransform()
{
    Entity::BeginTransform();
    const physics::Geom& geom = *m_hookedGeom;
    m_worldPos = math::TransformPoint(geom.GetWorldTransform(), m_localPos);
    m_worldAngle = geom.GetAngle() + m_localAngle;
}

void HookEntity::Transform(const math::TMat2D<float>& transform)
{
    m_worldPos = math::TransformPoint(transform, m_worldPos);
    // atan2 recovers the rotation from the matrix: sin 1 and cos 0 add a quarter turn. The sum is
    // not wrapped.
    m_worldAngle += std::atan2(transform.sin, transform.cos);
}

void HookEntity::EndTransform()
{
    Entity::EndTransform();
    // FindHookGeom keeps a shape that is already set, so the pointer is cleared to force a search.
    // The old shape is not passed as preferred either, so it gets no precedence.
    m_hookedGeom = physics::GeomPtr();
    JointEndpointFinder::FindHookGeom(m_hookedGeom, m_localPos, m_worldPos, physics::GeomPtr(),
                                      m_zDepth, physics::GeomSet(), 0);
    if (!m_hookedGeom)
        return;
    m_worldPos = math::TransformPoint(m_hookedGeom->GetWorldTransform(), m_localPos);
    m_localAngle = m_worldAngle - m_hookedGeom->GetAngle();
}

bool HookEntity::IntersectsBox(const math::BoundingBox2&) const
{
    return true;
}

void HookEntity::AddPoints(math::Vec2List& points) const
{
    points.push_back(GetPos());
}

void HookEntity::CopyProperties(const Entity* other)
{
    Entity::CopyProperties(other);
    const HookEntity* hook = dynamic_cast<const HookEntity*>(other);
    if (!hook)
        return;
    SetWorldAngle(hook->GetAngle());
}

unsigned HookEntity::Similarity(const Entity* other) const
{
    const unsigned score = Entity::Similarity(other);
    return dynamic_cast<const HookEntity*>(other) ? score : score + 10000;
}

math::real GetDispersionFactor(const math::Vec3& hsl)
{
    // Maps hue 0..360 to -1..1: hue 240 gives 1/3, and at full saturation a factor of about 1.033.
    const float u = (hsl.x / 360.0f - 0.5f) * 2.0f;
    return 1.0f + 0.1f * (hsl.y * u);
}

} // namespace app
