#pragma once

#include "app/FiniteGeomEntity.h"
#include "physics/body/Box.h"

namespace app
{

// A rectangle.
class BoxEntity : public FiniteGeomEntity
{
public:
    explicit BoxEntity(const util::SharedPtr<physics::Box>& box);
    ~BoxEntity() override;

    // Every corner inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The four corners.
    void AddPoints(math::Vec2List& points) const override;

private:
    util::SharedPtr<physics::Box> m_box;
};

} // namespace app
