#pragma once

#include "math/Vec2List.h"

#include <cstddef>
#include <vector>

namespace math
{
struct BoundingBox2;
}

namespace geom
{

// A polygon with holes: element 0 is the outline, the others are its holes. Every contour
// is closed implicitly and does not repeat its first point.
using SurfaceList = std::vector<math::Vec2List>;

// A position on a polyline: the edge starting at point `edge`, t from 0 there to 1 at the next.
struct LinePos
{
    size_t edge;
    math::real t;

    LinePos() : edge(0), t(0) {}
    LinePos(size_t edge_, math::real t_) : edge(edge_), t(t_) {}
};

// Measures. Positive signed area means counter-clockwise.
math::real SignedArea(size_t count, const math::Vec2* points);
math::real SignedArea(const math::Vec2List& points);
bool IsCounterClockwise(const math::Vec2List& points);
bool IsClockwise(const math::Vec2List& points);
void MakeClockwise(math::Vec2List& points);
void MakeCounterClockwise(math::Vec2List& points);
void CalcAreaAndCentroid(const math::Vec2List& points, math::Vec2& centroid, math::real& area);
// Polar second moment of area about the point, per unit of area.
math::real CalcInertiaAbout(const math::Vec2List& points, math::Vec2 about);
void CalcInertia(const math::Vec2List& points, math::Vec2& centroid, math::real& area,
                 math::real& inertia);
math::BoundingBox2 CalcBoundingBox(const math::Vec2List& points);
// Outline area minus the area of every hole, all taken as absolute values.
math::real CalcArea(const SurfaceList& surfaces);

void AssertGoodPolygon(const SurfaceList& surfaces);

// Point tests: 0 outside, 1 inside, 2 on the border (squared distance below 1e-5).
int PointInPolygon(const math::Vec2List& polygon, math::Vec2 point);
int PointInSurface(const SurfaceList& surfaces, math::Vec2 point);
bool AllPointsInPolygon(const math::Vec2List& polygon, const math::Vec2List& points);
bool AllPointsInSurface(const SurfaceList& surfaces, const math::Vec2List& points);

// Removes one crossing of a drawn stroke per step; see FixSelfIntersection.
bool FixSelfIntersectionPass(const math::Vec2List& in, bool closed, math::Vec2List& out, bool& cut);

// Appends the points from begin up to, not including, end (backwards when end comes first).
void ExtractSegment(math::Vec2List& out, const math::Vec2List& vecs, LinePos begin, LinePos end);
// Length along the polyline from its first point to the position.
math::real CalcLineDistance(const math::Vec2List& vecs, const LinePos& pos);

} // namespace geom

// Repairs a drawn stroke: cuts overshooting ends back to the loop and untwists crossings.
// Returns true when the output differs from the input. An open stroke (closing gap above 0.15
// of its length) comes back empty with true; the sketch tools rely on that.
bool FixSelfIntersection(const math::Vec2List& in, math::Vec2List& out);
// Every contour repaired alone; a contour that would end with 2 points or fewer stays as it was.
bool FixSelfIntersection(const geom::SurfaceList& in, geom::SurfaceList& out);

namespace geom
{
using ::FixSelfIntersection;
}
