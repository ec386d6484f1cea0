/*
 * Measures contours, classifies points against them and cuts pieces out of polylines. The area,
 * centroid and inertia functions share one scheme: a sum over edges, closed by wrapping the index,
 * of the cross product of each edge's two ends, accumulated in double. The sign of that sum also
 * gives the winding used by the orientation functions. PointInPolygon is the base of the other
 * point tests, while ExtractSegment and CalcLineDistance work on LinePos positions along an open
 * polyline.
 */
#include "geom/Poly.h"

#include "geom/Intersection.h"
#include "math/BoundingBox2.h"
#include "util/Assert.h"

#include <algorithm>
#include <cmath>

namespace geom
{

using math::real;
using math::Vec2;
using math::Vec2List;

real SignedArea(size_t count, const Vec2* points)
{
    if (count < 3)
        return 0;
    // Float products are exact in double, so only the sum rounds.
    double sum = 0;
    // For (0,0), (1,0), (1,1) the terms are 0, 1 and 0, so the area is 0.5; the reverse order
    // gives -0.5.
    for (size_t i = 0; i < count; ++i)
    {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % count];
        sum += double(a.x) * b.y - double(a.y) * b.x;
    }
    return real(sum / 2);
}

real SignedArea(const Vec2List& points)
{
    if (points.empty())
        return 0;
    return SignedArea(points.size(), points.data());
}

bool IsCounterClockwise(const Vec2List& points)
{
    const real area = SignedArea(points);
    // An area within 1e-7 of zero has no usable winding and passes both this test and IsClockwise,
    // so the two are not opposites.
    return std::fabs(area) < 1e-7f || area > 0;
}

bool IsClockwise(const Vec2List& points)
{
    const real area = SignedArea(points);
    return std::fabs(area) < 1e-7f || area < 0;
}

void MakeClockwise(Vec2List& points)
{
    // A contour of nearly zero area counts as counter-clockwise and is reversed here too, whereas
    // MakeCounterClockwise leaves it alone.
    if (IsCounterClockwise(points))
        std::reverse(points.begin(), points.end());
}

void MakeCounterClockwise(Vec2List& points)
{
    if (!IsCounterClockwise(points))
        std::reverse(points.begin(), points.end());
}

void CalcAreaAndCentroid(const Vec2List& points, Vec2& centroid, real& area)
{
    const size_t n = points.size();
    double sum = 0, sumX = 0, sumY = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % n];
        const double c = double(a.x) * b.y - double(a.y) * b.x;
        sum += c;
        sumX += (double(a.x) + b.x) * c;
        sumY += (double(a.y) + b.y) * c;
    }
    const double signedArea = sum / 2;
    area = real(signedArea);
    // The signed area is used on purpose: for a clockwise contour both sums are negative and the
    // signs cancel. The area must not be zero. For the square from (0,0) to (2,2), sum is 8 and
    // sumX is 24, so x = 24 / (6 * 4) = 1.
    centroid = Vec2(real(sumX / (6 * signedArea)), real(sumY / (6 * signedArea)));
}

real CalcInertiaAbout(const Vec2List& points, Vec2 about)
{
    const size_t n = points.size();
    double numerator = 0, denominator = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 a = points[i] - about;
        const Vec2 b = points[(i + 1) % n] - about;
        const double f = double(a.x) * b.y - double(a.y) * b.x;
        numerator += f * (double(math::Dot(a, a)) + math::Dot(a, b) + math::Dot(b, b));
        denominator += f;
    }
    // Dividing by the summed cross products makes this a value per unit of area and cancels the
    // winding. A square of side 2 about its centre gives 32 / (6 * 8), about 0.667.
    return real(std::fabs(numerator / (6 * denominator)));
}

void CalcInertia(const Vec2List& points, Vec2& centroid, real& area, real& inertia)
{
    // The centroid must be written first, since the inertia is taken about it.
    CalcAreaAndCentroid(points, centroid, area);
    inertia = CalcInertiaAbout(points, centroid);
}

math::BoundingBox2 CalcBoundingBox(const Vec2List& points)
{
    math::BoundingBox2 box;
    for (const Vec2& p : points)
        box.Add(p);
    return box;
}

real CalcArea(const SurfaceList& surfaces)
{
    // There must be an outline; element 0 is read unchecked.
    real area = std::fabs(SignedArea(surfaces[0]));
    for (size_t i = 1; i < surfaces.size(); ++i)
        area -= std::fabs(SignedArea(surfaces[i]));
    return area;
}

void AssertGoodPolygon(const SurfaceList& surfaces)
{
    CODE_ASSERT(!surfaces.empty());
    for (size_t i = 0; i < surfaces.size(); ++i)
        CODE_ASSERT(surfaces[i].size() > 2);
}

int PointInPolygon(const Vec2List& polygon, Vec2 point)
{
    const size_t n = polygon.size();
    int crossings = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[(i + 1) % n];
        // The border test runs for each edge before the parity is used, so a point near any edge
        // reports 2 whatever was counted so far. The limit is a squared length, a distance of
        // about 0.003.
        if ((point - ClosestPointOnSegment(point, a, b)).SqrLength() < 1e-5f)
            return 2;
        // Ray towards +x. A vertex at the point's height belongs to the edge whose other end
        // lies above it, so a peak or valley touching the ray counts twice or not at all.
        if ((a.y > point.y) == (b.y > point.y))
            continue;
        const Vec2 e = b - a;
        // Horizontal distance from the point to the edge at the point's height; negative means the
        // edge lies to the left, off the ray. For a = (4,0), b = (4,2) and point (1,1) it is 6 / 2
        // = 3. The ends straddle that height, so e.y is not zero here.
        const real s = math::Cross(e, point - a) / e.y;
        if (std::isfinite(s) && s >= 0)
            ++crossings;
    }
    return crossings % 2;
}

int PointInSurface(const SurfaceList& surfaces, Vec2 point)
{
    const int result = PointInPolygon(surfaces[0], point);
    // Outside or on the outline is final; holes matter only to a point strictly inside it.
    if (result != 1)
        return result;
    for (size_t i = 1; i < surfaces.size(); ++i)
    {
        const int inHole = PointInPolygon(surfaces[i], point);
        // The border of a hole is border of the surface, while its interior is outside.
        if (inHole == 2)
            return 2;
        if (inHole == 1)
            return 0;
    }
    return 1;
}

bool AllPointsInPolygon(const Vec2List& polygon, const Vec2List& points)
{
    // Border points count as inside, and an empty list passes.
    for (const Vec2& p : points)
        if (PointInPolygon(polygon, p) == 0)
            return false;
    return true;
}

bool AllPointsInSurface(const SurfaceList& surfaces, const Vec2List& points)
{
    if (!AllPointsInPolygon(surfaces[0], points))
        return false;
    for (size_t i = 1; i < surfaces.size(); ++i)
        if (AllPointsInPolygon(surfaces[i], points))
            return false;
    return true;
}

// The point at a position; a position on the last point has no edge to move along.
static Vec2 PointAt(const Vec2List& points, const LinePos& pos)
{
    if (pos.t == 0 || pos.edge + 1 >= points.size())
        return points[pos.edge];
    return math::Lerp(points[pos.edge], points[pos.edge + 1], pos.t);
}

void ExtractSegment(Vec2List& out, const Vec2List& vecs, LinePos begin, LinePos end)
{
    CODE_ASSERT(begin.edge < vecs.size());
    // end.edge may equal the size, which means up to and including the last point.
    CODE_ASSERT(end.edge <= vecs.size());
    const bool forward = begin.edge < end.edge || (begin.edge == end.edge && begin.t < end.t);
    if (forward)
    {
        out.push_back(PointAt(vecs, begin));
        for (size_t i = begin.edge + 1; i < end.edge; ++i)
            out.push_back(vecs[i]);
        // When end lies part way along its edge, the vertex starting that edge comes before it and
        // belongs to the piece. From (1, 0.5) to (3, 0.25) this yields the midpoint of edge 1,
        // then points 2 and 3; with end.t = 0, point 3 is the end itself and is left out.
        if (end.edge > begin.edge && end.t > 0 && end.edge < vecs.size())
            out.push_back(vecs[end.edge]);
        return;
    }
    if (begin.edge == end.edge && begin.t == end.t)
        return;
    // With t = 0 the start is a vertex, which the loop below appends when end lies on an earlier
    // edge. Backwards from (3, 0.5) to (1, 0.5) the result is the midpoint of edge 3, then points
    // 3 and 2.
    if (begin.t != 0)
        out.push_back(PointAt(vecs, begin));
    for (size_t i = begin.edge; i > end.edge; --i)
        out.push_back(vecs[i]);
}

real CalcLineDistance(const Vec2List& vecs, const LinePos& pos)
{
    CODE_ASSERT(pos.edge < vecs.size());
    real distance = 0;
    for (size_t i = 0; i < pos.edge; ++i)
        distance += (vecs[i + 1] - vecs[i]).Length();
    // For (0,0), (3,4), (3,10) and position (1, 0.5) this gives 5 + 0.5 * 6 = 8. A position on the
    // last point has no edge left to add.
    if (pos.t > 0 && pos.edge + 1 < vecs.size())
        distance += pos.t * (vecs[pos.edge + 1] - vecs[pos.edge]).Length();
    return distance;
}

} // namespace geom
