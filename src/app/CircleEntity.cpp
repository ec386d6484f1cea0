/*
 * Answers containment and outline queries for a disc from the physics circle's radius and the
 * translation of its world transform.
 */
#include "app/CircleEntity.h"

#include <cmath>

namespace app
{

CircleEntity::CircleEntity(const util::SharedPtr<physics::Circle>& circle)
    : FiniteGeomEntity(circle), m_circle(circle)
{
    SetReflectedName("circle");
}

CircleEntity::~CircleEntity() = default;

bool CircleEntity::IsInsideShape(const physics::Geom& shape) const
{
    // The distance is negative inside the shape. With radius 2, a centre at -3 passes and one at
    // -2, just touching, does not.
    return -m_circle->GetRadius() > shape.Distance(GetCenter());
}

void CircleEntity::AddPoints(math::Vec2List& points) const
{
    const int count = 128;
    const math::Vec2 center = GetCenter();
    const math::real radius = m_circle->GetRadius();
    for (int i = 0; i < count; ++i)
    {
        // Steps of 2.8125 degrees; the starting point is not repeated at the end.
        const math::real angle = 2 * math::real(M_PI) * math::real(i) / count;
        points.push_back(center + math::Vec2(std::cos(angle), std::sin(angle)) * radius);
    }
}

math::Vec2 CircleEntity::GetCenter() const
{
    const physics::Transform& transform = m_circle->GetWorldTransform();
    return math::Vec2(transform.tx, transform.ty);
}

} // namespace app
