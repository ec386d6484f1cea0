#include "app/scene/PolygonValidity.h"

#include "math/BoundingBox2.h"

#include <algorithm>
#include <vector>

namespace app
{

using geom::SurfaceList;
using math::Vec2;
using math::Vec2List;

namespace
{

// The sign of the turn from a to b to c, exact for floats of nearby magnitude: their
// differences and the products of those fit a double whole.
int Orientation(Vec2 a, Vec2 b, Vec2 c)
{
    const double cross =
        (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    return (cross > 0) - (cross < 0);
}

// c lies on the line through a and b; is it within the segment?
bool WithinSegment(Vec2 a, Vec2 b, Vec2 c)
{
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

bool SegmentsMeet(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2)
{
    const int o1 = Orientation(p1, p2, q1), o2 = Orientation(p1, p2, q2);
    const int o3 = Orientation(q1, q2, p1), o4 = Orientation(q1, q2, p2);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && WithinSegment(p1, p2, q1)) || (o2 == 0 && WithinSegment(p1, p2, q2)) ||
           (o3 == 0 && WithinSegment(q1, q2, p1)) || (o4 == 0 && WithinSegment(q1, q2, p2));
}

struct Edge
{
    Vec2 from, to;
    float minX, maxX, minY, maxY;
    int contour, index, count;
};

bool SamePoint(Vec2 p, Vec2 q)
{
    return p.x == q.x && p.y == q.y;
}

// The contour without repeated points, the closing pair included.
Vec2List WithoutRepeats(const Vec2List& contour)
{
    Vec2List points;
    for (const Vec2& p : contour)
        if (points.empty() || !SamePoint(points.back(), p))
            points.push_back(p);
    while (points.size() > 1 && SamePoint(points.back(), points[0]))
        points.pop_back();
    return points;
}

// Neighbours on one contour share a point and may meet only there: not when one runs back
// along the other.
bool NeighboursMeetBeyondTheirPoint(const Edge& first, const Edge& second)
{
    const Vec2 shared = first.to;
    const Vec2 back = first.from, on = second.to;
    return Orientation(back, shared, on) == 0 &&
           (double(back.x) - shared.x) * (double(on.x) - shared.x) +
                   (double(back.y) - shared.y) * (double(on.y) - shared.y) >
               0;
}

bool EdgesMeetWrongly(const Edge& e, const Edge& f)
{
    if (e.contour == f.contour && e.count > 2)
    {
        if ((e.index + 1) % e.count == f.index)
            return NeighboursMeetBeyondTheirPoint(e, f);
        if ((f.index + 1) % f.count == e.index)
            return NeighboursMeetBeyondTheirPoint(f, e);
    }
    return SegmentsMeet(e.from, e.to, f.from, f.to);
}

// Edges sorted by their left end; each is tested against those that start before it ends.
bool AnyEdgesMeet(const std::vector<Vec2List>& contours)
{
    std::vector<Edge> edges;
    for (int c = 0; c < int(contours.size()); ++c)
    {
        const Vec2List& points = contours[c];
        const int n = int(points.size());
        for (int i = 0; i < n; ++i)
        {
            const Vec2 a = points[i], b = points[(i + 1) % n];
            edges.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                             std::max(a.y, b.y), c, i, n});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& e, const Edge& f) { return e.minX < f.minX; });
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size() && edges[j].minX <= edges[i].maxX; ++j)
            if (edges[j].minY <= edges[i].maxY && edges[i].minY <= edges[j].maxY &&
                EdgesMeetWrongly(edges[i], edges[j]))
                return true;
    return false;
}

// Even-odd test without a border band; the point lies on no edge.
bool Inside(const Vec2List& polygon, Vec2 p)
{
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const Vec2 a = polygon[j], b = polygon[i];
        if ((a.y > p.y) != (b.y > p.y) && (Orientation(a, b, p) > 0) == (b.y > a.y))
            inside = !inside;
    }
    return inside;
}

bool InBox(const math::BoundingBox2& box, Vec2 p)
{
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y;
}

bool HolesInPlace(const std::vector<Vec2List>& contours)
{
    std::vector<math::BoundingBox2> boxes;
    for (const Vec2List& contour : contours)
        boxes.push_back(geom::CalcBoundingBox(contour));
    for (size_t h = 1; h < contours.size(); ++h)
    {
        const Vec2 probe = contours[h][0];
        if (!Inside(contours[0], probe))
            return false;
        for (size_t k = 1; k < contours.size(); ++k)
            if (k != h && InBox(boxes[k], probe) && Inside(contours[k], probe))
                return false;
    }
    return true;
}

} // namespace

bool IsValidPolygon(const SurfaceList& surfaces)
{
    if (surfaces.empty())
        return false;
    std::vector<Vec2List> contours;
    for (size_t c = 0; c < surfaces.size(); ++c)
    {
        contours.push_back(WithoutRepeats(surfaces[c]));
        const Vec2List& points = contours.back();
        if (points.size() < 3)
            return false;
        const float area = geom::SignedArea(points);
        if (c == 0 ? !(area > 0) : !(area < 0))
            return false;
    }
    return !AnyEdgesMeet(contours) && HolesInPlace(contours);
}

} // namespace app
