#pragma once

#include "geom/Poly.h"

// Boost.Geometry's overlay code trips GCC's uninitialized-use warning when optimised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <random>

// Random star polygons, with and without holes, and their Boost.Geometry twins: the reference
// the boolean operations are judged and timed against.
namespace testsupport
{

using BoostPoint = boost::geometry::model::d2::point_xy<double>;
// Outer rings counter-clockwise and holes clockwise, closed by a repeated first point.
using BoostPolygon = boost::geometry::model::polygon<BoostPoint, false, true>;
using BoostMultiPolygon = boost::geometry::model::multi_polygon<BoostPolygon>;

inline float Uniform(std::mt19937& random, float low, float high)
{
    return low + (high - low) * float(random() - random.min()) / float(random.max() - random.min());
}

// n points at rising angles around the centre, each at a random radius between inner and
// outer: a simple polygon, counter-clockwise.
inline math::Vec2List StarPolygon(std::mt19937& random, int n, math::Vec2 centre, float inner,
                                  float outer)
{
    math::Vec2List points;
    for (int i = 0; i < n; ++i)
    {
        const double angle = 2 * M_PI * (i + Uniform(random, 0, 0.5f)) / n;
        const float radius = Uniform(random, inner, outer);
        points.push_back(math::Vec2(centre.x + radius * float(std::cos(angle)),
                                    centre.y + radius * float(std::sin(angle))));
    }
    return points;
}

// A star of radius up to `radius`; with holes, two clockwise stars of a quarter of its points
// side by side within its inner radius.
inline geom::SurfaceList StarSurface(std::mt19937& random, int n, math::Vec2 centre, float radius,
                                     bool holes)
{
    geom::SurfaceList surfaces = {StarPolygon(random, n, centre, 0.6f * radius, radius)};
    if (!holes)
        return surfaces;
    for (float side : {-1.f, 1.f})
    {
        const math::Vec2 holeCentre(centre.x + side * 0.25f * radius, centre.y);
        math::Vec2List hole =
            StarPolygon(random, std::max(8, n / 4), holeCentre, 0.1f * radius, 0.22f * radius);
        std::reverse(hole.begin(), hole.end());
        surfaces.push_back(hole);
    }
    return surfaces;
}

inline void AppendRing(const math::Vec2List& contour,
                       boost::geometry::model::ring<BoostPoint, false, true>& ring)
{
    for (const math::Vec2& p : contour)
        ring.push_back(BoostPoint(p.x, p.y));
    if (!contour.empty())
        ring.push_back(BoostPoint(contour[0].x, contour[0].y));
}

inline BoostPolygon ToBoost(const geom::SurfaceList& surfaces)
{
    BoostPolygon polygon;
    if (surfaces.empty())
        return polygon;
    AppendRing(surfaces[0], polygon.outer());
    for (size_t h = 1; h < surfaces.size(); ++h)
    {
        polygon.inners().emplace_back();
        AppendRing(surfaces[h], polygon.inners().back());
    }
    return polygon;
}

} // namespace testsupport
