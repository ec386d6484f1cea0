/*
 * Builds small rectangular contours and compares lists of contours for the geometry tests. Square
 * and Hole make input of known orientation; SurfacesNear and KeepsOrientation judge a result and,
 * when they fail, print its points through ToText.
 */
#pragma once

#include "geom/Poly.h"
#include "support/Contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace apptest
{

using testsupport::Contour;

// Counter-clockwise: an outer contour.
inline math::Vec2List Square(float x0, float y0, float x1, float y1)
{
    return Contour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Clockwise: a hole.
inline math::Vec2List Hole(float x0, float y0, float x1, float y1)
{
    return Contour({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// Works on a copy. The result starts at the former last point, so a reversed Square has Hole's
// orientation but begins at (x0, y1) and not at (x0, y0); SurfacesNear tells the two apart.
inline math::Vec2List Reversed(math::Vec2List points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

inline std::string ToText(const math::Vec2List& points)
{
    std::ostringstream text;
    for (const math::Vec2& p : points)
        text << "(" << p.x << ", " << p.y << ") ";
    return text.str();
}

inline std::string ToText(const geom::SurfaceList& surfaces)
{
    std::string text;
    for (const math::Vec2List& contour : surfaces)
        text += "[" + ToText(contour) + "] ";
    return text;
}

inline bool PointsNear(const math::Vec2List& actual, const math::Vec2List& expected,
                       float tolerance)
{
    // Checked first, as the loop indexes both lists by the size of one.
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::fabs(actual[i].x - expected[i].x) > tolerance ||
            std::fabs(actual[i].y - expected[i].y) > tolerance)
            return false;
    return true;
}

// Same contours, same points in the same order, each coordinate within the tolerance.
inline ::testing::AssertionResult SurfacesNear(const geom::SurfaceList& actual,
                                               const geom::SurfaceList& expected,
                                               float tolerance = 1e-5f)
{
    // Differing counts end the loop before it starts, so expected[c] stays in range.
    bool same = actual.size() == expected.size();
    for (size_t c = 0; same && c < actual.size(); ++c)
        same = PointsNear(actual[c], expected[c], tolerance);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << ToText(actual) << "\nwanted " << ToText(expected);
}

// Outer contour counter-clockwise, holes clockwise.
inline ::testing::AssertionResult KeepsOrientation(const geom::SurfaceList& surfaces)
{
    for (size_t c = 0; c < surfaces.size(); ++c)
    {
        const float area = geom::SignedArea(surfaces[c]);
        // Written as negations so that an area of zero, or one that is not a number, fails for
        // outer contour and hole alike. An empty list passes.
        if (c == 0 ? !(area > 0) : !(area < 0))
            return ::testing::AssertionFailure() << "contour " << c << " has the signed area "
                                                 << area << ": " << ToText(surfaces);
    }
    return ::testing::AssertionSuccess();
}

} // namespace apptest
