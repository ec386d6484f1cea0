/*
 * Answers containment and point queries from the polygon's current world vertices, read anew on
 * each call.
 */
#include "app/PolyEntity.h"

namespace app
{

PolyEntity::PolyEntity(const physics::PolygonPtr& polygon)
    : FiniteGeomEntity(polygon), m_polygon(polygon)
{
    SetReflectedName("polygon");
}

PolyEntity::~PolyEntity() = default;

bool PolyEntity::IsInsideShape(const physics::Geom& shape) const
{
    // Stops at the first vertex outside; a polygon without vertices would count as inside.
    for (const math::Vec2& vertex : m_polygon->GetWorldVertices())
        if (!shape.IsInside(vertex))
            return false;
    return true;
}

void PolyEntity::AddPoints(math::Vec2List& points) const
{
    for (const math::Vec2& vertex : m_polygon->GetWorldVertices())
        points.push_back(vertex);
}

} // namespace app
