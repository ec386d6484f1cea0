/*
 * Answers hits, enclosure and bounds from one centre, GetPos(), and one radius, half of m_size,
 * both read afresh at each call so that the three agree.
 */
#include "app/TracerEntity.h"

namespace app
{

TracerEntity::TracerEntity(math::real size) : HookEntity(size)
{
    SetReflectedName("pen");
}

TracerEntity::~TracerEntity() = default;

bool TracerEntity::HitTest(const math::Vec2& point) const
{
    return DiscContains(GetPos(), m_size.Get() / 2, point);
}

bool TracerEntity::IsInsideShape(const physics::Geom& shape) const
{
    return IsDiscInside(GetPos(), m_size.Get() / 2, shape);
}

math::BoundingBox2 TracerEntity::CalcAABB() const
{
    return SquareAround(GetPos(), m_size.Get() / 2);
}

} // namespace app
