#pragma once

#include "math/Vector2.h"

#include <cstddef>

namespace math
{

// Oriented bounding box: axis2 is the left perpendicular of axis1, halfExtents the half width
// along axis1 and the half height along axis2.
struct OBB2D
{
    Vec2 center;
    Vec2 axis1;
    Vec2 axis2;
    Vec2 halfExtents;

    // The box of no points: half extents -infinity.
    OBB2D();

    real GetArea() const { return 4 * halfExtents.x * halfExtents.y; }
    // Half the length of the box's shadow on the unit direction u.
    real ProjectedRadius(const Vec2& u) const;
    // In the order +axis1 +axis2, +axis1 -axis2, -axis1 -axis2, -axis1 +axis2.
    void GetCorners(Vec2 corners[4]) const;

    // The tightest box with axis1 along the given unit direction.
    static OBB2D FromAxis(const Vec2* points, size_t nPoints, const Vec2& axis);
    // The smallest box of a coarse search over a quarter turn, refined around the best angle.
    static OBB2D Fit(const Vec2* points, size_t nPoints);
};

// Whether the unit axis u separates the two boxes (their shadows on it do not meet).
bool SeparatedOnAxis(const OBB2D& p, const OBB2D& q, const Vec2& u);

// The unit direction between the two points farthest apart (quadratic).
Vec2 FindMainAxisSimple(const Vec2* points, size_t nPoints);

} // namespace math
