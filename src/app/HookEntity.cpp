/*
 * Keeps a shape and a point in that shape's own frame, and works out the world position anew on
 * each request, so the hook follows its shape without being told of a move. Nothing is added to
 * the simulation; liveness is read from the shape's body instead.
 */
#include "app/HookEntity.h"

#include "physics/Simulation.h"

namespace app
{

HookEntity::HookEntity(math::real size) : m_size(script::CreateAttrib(this, "size", size)) {}

HookEntity::~HookEntity() = default;

void HookEntity::SetGeom(const physics::GeomPtr& geom, const math::Vec2& localPoint)
{
    m_geom = geom;
    m_relPoint = localPoint;
}

math::Vec2 HookEntity::GetPos() const
{
    // Ordered comparisons with NaN are false, so an unattached hook's position falls within no
    // range.
    if (!m_geom)
        return math::Vec2(math::NaN(), math::NaN());
    return math::TransformPoint(m_geom->GetWorldTransform(), m_relPoint);
}

void HookEntity::AddToSimulation() {}

void HookEntity::RemoveFromSimulation() {}

bool HookEntity::IsAlive() const
{
    return m_geom && physics::Simulation::GetInstance()->HasBody(m_geom->GetBody()) &&
           Entity::IsAlive();
}

bool HookEntity::IntersectsBox(const math::BoundingBox2&) const
{
    return true;
}

void HookEntity::AddPoints(math::Vec2List& points) const
{
    points.push_back(GetPos());
}

void HookEntity::Draw(const EntityDrawInfo&) {}

bool HookEntity::IntersectsLines(const physics::PolygonMesh::SegmentList&) const
{
    return false;
}

void HookEntity::Transform(const math::TMat2D<float>&) {}

} // namespace app
