/*
 * Checks the search for the first place where a segment crosses a contour in a given direction,
 * for one contour and for a list of them. Tables of rows pair hand-computed geometry with the
 * expected position, contour and edge, and the tests run each row through the search. Outputs are
 * preset to impossible values, so a write on a miss is noticed. A last test runs the list rows
 * through the form on app::CSG as well and demands identical results.
 */
#include "Outlines.h"

#include "app/scene/CSG.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using apptest::Contour;
using apptest::Square;
using math::Vec2;
using math::Vec2List;

namespace
{

// Edges 0 bottom, 1 right, 2 top, 3 left, counter-clockwise.
const Vec2List kSquare = Contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
// A horizontal line at y = 2 enters at x = 0 (edge 7) and x = 2 (edge 3).
const Vec2List kU = Contour({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
// Edges 0 and 2 both enter y = 0 at x = 0, the first slanted, the second upright.
const Vec2List kPinch = Contour({{0.5f, 1}, {-0.5f, -1}, {0, 1}, {0, -1}});
// The same edges, the upright one first.
const Vec2List kPinchTurned = Contour({{0, 1}, {0, -1}, {0.5f, 1}, {-0.5f, -1}});

// What a search asks: the direction (0 entering, 1 leaving), the minimum t, the skipped edge.
struct Search
{
    // Entering means crossing to the left side of an edge, which is the inside of a
    // counter-clockwise contour; for a clockwise hole it means stepping back into the solid.
    int direction;
    // Inclusive: a crossing at t = 0.25 is still found with a minimum of 0.25, but not with 0.3.
    float minT;
    // Index of the edge to ignore, or -1 to ignore none.
    int skipEdge;
    // When true, the last point is joined to the first. Without that, kSquare has no edge 3.
    bool closed;
};

Search Entering(float minT = 0, int skipEdge = -1, bool closed = true)
{
    return {0, minT, skipEdge, closed};
}

Search Leaving(float minT = 0, int skipEdge = -1, bool closed = true)
{
    return {1, minT, skipEdge, closed};
}

struct Crossing
{
    bool found;
    // t runs from 0 at the segment's start to 1 at its end; u does the same along the edge, from
    // its first point to its second.
    float t, u;
    // An edge has the index of its first point, so the closing edge has the highest one.
    int edge;
};

Crossing Hit(float t, float u, int edge)
{
    return {true, t, u, edge};
}

// On a miss the tests compare found alone with this row; the outputs are held against the presets
// instead.
const Crossing kMiss = {false, 0, 0, -1};

struct ContourRow
{
    const char* name;
    Vec2List contour;
    // The segment runs from a to b, and swapping them turns entering into leaving at the same
    // edge.
    Vec2 a, b;
    Search search;
    Crossing expected;
};

// No search can return this, since t is never sought below 0 here.
const float kNoT = -7;
// Differs from -1 on purpose: a search that wrote -1 for "no edge" on a miss would be caught too.
const int kNoEdge = -7;

std::vector<ContourRow> ContourRows()
{
    const Vec2 left(-1, 1), middle(1, 1), right(3, 1);
    // Float products of these overflow; the search takes them in double.
    const Vec2List hugeEdge =
        Contour({{-1.82759536e+19f, 2.02545325e+19f}, {2.55457651e+19f, 3.24483693e+18f}});
    // The edge is about 4.38e19 wide and the segment 4.30e19 high, so their product is near
    // 1.9e39, while a float ends at about 3.4e38.
    const Vec2 hugeA(-2.04251723e+19f, -1.31062556e+19f), hugeB(2.45967282e+19f, 2.99154222e+19f);
    // The segment runs to infinity: u = infinity / infinity.
    const Vec2List upright = Contour({{0, 2}, {0, 0}});
    // The edge lies a finite way along an endless segment, so the row expects t = 0 as well as u =
    // 0.
    const Vec2 infinite(math::Infinity(), 1);
    return {
        {"enters the left edge", kSquare, left, middle, Entering(), Hit(0.5f, 0.5f, 3)},
        {"a leaving search passes the entry", kSquare, left, middle, Leaving(), kMiss},
        {"leaves the right edge", kSquare, middle, right, Leaving(), Hit(0.5f, 0.5f, 1)},
        {"an entering search passes the exit", kSquare, middle, right, Entering(), kMiss},
        {"through the square, entering", kSquare, left, right, Entering(), Hit(0.25f, 0.5f, 3)},
        {"through the square, leaving", kSquare, left, right, Leaving(), Hit(0.75f, 0.5f, 1)},
        {"minimum t at the crossing", kSquare, left, right, Entering(0.25f), Hit(0.25f, 0.5f, 3)},
        {"minimum t past the crossing", kSquare, left, right, Entering(0.3f), kMiss},
        {"the skipped edge", kSquare, left, right, Entering(0, 3), kMiss},
        {"an open contour lacks its closing edge", kSquare, left, middle, Entering(0, -1, false),
         kMiss},
        {"an open contour keeps its other edges", kSquare, middle, right, Leaving(0, -1, false),
         Hit(0.5f, 0.5f, 1)},
        // Edge 3 would cross at t = 0 without the rule.
        {"an edge ending at the segment's start", kSquare, {0, 0}, {1, 1}, Entering(), kMiss},
        // Edge 3 would leave at t = 1 without the rule.
        {"an edge starting at the segment's end", kSquare, {1, 1}, {0, 2}, Leaving(), kMiss},
        {"touching an edge from outside", kSquare, {3, 1}, {2, 1}, Entering(), kMiss},
        {"along an edge inside it, entering", kSquare, {0.5f, 0}, {1.5f, 0}, Entering(), kMiss},
        {"along an edge inside it, leaving", kSquare, {0.5f, 0}, {1.5f, 0}, Leaving(), kMiss},
        // A point on the segment's line counts as lying right of it: one edge at each corner.
        {"along an edge, in at its first corner",
         kSquare,
         {-1, 0},
         {3, 0},
         Entering(),
         Hit(0.25f, 1, 3)},
        {"along an edge, out at its last corner",
         kSquare,
         {-1, 0},
         {3, 0},
         Leaving(),
         Hit(0.75f, 0, 1)},
        {"the smallest t, not the lowest edge",
         kU,
         {-1, 2},
         {4, 2},
         Entering(),
         Hit(0.2f, 1.f / 3, 7)},
        {"the next entry past the minimum t",
         kU,
         {-1, 2},
         {4, 2},
         Entering(0.3f),
         Hit(0.6f, 0.5f, 3)},
        {"from the other side", kU, {4, 2}, {-1, 2}, Entering(), Hit(0.2f, 2.f / 3, 1)},
        {"a tie keeps the lower edge", kPinch, {-1, 0}, {1, 0}, Entering(), Hit(0.5f, 0.5f, 0)},
        {"a tie keeps the lower edge, turned",
         kPinchTurned,
         {-1, 0},
         {1, 0},
         Entering(),
         Hit(0.5f, 0.5f, 0)},
        {"through the edge's end point",
         Contour({{0, 0}, {1, 1}}),
         {2, 0},
         {0, 2},
         Entering(0, -1, false),
         Hit(0.5f, 1, 0)},
        // Against exact fractions of the same floats.
        {"coordinates beyond the float products' range", hugeEdge, hugeA, hugeB,
         Entering(0, -1, false), Hit(0.565232832f, 0.531668733f, 0)},
        {"NaN becomes 0", upright, left, infinite, Entering(0, -1, false), Hit(0, 0, 0)},
        // An edge of a cut piece on the line of the cut's next segment, well behind its start:
        // in float its ends and the segment's ends fall on opposite sides of each other's lines.
        {"an edge nearly in line, behind the segment",
         Contour({{-0.027913779f, 0.122700512f}, {-0.0818004161f, 0.0187420771f}}),
         {-0.110058427f, -0.0357734561f},
         {-0.147494882f, -0.107996106f},
         Entering(0, -1, false),
         kMiss},
        {"an empty contour", Vec2List(), left, right, Entering(), kMiss},
    };
}

} // namespace

// Takes each row through the search with all outputs, and a row with a hit a second time with
// none. As an example, the line from (-1, 2) to (4, 2) is 5 long and meets kU at x = 0, so t =
// 1/5; edge 7 runs down from y = 3 to 0, so u = 1/3.
TEST(CrossingSearch, FindsTheFirstProperCrossingOfTheDirection)
{
    for (const ContourRow& row : ContourRows())
    {
        // Preset anew for each row, so that a result from the row before cannot pass for this one.
        float t = kNoT, u = kNoT;
        int edge = kNoEdge;
        const Search& search = row.search;
        const Crossing& expected = row.expected;
        const bool found =
            app::FindFirstCrossing(search.closed, row.contour, row.a, row.b, search.minT, &t, &u,
                                   &edge, search.direction, search.skipEdge);
        EXPECT_EQ(found, expected.found) << row.name;
        if (!expected.found)
        {
            // Callers may rely on their variables keeping their values after a miss, so this is
            // part of the contract.
            EXPECT_EQ(t, kNoT) << row.name << ": nothing is written";
            EXPECT_EQ(edge, kNoEdge) << row.name << ": nothing is written";
            continue;
        }
        // Compared with a tolerance of a few float steps, because expected values such as 0.2 and
        // 1/3 have no exact binary form.
        EXPECT_FLOAT_EQ(t, expected.t) << row.name;
        EXPECT_FLOAT_EQ(u, expected.u) << row.name;
        EXPECT_EQ(edge, expected.edge) << row.name;
        // Every output is optional.
        EXPECT_TRUE(app::FindFirstCrossing(search.closed, row.contour, row.a, row.b, search.minT,
                                           nullptr, nullptr, nullptr, search.direction,
                                           search.skipEdge))
            << row.name;
    }
}

namespace
{

struct SurfaceCrossing
{
    bool found;
    float t;
    // The edge index counts within its contour, not across the list.
    int contour, edge;
};

SurfaceCrossing HitOn(float t, int contour, int edge)
{
    return {true, t, contour, edge};
}

struct SurfaceRow
{
    const char* name;
    geom::SurfaceList surfaces;
    int direction;
    // The two work as a pair: the edge is ignored on that contour alone, and -1 in both ignores
    // nothing.
    int skipContour, skipEdge;
    SurfaceCrossing expected;
};

// Every row searches the segment (-1, 1) -> (1, 1) from t = 0.
const Vec2 kFrom(-1, 1), kTo(1, 1);

std::vector<SurfaceRow> SurfaceRows()
{
    // On the searched segment x = -1 + 2t, so this square's left side at x = 0 is met at t = 0.5.
    const Vec2List big = Square(0, 0, 2, 2);
    // Shares the left side x = 0 with the big square, which makes an exact tie at t = 0.5.
    const Vec2List flush = Square(0, 0.5f, 1, 1.5f);
    // Its left side at x = -0.5 is met at t = 0.25, before the big square's, although it comes
    // later in the list.
    const Vec2List wider = Square(-0.5f, 0.5f, 1, 1.5f);
    // Clockwise, so that its right side (x = 0.5) is where the solid starts again.
    const Vec2List hole = apptest::Hole(-0.5f, 0.5f, 0.5f, 1.5f);
    // The outer left side at x = -0.75 is met first, at t = 0.125; the row that wants the hole's
    // far side at t = 0.75 has to skip it.
    const Vec2List bigAroundHole = Square(-0.75f, 0, 2, 2);
    return {
        {"a tie keeps the lower contour", {big, flush}, 0, -1, -1, HitOn(0.5f, 0, 3)},
        {"a tie keeps the lower contour, swapped", {flush, big}, 0, -1, -1, HitOn(0.5f, 0, 3)},
        {"a smaller t on a later contour", {big, wider}, 0, -1, -1, HitOn(0.25f, 1, 3)},
        {"the skip applies to its contour only", {big, flush}, 0, 0, 3, HitOn(0.5f, 1, 3)},
        {"the skipped edge of the skipped contour", {big, wider}, 0, 1, 3, HitOn(0.5f, 0, 3)},
        {"leaving a hole enters the solid", {bigAroundHole, hole}, 0, 0, 3, HitOn(0.75f, 1, 2)},
        {"entering a hole leaves the solid", {bigAroundHole, hole}, 1, -1, -1, HitOn(0.25f, 1, 0)},
        {"no crossing on any contour",
         {big, Square(0.25f, 0.25f, 0.75f, 0.75f)},
         1,
         -1,
         -1,
         {false, 0, -1, -1}},
        {"no contours", {}, 0, -1, -1, {false, 0, -1, -1}},
    };
}

} // namespace

// Order in the list matters only for equal t: the swapped row expects contour 0 again, though that
// is now the other square.
TEST(CrossingSearch, OverASurfaceListTheSmallestTAndThenTheLowerContourWin)
{
    for (const SurfaceRow& row : SurfaceRows())
    {
        float t = kNoT;
        int contour = kNoEdge, edge = kNoEdge;
        const bool found =
            app::FindFirstSurfaceCrossing(row.surfaces, kFrom, kTo, 0, &t, &contour, &edge,
                                          row.direction, row.skipContour, row.skipEdge);
        EXPECT_EQ(found, row.expected.found) << row.name;
        if (!row.expected.found)
        {
            EXPECT_EQ(t, kNoT) << row.name << ": nothing is written";
            EXPECT_EQ(contour, kNoEdge) << row.name << ": nothing is written";
            continue;
        }
        EXPECT_FLOAT_EQ(t, row.expected.t) << row.name;
        EXPECT_EQ(contour, row.expected.contour) << row.name;
        EXPECT_EQ(edge, row.expected.edge) << row.name;
    }
}

// Both forms get the same rows in both directions, including the direction a row was not written
// for. No expected values are needed, as the two results are compared with each other.
TEST(CrossingSearch, TheCutterFormTakesInsideAsTheLeavingDirection)
{
    for (const SurfaceRow& row : SurfaceRows())
        for (int direction = 0; direction < 2; ++direction)
        {
            // Separate presets for each form: after a miss both sets must still hold them, so the
            // comparisons below cover misses too.
            float t1 = kNoT, t2 = kNoT;
            int contour1 = kNoEdge, contour2 = kNoEdge, edge1 = kNoEdge, edge2 = kNoEdge;
            const bool found1 =
                app::FindFirstSurfaceCrossing(row.surfaces, kFrom, kTo, 0, &t1, &contour1, &edge1,
                                              direction, row.skipContour, row.skipEdge);
            const bool found2 =
                app::CSG::FindNearestCrossing(row.surfaces, kFrom, kTo, 0, &t2, &contour2, &edge2,
                                              direction == 1, row.skipContour, row.skipEdge);
            const std::string name =
                row.name + std::string(", direction ") + std::to_string(direction);
            EXPECT_EQ(found1, found2) << name;
            // Exact equality on purpose, unlike the tolerance used against hand-computed values:
            // the two forms must agree to the last bit of t.
            EXPECT_EQ(t1, t2) << name;
            EXPECT_EQ(contour1, contour2) << name;
            EXPECT_EQ(edge1, edge2) << name;
        }
}
