/*
 * Tests the contour functions that thin out close vertices, split long edges, offset outlines,
 * append a box side and cut small loops. Several tests run a table of rows and put the row's name
 * into the failure message. Expected contours are compared through ContoursNear, with tolerance 0
 * where the points must come through unchanged. In the surfaces with holes the outline runs
 * counterclockwise and the hole clockwise, and the offset and simplify expectations depend on
 * these directions.
 */
#include "Contours.h"

#include "geom/Simplify.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using geomtest::Contour;
using geomtest::ContoursNear;
using math::Vec2;
using math::Vec2List;

namespace
{

const math::BoundingBox2 kTenBox(Vec2(0, 0), Vec2(10, 10));

// A 10 x 10 square whose bottom edge holds the candidate (0.1, 0) after its first corner,
// followed by a point at the given distance and direction from the candidate.
Vec2List CandidateContour(Vec2 candidate, float length, float degrees)
{
    // The edge into the candidate runs along +x, so the angle is also the turn at the candidate:
    // positive is counterclockwise, into the square. Candidate (0.1, 0) with length 6 and 2
    // degrees puts the next point near (6.096, 0.209).
    const float radians = degrees * float(M_PI) / 180;
    const Vec2 next = candidate + length * Vec2(std::cos(radians), std::sin(radians));
    return Contour({{0, 0}, candidate, next, {10, 10}, {0, 10}});
}

bool Contains(const Vec2List& points, const Vec2& p)
{
    for (const Vec2& q : points)
        if (q == p)
            return true;
    return false;
}

} // namespace

TEST(SimplifyPolygon, DropsCloseVerticesThatBarelyTurn)
{
    // Spacing: diagonal 14.142 / 128 = 0.1105; area limits 0.01 and 0.001 of the box area 100.
    struct Row
    {
        const char* name;
        Vec2 candidate;
        float length, degrees;
        bool dropped;
    };
    // The area is that of the triangle of first corner, candidate and next point: half of 0.1 x
    // length x sin(angle). Length 6 at 2 degrees gives 0.0105, just above 0.01; length 1 at 4
    // degrees gives 0.0035; at 8 degrees, length 0.12 gives 0.0008 and 0.2 gives 0.0014, either
    // side of 0.001. Length 0.12 still exceeds the spacing, so the edge before the candidate is
    // the only short one.
    const Row rows[] = {
        {"collinear inside the spacing", {0.11f, 0}, 1, 0, true},
        {"collinear beyond the spacing", {0.1106f, 0}, 1, 0, false},
        {"beyond the spacing, sharp turn", {0.2f, 0}, 1, 80, false},
        {"large area, 2 degrees", {0.1f, 0}, 6, 2, true},
        {"large area, 3 degrees", {0.1f, 0}, 6, 3, false},
        {"small area, 4 degrees", {0.1f, 0}, 1, 4, true},
        {"small area, 6 degrees", {0.1f, 0}, 1, 6, false},
        {"tiny area, 8 degrees", {0.1f, 0}, 0.12f, 8, true},
        {"small area above the tiny limit, 8 degrees", {0.1f, 0}, 0.2f, 8, false},
        {"clockwise turn of 30 degrees", {0.1f, 0}, 1, -30, true},
    };
    for (const Row& row : rows)
    {
        const Vec2List in = CandidateContour(row.candidate, row.length, row.degrees);
        Vec2List out;
        EXPECT_EQ(geom::SimplifyPolygon(out, in, kTenBox), row.dropped) << row.name;
        EXPECT_EQ(out.size(), in.size() - (row.dropped ? 1 : 0)) << row.name;
        // The count alone would not show which vertex went.
        EXPECT_EQ(Contains(out, row.candidate), !row.dropped) << row.name;
    }
}

TEST(SimplifyPolygon, MeshSizeSetsTheSpacing)
{
    const Vec2List in = CandidateContour(Vec2(0.1f, 0), 1, 0);
    Vec2List out;
    EXPECT_TRUE(geom::SimplifyPolygon(out, in, kTenBox, math::Vec2i(128, 128)));
    // The larger component counts: 14.142 / 256 = 0.055 is below the candidate's 0.1.
    EXPECT_FALSE(geom::SimplifyPolygon(out, in, kTenBox, math::Vec2i(64, 256)));
    // The first call left four points in out, so this also shows that a call which drops nothing
    // still replaces the old contents with the full input.
    EXPECT_TRUE(ContoursNear(out, in, 0));
}

TEST(SimplifyPolygon, KeepsThreePointsAtLeast)
{
    struct Row
    {
        const char* name;
        Vec2List in;
    };
    // All edges here are far shorter than the 0.11 spacing, yet each contour has to come back
    // whole.
    const Row rows[] = {
        {"triangle", Contour({{0, 0}, {0.01f, 0}, {0.02f, 0.001f}})},
        {"tiny square", Contour({{0, 0}, {0.01f, 0}, {0.01f, 0.01f}, {0, 0.01f}})},
        {"two points", Contour({{0, 0}, {0.01f, 0}})},
        {"empty", Vec2List()},
    };
    for (const Row& row : rows)
    {
        // Starts with a stray point to show that the output is overwritten even for two points or
        // none.
        Vec2List out = Contour({{5, 5}});
        EXPECT_FALSE(geom::SimplifyPolygon(out, row.in, kTenBox)) << row.name;
        EXPECT_TRUE(ContoursNear(out, row.in, 0)) << row.name;
    }
}

TEST(SimplifyPolygon, SurfacesUseTheOutlinesBox)
{
    // The hole's own box would make its spacing tiny; the outline's keeps it at 0.11.
    const geom::SurfaceList in = {Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                  Contour({{4, 4}, {4, 6}, {6, 6}, {6, 4.1f}, {6, 4.05f}})};
    geom::SurfaceList out;
    // The outline stays as it is, so the true result comes from the hole alone.
    EXPECT_TRUE(geom::SimplifySurfaces(out, in));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(ContoursNear(out[0], in[0], 0));
    EXPECT_TRUE(ContoursNear(out[1], Contour({{4, 4}, {4, 6}, {6, 6}, {6, 4.1f}}), 0));
}

TEST(AssertMaxDist, SubdividesLongEdges)
{
    struct Row
    {
        const char* name;
        Vec2List in;
        float maxDist;
        bool closed;
        Vec2List expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec2List line = Contour({{0, 0}, {1, 0}});
    const Vec2List doubled = Contour({{0, 0}, {0, 0}, {1, 0}});
    // An edge is cut into the smallest whole number of equal pieces no longer than the maximum: 1
    // / 0.3 = 3.33 gives 4 pieces of 0.25. A closed contour also has its last-to-first edge split,
    // without repeating the first vertex. A maximum that is zero, negative, NaN or infinite splits
    // nothing, but a doubled vertex is still merged.
    const Row rows[] = {
        {"open, k = 4", line, 0.3f, false,
         Contour({{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0}, {1, 0}})},
        {"closed square", Contour({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0.5f, true,
         Contour({{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}})},
        {"short enough", line, 1, false, line},
        {"zero-length edge", doubled, 0.5f, false, Contour({{0, 0}, {0.5f, 0}, {1, 0}})},
        {"maximum 0", doubled, 0, false, line},
        {"negative maximum", line, -1, false, line},
        {"NaN maximum", line, nan, false, line},
        {"infinite maximum", line, inf, false, line},
        {"one point", Contour({{3, 3}}), 0.1f, true, Contour({{3, 3}})},
    };
    for (const Row& row : rows)
    {
        const Vec2List out = AssertMaxDist(row.in, row.maxDist, row.closed);
        EXPECT_TRUE(ContoursNear(out, row.expected, 1e-6f)) << row.name;
        // The result must hold no spare capacity.
        EXPECT_EQ(out.capacity(), out.size()) << row.name;
    }
}

TEST(AssertMaxDist, TinyMaximumIsCappedPerEdge)
{
    const Vec2List out = AssertMaxDist(Contour({{0, 0}, {1, 0}, {1, 1}}), 1e-30f, false);
    // An uncapped split would need about 1e30 pieces per edge. Each of the two edges stops at
    // 65536, and the open contour adds its end point, so the second edge starts at index 65536.
    EXPECT_EQ(out.size(), 2u * 65536 + 1);
    EXPECT_EQ(out[65536], Vec2(1, 0));
    EXPECT_EQ(out.back(), Vec2(1, 1));
}

TEST(AssertMaxDist, SurfacesUseASixteenthOfTheOutlinesDiagonal)
{
    // Diagonal 5.657 of the 4 x 4 outline: maximum 0.354, so 12 pieces per outline edge and
    // 3 per hole edge.
    const geom::SurfaceList in = {Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                  Contour({{1, 1}, {1, 2}, {2, 2}, {2, 1}})};
    const geom::SurfaceList out = geom::AssertMaxDistSurfaces(in);
    ASSERT_EQ(out.size(), 2u);
    // 4 / 0.354 = 11.3 rounds up to 12 and 1 / 0.354 = 2.8 to 3, times four edges each. Measured
    // by its own diagonal of 1.414, the hole would get 48 points instead of 12.
    EXPECT_EQ(out[0].size(), 48u);
    EXPECT_EQ(out[1].size(), 12u);
    EXPECT_TRUE(geom::AssertMaxDistSurfaces(geom::SurfaceList()).empty());
    // A single point has a box with no diagonal, so the maximum is 0 and the point must come back
    // unchanged.
    const geom::SurfaceList dot = {Contour({{1, 1}})};
    EXPECT_TRUE(ContoursNear(geom::AssertMaxDistSurfaces(dot)[0], dot[0], 0));
}

TEST(OffsetSurfaces, MovesVerticesAlongTheirAveragedNormals)
{
    // 0.1 / sqrt(2): a right-angled corner moves 0.1 along its diagonal, so the sides themselves
    // shift by only 0.0707. Vertices move to the right of the direction of travel, which grows the
    // counterclockwise outline and shrinks the clockwise hole.
    const float d = 0.0707107f;
    geom::SurfaceList surfaces = {Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                  Contour({{1, 1}, {1, 2}, {2, 2}, {2, 1}})};
    // The output may be the input.
    geom::OffsetSurfaces(surfaces, surfaces, 0.1f);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_TRUE(ContoursNear(surfaces[0],
                             Contour({{-d, -d}, {4 + d, -d}, {4 + d, 4 + d}, {-d, 4 + d}}), 1e-5f));
    EXPECT_TRUE(ContoursNear(
        surfaces[1], Contour({{1 + d, 1 + d}, {1 + d, 2 - d}, {2 - d, 2 - d}, {2 - d, 1 + d}}),
        1e-5f));

    // At a reversal the two directions cancel: those vertices stay put.
    geom::SurfaceList out;
    // Closing the line makes both ends reversals; only the middle vertex has a normal, (0, -1),
    // and moves by 0.5.
    geom::OffsetSurfaces(out, {Contour({{0, 0}, {1, 0}, {2, 0}})}, 0.5f);
    EXPECT_TRUE(ContoursNear(out[0], Contour({{0, 0}, {1, -0.5f}, {2, 0}}), 1e-6f));
}

TEST(BoxToPolygon, AppendsOneSideWithVerticesNearTheCornersAndTheMiddle)
{
    Vec2List out = Contour({{-1, -1}});
    // The end corner (32, 0) is left out, so a following side can start with it without doubling
    // the vertex. The point already in the list stays.
    geom::BoxToPolygon(out, Vec2(0, 0), Vec2(32, 0));
    EXPECT_TRUE(ContoursNear(out, Contour({{-1, -1}, {0, 0}, {1, 0}, {16, 0}, {31, 0}}), 0));
}

// A square whose bottom side turns back on itself for a short way, as a shrink leaves a
// zigzag of the trace: the loop goes and the crossing point takes its place, also where the
// loop wraps past the first vertex; a plain outline stays.
TEST(CutOffsetLoops, CutsTheShortLoopsAndNothingElse)
{
    using math::Vec2;
    // 0.4 -> 0.6 -> 0.5 (down) -> 0.45 (up): edges 0.6-(0.5,-0.1) and (0.45,0.1)-(1,0) cross.
    const math::Vec2List looped = Contour(
        {{0, 0}, {0.4f, 0}, {0.6f, 0}, {0.5f, -0.1f}, {0.45f, 0.1f}, {1, 0}, {1, 1}, {0, 1}});
    struct Case
    {
        const char* what;
        math::Vec2List in;
        bool cut;
        size_t points;
    };
    // Starting at (0.5, -0.1) puts (0.6, 0) last, so the loop's two vertices lie on either side of
    // the list's end.
    math::Vec2List rotated;
    for (size_t i = 0; i < looped.size(); ++i)
        rotated.push_back(looped[(i + 3) % looped.size()]);
    // The cut removes (0.6, 0) and (0.5, -0.1) and adds one crossing point: 8 - 2 + 1 = 7.
    const Case cases[] = {
        {"a loop in the middle", looped, true, 7},
        {"a loop past the first vertex", rotated, true, 7},
        {"a plain square", Contour({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), false, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        geom::SurfaceList surfaces{c.in};
        EXPECT_EQ(c.cut, geom::CutOffsetLoops(surfaces));
        ASSERT_EQ(c.points, surfaces[0].size());
        // The edge from (0.5, -0.1) to (0.45, 0.1) meets the bottom side halfway, at (0.475, 0).
        // The dent is then a triangle of base 1 - 0.475 = 0.525 and height 0.1, with area 0.02625.
        if (c.cut)
        {
            // The square less the dent from the crossing up to (0.45, 0.1) and on to (1, 0).
            EXPECT_NEAR(1.0f - 0.02625f, geom::SignedArea(surfaces[0]), 1e-4f);
            EXPECT_TRUE(std::any_of(
                surfaces[0].begin(), surfaces[0].end(),
                [](const Vec2& p) { return std::fabs(p.y) < 1e-6f && p.x > 0.45f && p.x < 0.6f; }))
                << "the crossing point on the bottom side";
        }
    }
}
