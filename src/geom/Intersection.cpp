/*
 * Answers questions about segments, polylines and polygons with holes, mostly from the signs of
 * cross products. SegmentsCross is the yes-or-no test beneath both the contour-against-polyline
 * check and FindFirstIntersection, which then solves for where the crossing lies. The polygon
 * overlap test goes another way: it classifies vertices with PointInSurface, whose border check in
 * turn relies on ClosestPointOnSegment.
 */
#include "geom/Intersection.h"

#include "util/Profiler.h"

#include <algorithm>
#include <cmath>

namespace geom
{

using math::real;
using math::Vec2;
using math::Vec2List;

Vec2 ClosestPointOnSegment(const Vec2& p, const Vec2& a, const Vec2& b)
{
    const Vec2 e = b - a;
    const real t = math::Dot(p - a, e) / math::Dot(e, e);
    // A zero-length segment gives 0/0. The NaN has to be caught here, because it would fail both
    // comparisons below and end up in the returned point.
    if (!std::isfinite(t))
        return p;
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return a + t * e;
}

bool SegmentsCross(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d)
{
    const Vec2 ab = b - a;
    const Vec2 cd = d - c;
    // Each segment must have its ends on different sides of the other's line. With a = (0,0), b =
    // (2,0) and c = (1,0), an end d = (1,1) gives 0 and 2, so the sides differ and the touch
    // counts; d = (1,-1) gives 0 and -2, neither positive, and it does not.
    return (math::Cross(ab, c - a) > 0) != (math::Cross(ab, d - a) > 0) &&
           (math::Cross(cd, a - c) > 0) != (math::Cross(cd, b - c) > 0);
}

// Whether an edge of the contour crosses a segment of the open polyline.
static bool ContourCrossesPolyline(const Vec2List& contour, const Vec2List& polyline)
{
    const size_t n = contour.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2& a = contour[i];
        const Vec2& b = contour[(i + 1) % n];
        // Written as j + 1 < size() because size() - 1 would wrap around for an empty polyline.
        for (size_t j = 0; j + 1 < polyline.size(); ++j)
            if (SegmentsCross(a, b, polyline[j], polyline[j + 1]))
                return true;
    }
    return false;
}

bool SurfaceCrossesPolyline(const SurfaceList& surfaces, const Vec2List& polyline)
{
    for (const Vec2List& contour : surfaces)
        if (ContourCrossesPolyline(contour, polyline))
            return true;
    return false;
}

// The parameters of the crossing of p + t d with the edge from `from` along e, clamped.
static void CrossingParams(const Vec2& p, const Vec2& d, const Vec2& from, const Vec2& e,
                           real& edgeParam, real& segmentParam)
{
    const real denominator = math::Cross(d, e);
    const Vec2 w = p - from;
    // Taking the cross product of p + t d = from + s e with d eliminates t and leaves s; with e it
    // leaves t. The argument order matters: std::max(0, NaN) returns its first argument, so 0/0
    // ends as 0.
    edgeParam = std::min<real>(1, std::max<real>(0, math::Cross(d, w) / denominator));
    segmentParam = std::min<real>(1, std::max<real>(0, math::Cross(e, w) / denominator));
}

bool FindFirstIntersection(const Vec2List& points, bool closed, size_t start, Vec2 p, Vec2 q,
                           size_t* edge, real& edgeParam, real& segmentParam)
{
    const size_t n = points.size();
    const Vec2 d = q - p;
    // The first hit is the one with the lowest edge index, not the one nearest to p.
    for (size_t j = start; j + 1 < n; ++j)
    {
        const Vec2& a = points[j];
        const Vec2& b = points[j + 1];
        // An edge that shares the segment's end point is its neighbour, not a crossing.
        if (q == a || p == b)
            continue;
        if (!SegmentsCross(p, q, a, b))
            continue;
        CrossingParams(p, d, a, b - a, edgeParam, segmentParam);
        if (edgeParam > 0 && edgeParam < 1 && segmentParam > 0 && segmentParam < 1)
        {
            if (edge)
                *edge = j;
            return true;
        }
    }
    if (closed && start < n)
    {
        const Vec2& a = points[n - 1];
        const Vec2& b = points[0];
        if (SegmentsCross(p, q, a, b))
        {
            CrossingParams(p, d, a, b - a, edgeParam, segmentParam);
            if (edge)
                *edge = n - 1;
            return true;
        }
    }
    return false;
}

} // namespace geom

namespace CSG
{

// Whether some vertex of `from` lies strictly inside `into`.
static bool AnyVertexInside(const geom::SurfaceList& from, const geom::SurfaceList& into)
{
    for (const math::Vec2List& contour : from)
        for (const math::Vec2& point : contour)
            if (geom::PointInSurface(into, point) == 1)
                return true;
    return false;
}

bool PolyPolyIntersectTest(const geom::SurfaceList& a, const geom::SurfaceList& b)
{
    util::ProfileScope scope("CSG::PolyPolyIntersectTest");
    // PointInSurface reads the outline without checking that there is one, so empty surfaces must
    // stop here.
    if (a.empty() || b.empty())
        return false;
    // Both directions are needed: when a small square lies within a large one, only the small one
    // has vertices inside the other.
    return AnyVertexInside(a, b) || AnyVertexInside(b, a);
}

} // namespace CSG
