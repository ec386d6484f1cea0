/*
 * Answers questions about a rectangle's extent from its four corners, which are taken anew from
 * the physics box on each call, so they follow it as it moves.
 */
#include "app/BoxEntity.h"

namespace app
{

BoxEntity::BoxEntity(const util::SharedPtr<physics::Box>& box) : FiniteGeomEntity(box), m_box(box)
{
    SetReflectedName("box");
}

BoxEntity::~BoxEntity() = default;

bool BoxEntity::IsInsideShape(const physics::Geom& shape) const
{
    math::Vec2 corners[4];
    m_box->GetOBB().GetCorners(corners);
    for (const math::Vec2& corner : corners)
        if (!shape.IsInside(corner))
            return false;
    return true;
}

void BoxEntity::AddPoints(math::Vec2List& points) const
{
    math::Vec2 corners[4];
    m_box->GetOBB().GetCorners(corners);
    // Appends; points already in the list stay.
    for (const math::Vec2& corner : corners)
        points.push_back(corner);
}

} // namespace app
