#pragma once

#include "app/HookEntity.h"

namespace app
{

// A pen that marks where its pin point has been.
class TracerEntity : public HookEntity
{
public:
    explicit TracerEntity(math::real size);
    ~TracerEntity() override;

    // Within half the size of the pin point.
    bool HitTest(const math::Vec2& point) const override;
    // The whole pen inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The square of the pen's picture.
    math::BoundingBox2 CalcAABB() const override;
};

} // namespace app
