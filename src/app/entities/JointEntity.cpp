/*
 * Holds the state shared by two-ended joints: a shape, a local anchor and a world anchor per end.
 * The local anchors are the lasting ones; Update recomputes the world anchors from them, except
 * during a transform, when Transform moves the world anchors alone. AttachToGeoms does the whole
 * fastening, while a caller of SetEnd must follow with UpdateWorldPos and Reconnect itself.
 */
#include "app/entities/JointEntity.h"

#include "app/entities/JointEndpointFinder.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "util/Assert.h"

namespace app
{

namespace
{

const char* const kSizeKey = "size";

} // namespace

JointEntity::JointEntity(math::real size) : m_size(size) {}

JointEntity::~JointEntity() = default;

void JointEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    Entity::Serialize(serializer);
    serializer.SetObject(kSizeKey, script::ToObject(float(m_size)));
}

void JointEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    Entity::Deserialize(serializer);
    if (serializer.Has(kSizeKey))
        m_size = serializer.Get<float>(kSizeKey);
}

void JointEntity::Update(math::real)
{
    // Recomputing during a transform would pull the anchors back to the shapes and undo the move.
    if (!m_transforming)
        UpdateWorldPos();
}

void JointEntity::UpdateWorldPos()
{
    // An end without a shape keeps its last world anchor.
    for (int i = 0; i < 2; ++i)
        if (m_geoms[i])
            m_worldPos[i] = math::TransformPoint(m_geoms[i]->GetWorldTransform(), m_localPos[i]);
}

void JointEntity::Transform(const math::TMat2D<float>& transform)
{
    for (math::Vec2& point : m_worldPos)
        point = math::TransformPoint(transform, point);
}

bool JointEntity::IsAlive() const
{
    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    // One missing end or removed body is enough to end the joint. The null test must precede
    // GetBody.
    for (const physics::GeomPtr& geom : m_geoms)
        if (!geom || !simulation.HasBody(geom->GetBody()))
            return false;
    return Entity::IsAlive();
}

void JointEntity::AddPoints(math::Vec2List& points) const
{
    points.push_back(m_worldPos[0]);
    points.push_back(m_worldPos[1]);
}

void JointEntity::CopyProperties(const Entity* other)
{
    Entity::CopyProperties(other);
    if (const JointEntity* joint = dynamic_cast<const JointEntity*>(other))
        m_size = joint->m_size;
}

unsigned JointEntity::Similarity(const Entity* other) const
{
    const unsigned score = Entity::Similarity(other);
    return dynamic_cast<const JointEntity*>(other) ? score : score + 10000;
}

void JointEntity::AttachToGeoms(const math::Vec2& worldPos0, const math::Vec2& worldPos1)
{
    // These start null so that both ends are searched, while the present shapes go in as the
    // preferred ones and win if they still lie under the points.
    physics::GeomPtr found[2];
    JointEndpointFinder::FindGeomsForJoint(found[0], found[1], m_localPos[0], m_localPos[1],
                                           worldPos0, worldPos1, m_geoms[0], m_geoms[1], m_zDepth,
                                           physics::GeomSet(), 0);
    // One end alone is not kept: both are cleared and Reconnect is not called. m_localPos may by
    // then hold a new point for the end that was found.
    if (!found[0] || !found[1])
    {
        m_geoms[0] = physics::GeomPtr();
        m_geoms[1] = physics::GeomPtr();
        return;
    }
    m_geoms[0] = found[0];
    m_geoms[1] = found[1];
    // Reconnect builds from the present anchors, so the world anchors must be brought up to date
    // first.
    UpdateWorldPos();
    Reconnect();
}

void JointEntity::SetEnd(int end, const physics::GeomPtr& geom, const math::Vec2& worldPoint)
{
    CODE_ASSERT(geom);
    m_geoms[end] = geom;
    m_localPos[end] = math::TransformPoint(geom->GetWorldTransformInv(), worldPoint);
}

bool JointEntity::IsAttachedToWorld() const
{
    const physics::GeomPtr world(physics::Simulation::GetInstance()->GetWorldGeom().Get());
    return m_geoms[0] == world || m_geoms[1] == world;
}

math::Vec2 JointEntity::GetCenter() const
{
    return (m_worldPos[0] + m_worldPos[1]) * math::real(0.5);
}

void JointEntity::Draw(const EntityDrawInfo&) {}

bool JointEntity::IntersectsLines(const physics::PolygonMesh::SegmentList&) const
{
    return false;
}

} // namespace app
