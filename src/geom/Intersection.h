#pragma once

#include "geom/Poly.h"

namespace geom
{

// The point of segment a-b nearest to p; p itself for a zero-length segment.
math::Vec2 ClosestPointOnSegment(const math::Vec2& p, const math::Vec2& a, const math::Vec2& b);

// Proper crossing of segments a-b and c-d. A point exactly on the other line does not count as
// being on its positive side, so a touching end point may count as a crossing.
bool SegmentsCross(const math::Vec2& a, const math::Vec2& b, const math::Vec2& c,
                   const math::Vec2& d);

// True when an edge of any contour (closing edges included) crosses a polyline segment.
bool SurfaceCrossesPolyline(const SurfaceList& surfaces, const math::Vec2List& polyline);

// The first edge from `start` on that the segment p-q crosses strictly inside both; the
// closing edge (closed only) also accepts crossings at its ends. The parameters on the edge
// and on the segment are written, clamped to [0, 1], for every candidate edge tested.
bool FindFirstIntersection(const math::Vec2List& points, bool closed, size_t start, math::Vec2 p,
                           math::Vec2 q, size_t* edge, math::real& edgeParam,
                           math::real& segmentParam);

} // namespace geom

namespace CSG
{

// True when a vertex of one polygon lies strictly inside the other. Touching polygons do not
// intersect, and crossings without a contained vertex are not seen: callers cull first.
bool PolyPolyIntersectTest(const geom::SurfaceList& a, const geom::SurfaceList& b);

} // namespace CSG
