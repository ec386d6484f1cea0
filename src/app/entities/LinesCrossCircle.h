#pragma once

#include "physics/mesh/PolygonMesh.h"

namespace app
{

// Whether a stroke, given as its segments, passes through the circle: an end on the rim counts
// as outside, a segment with one end inside crosses the rim once and one that passes through
// twice; two crossings make a pass. A segment of zero length stands for its one point.
bool LinesCrossCircle(const math::Vec2& center, math::real radius,
                      const physics::PolygonMesh::SegmentList& segments);

} // namespace app
