#pragma once

#include "math/Vec2List.h"

namespace app
{

// The outlines of the boolean brush's stamps: closed, counter-clockwise (y up), without a
// repeated end point. Each empties its output first.

// The stamp from the circle (p1, r1) to the circle (p2, r2): the nib's sweep with calligraphy,
// else the swept circles of 128 segments.
void MakeBrushShape(bool calligraphy, math::Vec2List& out, const math::Vec2& p1, math::real r1,
                    const math::Vec2& p2, math::real r2);
// The hull of both circles of `segments` points each: the front half of the second, the back
// half of the first a little shrunk, and a Hermite bridge along each side. A circle that holds
// the other stands alone.
void MakeSweptCircles(math::Vec2List& out, const math::Vec2& p1, math::real r1,
                      const math::Vec2& p2, math::real r2, int segments);
// `count` points from angle 0 on.
void MakeCircleOutline(math::Vec2List& out, const math::Vec2& center, math::real radius, int count);
// The hull of a flat nib turned by 45 degrees, at both ends.
void MakeCalligraphyShape(math::Vec2List& out, const math::Vec2& p1, math::real r1,
                          const math::Vec2& p2, math::real r2);

} // namespace app
