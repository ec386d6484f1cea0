/*
 * Checks how a hand-drawn stroke is turned into clean loops: first the call on one contour, then
 * the call on a whole surface, then the single pass and the crossing search in geom. Strokes and
 * expected loops are compared point by point, so the starting point and the winding matter as much
 * as the shape.
 */
#include "Contours.h"

#include "geom/Intersection.h"
#include "geom/Poly.h"

#include <gtest/gtest.h>

#include <cmath>

using geomtest::Contour;
using geomtest::ContoursNear;
using math::Vec2;
using math::Vec2List;

namespace
{

// Points 0.3 rad apart on the unit circle, counter-clockwise or clockwise.
Vec2List CircleStroke(bool counterClockwise)
{
    // The last point lies at 19 * 0.3 = 5.7 rad, short of a full turn of 6.28. The closing edge is
    // thus about 0.58 long against an open length of 5.68, a ratio of 0.10, and the stroke counts
    // as closed.
    Vec2List points;
    for (int i = 0; i < 20; ++i)
    {
        const float angle = (counterClockwise ? 0.3f : -0.3f) * float(i);
        points.push_back(Vec2(std::cos(angle), std::sin(angle)));
    }
    return points;
}

Vec2List Reversed(Vec2List points)
{
    // The first point stays in front and only the rest turns round, so the list needs at least one
    // point.
    std::reverse(points.begin() + 1, points.end());
    return points;
}

} // namespace

TEST(FixSelfIntersection, StrokesComeBackAsTheirLoops)
{
    struct Row
    {
        const char* name;
        Vec2List in;
        bool changed;
        Vec2List expected;
    };
    const Vec2List triangle = Contour({{0, 0}, {1, 0}, {0, 1}});
    const Vec2List square = Contour({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Loops come out clockwise. In the overshoot the first and last edges cross at (0, 0), which
    // replaces both loose ends. In the bowtie the diagonals cross at (1, 1), and that point
    // appears twice, once for each lobe.
    const Row rows[] = {
        // Their closing edges are longer than 0.15 of their open length: open strokes.
        {"triangle", triangle, true, Vec2List()},
        {"square", square, true, Vec2List()},
        {"clockwise circle", CircleStroke(false), false, CircleStroke(false)},
        {"counter-clockwise circle", CircleStroke(true), true, Reversed(CircleStroke(true))},
        {"overshoot", Contour({{-0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0, -0.5f}}), true,
         Contour({{0, 0}, {0, 1}, {1, 1}, {1, 0}})},
        {"bowtie", Contour({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0.1f}}), true,
         Contour({{0, 0}, {0, 0.1f}, {0, 2}, {1, 1}, {2, 2}, {2, 0}, {1, 1}})},
        {"two points", Contour({{0, 0}, {1, 0}}), false, Contour({{0, 0}, {1, 0}})},
    };
    for (const Row& row : rows)
    {
        // The stale point shows that the output is replaced, also when the call reports no change.
        Vec2List out = Contour({{7, 7}});
        EXPECT_EQ(FixSelfIntersection(row.in, out), row.changed) << row.name;
        EXPECT_TRUE(ContoursNear(out, row.expected, 1e-5f)) << row.name;
    }
}

TEST(FixSelfIntersection, SurfaceFormKeepsContoursThatWouldVanish)
{
    const geom::SurfaceList open = {Contour({{0, 0}, {1, 0}, {0, 1}}),
                                    Contour({{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    geom::SurfaceList out;
    // Taken alone, both contours come back empty, as in the table above; here they are kept as
    // they were and the result says unchanged.
    EXPECT_FALSE(FixSelfIntersection(open, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(ContoursNear(out[0], open[0], 0));
    EXPECT_TRUE(ContoursNear(out[1], open[1], 0));

    const geom::SurfaceList mixed = {CircleStroke(false),
                                     Contour({{-0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0, -0.5f}})};
    // One altered contour is enough for true. The output still holds two contours from the call
    // before, so the size check also shows that they are replaced.
    EXPECT_TRUE(FixSelfIntersection(mixed, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(ContoursNear(out[0], mixed[0], 0));
    EXPECT_TRUE(ContoursNear(out[1], Contour({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 1e-5f));
}

TEST(FixSelfIntersection, ClosedPassCutsAtTheFirstPointOfALeftTurningContour)
{
    // The first segment crosses the closing edge at the first point itself.
    const Vec2List circle = CircleStroke(true);
    Vec2List out;
    bool cut = false;
    EXPECT_TRUE(geom::FixSelfIntersectionPass(circle, true, out, cut));
    EXPECT_TRUE(cut);
    EXPECT_TRUE(ContoursNear(out, Reversed(circle), 0));

    // Edge 19 is the closing edge, from the last point back to the first. It meets the tested
    // segment at its own end (s = 1) and at the segment's start (t = 0).
    size_t edge = 0;
    float s = -1, t = -1;
    ASSERT_TRUE(geom::FindFirstIntersection(circle, true, 2, circle[0], circle[1], &edge, s, t));
    EXPECT_EQ(edge, 19u);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(t, 0);
}

TEST(FixSelfIntersection, FindFirstIntersectionSkipsEndPointsInsideTheStroke)
{
    // A zigzag whose edge 2 runs through (1, 0), the end of the tested segment.
    const Vec2List points = Contour({{0, 0}, {0, 1}, {1, -1}, {1, 1}, {3, 0.5f}, {3, -0.5f}});
    struct Row
    {
        const char* name;
        Vec2 p, q;
        bool found;
        size_t edge;
    };
    // The search starts at edge 2, so the crossing of edge 1 at (0.5, 0) is not reported.
    const Row rows[] = {
        {"crossing edge 2", {0, 0}, {2, 0}, true, 2},
        {"crossing edge 4 only", {2, 0}, {4, 0}, true, 4},
        {"ending on edge 2", {0, 0}, {1, 0}, false, 0},
        {"no crossing", {-1, 5}, {5, 5}, false, 0},
    };
    for (const Row& row : rows)
    {
        size_t edge = 99;
        float s = 0, t = 0;
        EXPECT_EQ(geom::FindFirstIntersection(points, false, 2, row.p, row.q, &edge, s, t),
                  row.found)
            << row.name;
        if (row.found)
        {
            EXPECT_EQ(edge, row.edge) << row.name;
        }
    }
    // No edge output wanted; the parameters still come back.
    float s = 0, t = 0;
    EXPECT_TRUE(
        geom::FindFirstIntersection(points, false, 0, Vec2(0, 0), Vec2(2, 0), nullptr, s, t));
    EXPECT_FLOAT_EQ(s, 0.5f); // edge 1, from (0, 1) to (1, -1)
    EXPECT_FLOAT_EQ(t, 0.25f);
}
