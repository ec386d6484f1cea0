#pragma once

#include "math/Vector2.h"
#include "physics/Forward.h"
#include "util/Pointee.h"

namespace app
{

// The application's grid, through which the drawing tools snap their points. Until it has
// settings of its own every point passes through unchanged.
class Grid : public util::Pointee
{
public:
    math::Vec2 Snap(const math::Vec2& point) const { return point; }
    // A joint's point on the shape.
    math::Vec2 SnapJoint(const math::Vec2& point, const physics::GeomPtr& /*geom*/) const
    {
        return point;
    }
};

} // namespace app
