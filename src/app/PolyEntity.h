#pragma once

#include "app/FiniteGeomEntity.h"
#include "physics/body/Polygon.h"

namespace app
{

// A polygon with holes.
class PolyEntity : public FiniteGeomEntity
{
public:
    explicit PolyEntity(const physics::PolygonPtr& polygon);
    ~PolyEntity() override;

    // Every vertex inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The world vertices, contour after contour.
    void AddPoints(math::Vec2List& points) const override;

private:
    physics::PolygonPtr m_polygon;
};

} // namespace app
