#pragma once

#include "math/Vec2List.h"

namespace app
{

// The convex hull by gift wrapping: counter-clockwise (y up), from the lowest point (the
// leftmost of equals), without repeating it. Throws BadCoderException "GiftWrap FAILED" when
// no next point can be found, as for points that all coincide.
void ConvexHull(math::Vec2List& hull, const math::Vec2List& points);

} // namespace app
