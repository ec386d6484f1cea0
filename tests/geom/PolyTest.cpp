/*
 * Pins down the polygon functions in geom and CSG with tables of small contours whose answers can
 * be worked out by hand: area and inertia, validation, point tests, crossings, and positions along
 * a line. Many rows sit on the edge cases, such as zero area, zero length, shared borders and a
 * point level with a vertex, because callers depend on how these are decided. Point tests answer 0
 * for outside, 1 for inside and 2 for the border band.
 */
#include "Contours.h"

#include "geom/Intersection.h"
#include "geom/Poly.h"
#include "support/FailureText.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using geomtest::Contour;
using geomtest::ContoursNear;
using math::Vec2;
using math::Vec2List;

namespace
{

// Counter-clockwise, area 1; the closing edge from (0, 1) to (0, 0) is implied, and the first
// point is not repeated.
const Vec2List kUnitSquare = Contour({{0, 0}, {1, 0}, {1, 1}, {0, 1}});

Vec2List Reversed(Vec2List points)
{
    // Turns the whole list round, so the old last point comes first. Comparisons that depend on
    // the starting point must allow for this.
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

TEST(PolyMeasures, OrientationFollowsTheSignedArea)
{
    struct Row
    {
        const char* name;
        Vec2List points;
        float area;
        bool ccw, cw;
    };
    // An area of zero answers yes to both orientation questions, so neither is the negation of the
    // other.
    const Row rows[] = {
        {"unit square", kUnitSquare, 1, true, false},
        {"reversed square", Reversed(kUnitSquare), -1, false, true},
        {"collinear", Contour({{0, 0}, {1, 1}, {2, 2}}), 0, true, true},
        {"two points", Contour({{0, 0}, {1, 0}}), 0, true, true},
        {"empty", Vec2List(), 0, true, true},
    };
    for (const Row& row : rows)
    {
        EXPECT_FLOAT_EQ(geom::SignedArea(row.points), row.area) << row.name;
        EXPECT_EQ(geom::IsCounterClockwise(row.points), row.ccw) << row.name;
        EXPECT_EQ(geom::IsClockwise(row.points), row.cw) << row.name;
    }
}

TEST(PolyMeasures, MakeClockwiseReversesADegenerateContourButCounterClockwiseDoesNot)
{
    const Vec2List line = Contour({{0, 0}, {1, 1}, {2, 2}});
    // Zero area counts as both orientations, yet the two calls treat it differently: one turns the
    // line round and the other leaves it alone. Code relying on the point order of a degenerate
    // contour has to know which one ran.
    Vec2List cw = line, ccw = line;
    geom::MakeClockwise(cw);
    geom::MakeCounterClockwise(ccw);
    EXPECT_TRUE(ContoursNear(cw, Reversed(line), 0));
    EXPECT_TRUE(ContoursNear(ccw, line, 0));

    Vec2List square = kUnitSquare;
    geom::MakeClockwise(square);
    EXPECT_LT(geom::SignedArea(square), 0);
    // Two reversals restore the original list, including its starting point.
    geom::MakeCounterClockwise(square);
    EXPECT_TRUE(ContoursNear(square, kUnitSquare, 0));
}

TEST(PolyMeasures, CentroidAndInertiaOfARectangle)
{
    // 2 x 1 rectangle at (3, 4): polar moment per area (w^2 + h^2) / 12 about its centre.
    const Vec2List rect = Contour({{3, 4}, {5, 4}, {5, 5}, {3, 5}});
    Vec2 centroid;
    float area = 0, inertia = 0;
    geom::CalcInertia(rect, centroid, area, inertia);
    EXPECT_FLOAT_EQ(area, 2);
    EXPECT_FLOAT_EQ(centroid.x, 4);
    EXPECT_FLOAT_EQ(centroid.y, 4.5f);
    // (2 * 2 + 1 * 1) / 12 = 5 / 12. The value is per unit of area, so a mass still has to be
    // multiplied in.
    EXPECT_FLOAT_EQ(inertia, 5.0f / 12);
    // Parallel axes: about a corner add the squared distance to the centre.
    EXPECT_FLOAT_EQ(geom::CalcInertiaAbout(rect, Vec2(3, 4)), 5.0f / 12 + 1.25f);
    // Orientation does not change the moment; the area keeps its sign.
    geom::CalcInertia(Reversed(rect), centroid, area, inertia);
    EXPECT_FLOAT_EQ(area, -2);
    EXPECT_FLOAT_EQ(centroid.x, 4);
    EXPECT_FLOAT_EQ(inertia, 5.0f / 12);
}

TEST(PolyMeasures, EmptyContourHasNoCentroidOrInertia)
{
    Vec2 centroid;
    // Starts at 1 so that the 0 below must have been written by the call.
    float area = 1;
    geom::CalcAreaAndCentroid(Vec2List(), centroid, area);
    EXPECT_EQ(area, 0);
    // Without area there is no finite centre or moment, and no exception reports it; a caller that
    // may hold an empty contour has to test the result.
    EXPECT_FALSE(math::IsFinite(centroid));
    EXPECT_FALSE(std::isfinite(geom::CalcInertiaAbout(Vec2List(), Vec2(0, 0))));
}

TEST(PolyMeasures, AreaOfASurfaceSubtractsItsHolesWhateverTheirOrientation)
{
    // The first hole runs clockwise and the second counter-clockwise. Both are subtracted, so
    // holes count by the size of their area and by their place after the outline.
    const geom::SurfaceList surface = {Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                       Contour({{1, 1}, {1, 2}, {2, 2}, {2, 1}}),
                                       Contour({{3, 3}, {3.5f, 3}, {3.5f, 3.5f}, {3, 3.5f}})};
    EXPECT_FLOAT_EQ(geom::CalcArea(surface), 16 - 1 - 0.25f);
}

TEST(PolyValidation, AssertGoodPolygonRejectsEmptyListsAndShortContours)
{
    EXPECT_THROW(geom::AssertGoodPolygon(geom::SurfaceList()), BadCoderException);
    // A good outline does not make up for a bad hole: the two-point contour behind it is enough to
    // throw.
    EXPECT_THROW(geom::AssertGoodPolygon({kUnitSquare, Contour({{0, 0}, {1, 1}})}),
                 BadCoderException);
    EXPECT_NO_THROW(geom::AssertGoodPolygon({kUnitSquare}));
}

TEST(PolyPointTests, ClosestPointOnSegment)
{
    struct Row
    {
        Vec2 p, a, b, expected;
    };
    // The projection is clamped to the segment: for (-1, 1) it falls at x = -1 and becomes the end
    // (0, 0). For a segment of zero length the result is the query point, so the distance measured
    // from it is 0.
    const Row rows[] = {
        {{0.5f, 1}, {0, 0}, {1, 0}, {0.5f, 0}},
        {{-1, 1}, {0, 0}, {1, 0}, {0, 0}},
        {{3, -1}, {0, 0}, {1, 0}, {1, 0}},
        {{7, 8}, {2, 2}, {2, 2}, {7, 8}}, // zero length: the point itself
    };
    for (const Row& row : rows)
    {
        const Vec2 c = geom::ClosestPointOnSegment(row.p, row.a, row.b);
        EXPECT_EQ(c, row.expected) << "p = (" << row.p.x << ", " << row.p.y << ")";
    }
}

TEST(PolyPointTests, PointInPolygonWithBorderBand)
{
    struct Row
    {
        Vec2 p;
        int expected;
    };
    // The band lies on both sides of the edge: 0.001 away is border, 0.004 inside is already 1.
    // Its width is thus somewhere between the two, and a corner belongs to it as well.
    const Row rows[] = {
        {{0.5f, 0.5f}, 1},
        {{2, 0.5f}, 0},
        {{0.5f, 0.001f}, 2},
        {{0.5f, 0.004f}, 1},
        {{0.5f, -0.001f}, 2},
        {{1, 1}, 2},
        {{-0.5f, 0.5f}, 0},
        {{0.5f, 1.01f}, 0},
        // At the height of the bottom and top edges, beside the square: outside.
        {{-1, 0}, 0},
        {{-1, 1}, 0},
        {{2, 1}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(geom::PointInPolygon(kUnitSquare, row.p), row.expected)
            << "(" << row.p.x << ", " << row.p.y << ")";
}

TEST(PolyPointTests, VertexAtThePointsHeightCountsOnce)
{
    // The ray from each point passes exactly through vertices of these contours.
    const Vec2List diamond = Contour({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    const Vec2List triangle = Contour({{0, 0}, {2, 0}, {1, 1}});
    const Vec2List valley = Contour({{0, 0}, {1, 1}, {2, 0}, {2, 2}, {0, 2}});
    struct Row
    {
        const char* name;
        // A reference, so the named contours are not copied. The temporaries from Reversed live as
        // long as the rows array only because braces bind them directly; building rows through a
        // constructor or a container would leave the reference dangling.
        const Vec2List& polygon;
        Vec2 p;
        int expected;
    };
    // Where the contour passes through the height at a vertex, the two edges must count as one
    // crossing. At a peak, where both edges lie on the same side, they must count as none or two.
    // For the valley seen from the left, the sides at x = 0 and x = 2 give two crossings and the
    // notch at (1, 1) keeps the sum even: outside.
    const Row rows[] = {
        {"diamond, through both side vertices", diamond, {-0.5f, 0}, 1},
        {"diamond, left of it", diamond, {-2, 0}, 0},
        {"diamond, reversed", Reversed(diamond), {-0.5f, 0}, 1},
        {"peak of a triangle", triangle, {0, 1}, 0},
        {"peak of a reversed triangle", Reversed(triangle), {0, 1}, 0},
        {"valley, left of it", valley, {-1, 1}, 0},
        {"valley, inside", valley, {0.5f, 1}, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(geom::PointInPolygon(row.polygon, row.p), row.expected) << row.name;
}

TEST(PolyPointTests, DuplicatePointPutsEveryPointOnTheBorder)
{
    // The repeated (1, 0) makes an edge of zero length. The closest point on such an edge is the
    // query point itself, at distance 0, which fits the border answer even for (5, 5).
    const Vec2List doubled = Contour({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (const Vec2& p : {Vec2(0.5f, 0.5f), Vec2(5, 5), Vec2(-3, 0.5f)})
        EXPECT_EQ(geom::PointInPolygon(doubled, p), 2) << p.x << ", " << p.y;
}

TEST(PolyPointTests, PointInSurfaceWithHoles)
{
    const geom::SurfaceList surface = {Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                       Contour({{1, 1}, {1, 2}, {2, 2}, {2, 1}})};
    struct Row
    {
        Vec2 p;
        int expected;
    };
    // A point within a hole is outside the surface, and the rim of a hole is border just like the
    // outline.
    const Row rows[] = {
        {{3, 3}, 1}, {{1.5f, 1.5f}, 0}, {{1, 1.5f}, 2}, {{0, 2}, 2}, {{5, 5}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(geom::PointInSurface(surface, row.p), row.expected)
            << "(" << row.p.x << ", " << row.p.y << ")";
}

TEST(PolyPointTests, AllPointsFailOnlyWhenOneHoleHoldsThemAll)
{
    const geom::SurfaceList surface = {Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                       Contour({{1, 1}, {1, 2}, {2, 2}, {2, 1}})};
    struct Row
    {
        const char* name;
        Vec2List points;
        bool expected;
    };
    // The border counts as in. A true result does not mean that each point lies on the surface: in
    // the last row (1.5, 1.5) is in the hole, but (3, 3) is not, and that is enough.
    const Row rows[] = {
        {"inside and on the border", Contour({{3, 3}, {0, 2}}), true},
        {"one outside", Contour({{3, 3}, {5, 3}}), false},
        {"all in the hole", Contour({{1.5f, 1.5f}, {1.2f, 1.8f}}), false},
        {"partly in the hole", Contour({{1.5f, 1.5f}, {3, 3}}), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(geom::AllPointsInSurface(surface, row.points), row.expected) << row.name;
}

TEST(PolyCrossing, SurfaceCrossesPolyline)
{
    const geom::SurfaceList surface = {kUnitSquare};
    struct Row
    {
        const char* name;
        Vec2List line;
        bool expected;
    };
    // The second row meets only the edge from (0, 1) back to (0, 0), so the contour is closed for
    // this test. The polyline is not closed, and a single point has no segment that could cross.
    const Row rows[] = {
        {"through the square", Contour({{-1, 0.5f}, {2, 0.5f}}), true},
        {"across the closing edge", Contour({{-1, 0.5f}, {0.5f, 0.5f}}), true},
        {"inside", Contour({{0.2f, 0.5f}, {0.8f, 0.5f}}), false},
        {"outside", Contour({{2, 0}, {3, 1}}), false},
        {"single point", Contour({{0.5f, 0.5f}}), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(geom::SurfaceCrossesPolyline(surface, row.line), row.expected) << row.name;
}

TEST(PolyCrossing, TouchingPolygonsDoNotIntersect)
{
    const geom::SurfaceList square = {kUnitSquare};
    struct Row
    {
        const char* name;
        geom::SurfaceList other;
        bool expected;
    };
    // The answer follows from vertices strictly inside the other polygon. Shared edges and corners
    // put vertices on the border, which does not count.
    const Row rows[] = {
        {"sharing an edge", {Contour({{1, 0}, {2, 0}, {2, 1}, {1, 1}})}, false},
        {"sharing a corner", {Contour({{1, 1}, {2, 1}, {2, 2}, {1, 2}})}, false},
        {"overlapping", {Contour({{0.5f, 0.5f}, {2, 0.5f}, {2, 2}, {0.5f, 2}})}, true},
        {"containing", {Contour({{-1, -1}, {3, -1}, {3, 3}, {-1, 3}})}, true},
        // A cross of two bars: no vertex of one lies inside the other.
        {"crossing without vertices inside",
         {Contour({{-1, 0.4f}, {2, 0.4f}, {2, 0.6f}, {-1, 0.6f}})},
         false},
        {"empty", {}, false},
    };
    for (const Row& row : rows)
    {
        // Both orders are tried because in the containing row only the square's vertices lie
        // inside the other polygon; a check of one side alone would miss one of the calls.
        EXPECT_EQ(CSG::PolyPolyIntersectTest(square, row.other), row.expected) << row.name;
        EXPECT_EQ(CSG::PolyPolyIntersectTest(row.other, square), row.expected) << row.name;
    }
}

TEST(PolyLines, ExtractSegmentForwardAndBackward)
{
    const Vec2List line = Contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    struct Row
    {
        const char* name;
        geom::LinePos begin, end;
        Vec2List expected;
    };
    // A position is an edge index and a fraction along that edge: {0, 0.5} is (1, 0). The begin
    // point is included and the end point is left out, in both directions, so consecutive pieces
    // join without a doubled point. Backward from {2, 0.5} to {0, 0.5} gives (1, 2), (2, 2), (2,
    // 0) and stops before (1, 0). An end edge equal to the number of points means the whole rest
    // of the line.
    const Row rows[] = {
        {"forward from mid edge", {0, 0.5f}, {2, 0}, Contour({{1, 0}, {2, 0}})},
        {"forward into an edge", {0, 0}, {2, 0.5f}, Contour({{0, 0}, {2, 0}, {2, 2}})},
        {"same edge", {1, 0.25f}, {1, 0.75f}, Contour({{2, 0.5f}})},
        {"backward", {2, 0.5f}, {0, 0.5f}, Contour({{1, 2}, {2, 2}, {2, 0}})},
        {"backward from a point", {2, 0}, {0, 0}, Contour({{2, 2}, {2, 0}})},
        {"equal", {1, 0.5f}, {1, 0.5f}, Vec2List()},
        {"up to the end", {2, 0}, {4, 0}, Contour({{2, 2}, {0, 2}})},
    };
    for (const Row& row : rows)
    {
        // The points are appended: the marker (9, 9) has to survive in front of them.
        Vec2List out = Contour({{9, 9}});
        geom::ExtractSegment(out, line, row.begin, row.end);
        Vec2List expected = Contour({{9, 9}});
        for (const Vec2& p : row.expected)
            expected.push_back(p);
        EXPECT_TRUE(ContoursNear(out, expected, 1e-6f)) << row.name;
    }
}

// A position past the line fails a code assertion that names the broken condition.
TEST(PolyLines, PositionsPastTheLineNameTheirCondition)
{
    // With four points, edge 4 is too far for a begin but still allowed as an end, so the end has
    // to be 5 to fail.
    const Vec2List line = Contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    Vec2List out;
    const struct
    {
        // The calls capture the line and the output by reference and run in the loop below, while
        // both still exist.
        std::function<void()> call;
        const char* condition;
    } rows[] = {
        {[&] {
             geom::ExtractSegment(out, line, {4, 0}, {0, 0});
         },
         "\"begin.edge < vecs.size()\""},
        {[&] {
             geom::ExtractSegment(out, line, {0, 0}, {5, 0});
         },
         "\"end.edge <= vecs.size()\""},
        {[&] {
             geom::CalcLineDistance(line, {4, 0});
         },
         "\"pos.edge < vecs.size()\""},
    };
    for (const auto& row : rows)
    {
        const std::string text = testsupport::FailureText<BadCoderException>(row.call);
        EXPECT_NE(text.find(row.condition), std::string::npos) << row.condition << ": " << text;
    }
}

TEST(PolyLines, CalcLineDistance)
{
    const Vec2List line = Contour({{0, 0}, {3, 0}, {3, 4}});
    struct Row
    {
        geom::LinePos pos;
        float expected;
    };
    // The edges are 3 and 4 long, so {1, 0.25} is 3 + 0.25 * 4 = 4. No edge follows the last point
    // of the open line, so its fraction adds nothing and {2, 0.5} stays at 7.
    const Row rows[] = {
        {{0, 0}, 0}, {{0, 0.5f}, 1.5f}, {{1, 0.25f}, 4}, {{2, 0}, 7}, {{2, 0.5f}, 7}};
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(geom::CalcLineDistance(line, row.pos), row.expected)
            << row.pos.edge << " " << row.pos.t;
    // Index 3 is the first one past the three points and throws, whatever the fraction.
    EXPECT_THROW(geom::CalcLineDistance(line, {3, 0}), BadCoderException);
}
