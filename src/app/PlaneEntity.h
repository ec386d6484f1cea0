#pragma once

#include "app/GeomEntity.h"
#include "physics/body/Plane.h"

namespace app
{

// An infinite half-plane, such as the ground; it lies in all seven collision layers.
class PlaneEntity : public GeomEntity
{
public:
    explicit PlaneEntity(const util::SharedPtr<physics::Plane>& plane);
    ~PlaneEntity() override;

    const util::SharedPtr<physics::Plane>& GetPlane() const { return m_plane; }

    // Nothing finite lies wholly inside a shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // A plane has no characteristic points.
    void AddPoints(math::Vec2List& points) const override;

private:
    util::SharedPtr<physics::Plane> m_plane;
};

} // namespace app
