/*
 * Treats the joint as a disc marker around its centre for picking, containment and bounds.
 */
#include "app/FixJointEntity.h"

namespace app
{

FixJointEntity::FixJointEntity(math::real size) : JointEntity(size)
{
    SetReflectedName("fixjoint");
}

FixJointEntity::~FixJointEntity() = default;

bool FixJointEntity::HitTest(const math::Vec2& point) const
{
    // The size is the marker's diameter: with size 2, points nearer than 1 to the centre hit.
    return DiscContains(GetCenter(), m_size * math::real(0.5), point);
}

bool FixJointEntity::IsInsideShape(const physics::Geom& shape) const
{
    return IsDiscInside(GetCenter(), m_size * math::real(0.5), shape);
}

void FixJointEntity::AddToSimulation() {}

void FixJointEntity::RemoveFromSimulation() {}

math::BoundingBox2 FixJointEntity::CalcAABB() const
{
    return SquareAround(GetCenter(), m_size * math::real(0.5));
}

} // namespace app
