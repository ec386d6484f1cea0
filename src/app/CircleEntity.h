#pragma once

#include "app/FiniteGeomEntity.h"
#include "physics/body/Circle.h"

namespace app
{

// A disc.
class CircleEntity : public FiniteGeomEntity
{
public:
    explicit CircleEntity(const util::SharedPtr<physics::Circle>& circle);
    ~CircleEntity() override;

    // The whole disc inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // 128 points around the outline from the world +x axis; the circle's angle plays no part.
    void AddPoints(math::Vec2List& points) const override;

private:
    math::Vec2 GetCenter() const;

    util::SharedPtr<physics::Circle> m_circle;
};

} // namespace app
