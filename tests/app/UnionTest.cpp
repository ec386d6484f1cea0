/*
 * Checks the union in app::CSG by what it returns, what it appends to the caller's list and what
 * it throws. Two tables pair operands with an expected surface or an expected error text, and a
 * loop over each table runs every row against a list that already holds one surface, so a call
 * that disturbs earlier entries shows up as well. Two further tests build their operands by hand,
 * crossing combs and a very long outline, to load the tracing of outlines and holes. Surfaces are
 * lists of contours, the holes wound opposite to the outlines.
 */
#include "Outlines.h"

#include "app/scene/CSG.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using apptest::Contour;
using apptest::Hole;
using apptest::Square;
using apptest::SurfacesNear;
using geom::SurfaceList;
using math::Vec2;
using math::Vec2List;

namespace
{

// Stands in the output list before the call. It must come through unchanged, since a union appends
// its result and does not replace what is there.
const SurfaceList kEarlier = {Square(-9, -9, -8, -8)};

// One pair of operands with the expected outcome.
struct UnionRow
{
    const char* name;
    SurfaceList a, b;
    // The expected return value. When false, the output list must gain nothing and result is not
    // looked at.
    bool exists;
    // The outline first, then the holes that remain.
    SurfaceList result;
};

std::vector<UnionRow> UnionRows()
{
    const Vec2List big = Square(0, 0, 10, 10);
    // big's outline from its point with the largest x.
    const Vec2List bigFromStart = Contour({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // The slot of the U runs from x 1 to 2 and is open at the top from y 1 to 3. The bar covers y
    // 2 to 4, so it closes the slot and leaves the unit square from (1, 1) to (2, 2) as a hole.
    const Vec2List u = Contour({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    const Vec2List bar = Contour({{-1, 2}, {4, 2}, {4, 4}, {-1, 4}});
    // Diamonds whose right corners share x = 3, one above the other; each lies outside the other.
    const Vec2List lower = Contour({{1, 0}, {3, 1}, {1, 2}, {-1, 1}});
    // The lower diamond moved up by 1. Their edges cross at (2, 1.5) and (0, 1.5), the two points
    // both tie rows expect.
    const Vec2List upper = Contour({{1, 1}, {3, 2}, {1, 3}, {-1, 2}});
    // In the first row the largest x is 3, so the outline begins on b at (3, 1), runs over (3, 3)
    // and (1, 3), changes to a at the crossing (1, 2), goes round a's far side to (2, 0) and
    // returns to b at the crossing (2, 1). Where b covers only part of a hole the rest survives: a
    // hole from x 4 to 6 under a b that starts at x 5 keeps its strip from 4 to 5.
    return {
        {"overlapping squares: the walk starts at the largest x",
         {Square(0, 0, 2, 2)},
         {Square(1, 1, 3, 3)},
         true,
         {Contour({{3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}})}},
        {"a U closed by a bar leaves a hole",
         {u},
         {bar},
         true,
         {Contour({{4, 2}, {4, 4}, {-1, 4}, {-1, 2}, {0, 2}, {0, 0}, {3, 0}, {3, 2}}),
          Contour({{1, 2}, {2, 2}, {2, 1}, {1, 1}})}},
        {"b inside a", {big}, {Square(2, 2, 4, 4)}, true, {bigFromStart}},
        {"a hole of a covered by b disappears",
         {big, Hole(4, 4, 6, 6)},
         {Square(3, 3, 7, 7)},
         true,
         {bigFromStart}},
        {"a hole of b in a's solid disappears",
         {big},
         {Square(2, 2, 8, 8), Hole(4, 4, 6, 6)},
         true,
         {bigFromStart}},
        {"a hole away from b stays",
         {big, Hole(1, 1, 2, 2)},
         {Square(5, 5, 7, 7)},
         true,
         {bigFromStart, Hole(1, 1, 2, 2)}},
        {"a inside b", {Square(2, 2, 4, 4)}, {big}, true, {bigFromStart}},
        {"b over a hole's edge cuts into the hole",
         {big, Hole(4, 4, 6, 6)},
         {Square(5, 3, 7, 7)},
         true,
         {bigFromStart, Contour({{5, 6}, {5, 4}, {4, 4}, {4, 6}})}},
        {"on a tie of the largest x the walk starts on a",
         {lower},
         {upper},
         true,
         {Contour({{3, 1}, {2, 1.5f}, {3, 2}, {1, 3}, {-1, 2}, {0, 1.5f}, {-1, 1}, {1, 0}})}},
        {"on a tie of the largest x the walk starts on a, swapped",
         {upper},
         {lower},
         true,
         {Contour({{3, 2}, {1, 3}, {-1, 2}, {0, 1.5f}, {-1, 1}, {1, 0}, {3, 1}, {2, 1.5f}})}},
        // The corner pokes through a's top by one step of the rounding: both crossings round to
        // (2, 4), and the walk out to the corner and back leaves no spike.
        {"a corner through an edge by less than the rounding",
         {Square(0, 0, 4, 4)},
         {Contour({{1.999f, 1}, {2.001f, 1}, {2, std::nextafter(4.f, 5.f)}})},
         true,
         {Contour({{4, 0}, {4, 4}, {2, 4}, {0, 4}, {0, 0}})}},
        // a's edge 1 crosses b's edge 0 and a's edge 0 crosses b's edge 1: the same edge numbers
        // the other way round, two crossings that must not count as one.
        {"crossings of the same edge numbers, swapped",
         {Square(0, 0, 2, 2)},
         {Contour({{3, 1}, {1, 1}, {1, -1}, {3, -1}})},
         true,
         {Contour({{3, 1}, {2, 1}, {2, 2}, {0, 2}, {0, 0}, {1, 0}, {1, -1}, {3, -1}})}},
        {"two apart", {Square(0, 0, 1, 1)}, {Square(2, 0, 3, 1)}, false, {}},
        {"b in a hole of a", {big, Hole(2, 2, 8, 8)}, {Square(3, 3, 4, 4)}, false, {}},
    };
}

} // namespace

TEST(CSGUnion, TracesTheOutlineOfBothAndTheHolesLeft)
{
    // Each row runs through the direct call and through the dispatching Operate, which must agree
    // for the UNION operation.
    for (const UnionRow& row : UnionRows())
        for (bool throughOperate : {false, true})
        {
            app::Surfaces out = {kEarlier};
            const bool exists = throughOperate
                                    ? app::CSG::Operate(app::CSG::UNION, row.a, row.b, out)
                                    : app::CSG::Union_s_s(row.a, row.b, out);
            EXPECT_EQ(exists, row.exists) << row.name;
            // An assertion rather than an expectation, because out[1] is read below and would be
            // out of range if nothing had been appended.
            ASSERT_EQ(out.size(), row.exists ? 2u : 1u) << row.name;
            EXPECT_TRUE(SurfacesNear(out[0], kEarlier)) << row.name;
            if (!row.exists)
                continue;
            EXPECT_TRUE(SurfacesNear(out[1], row.result)) << row.name;
            EXPECT_TRUE(apptest::KeepsOrientation(out[1])) << row.name;
        }
}

namespace
{

// A pair of operands that must make the union throw.
struct FailRow
{
    const char* name;
    SurfaceList a, b;
    // The start of the exception's text; what follows it is left open.
    const char* message;
};

std::vector<FailRow> FailRows()
{
    // The areas follow from the squares, holes counting negative. In the first row a is 16 - 100 =
    // -84 and b is 16; they overlap by 4, so the result is 16 + 16 - 4 - 100 = -72, less than b
    // alone. In the second a is 16 - 16 = 0 and b is 324; the hole is filled, so the result is 16
    // + 324 - 4 = 336, more than both areas together.
    return {
        // A hole outside its outline, larger than it, gives a a negative area.
        {"a shrinks",
         {Square(0, 0, 4, 4), Hole(10, 10, 20, 20)},
         {Square(2, 2, 6, 6)},
         "UNION made polygon shrink! (areaR=-72, areaA=-84, areaB=16)"},
        // a's hole lies outside its outline, so b fills it and the union gains it.
        {"a grows",
         {Square(0, 0, 4, 4), Hole(10, 10, 14, 14)},
         {Square(2, 2, 20, 20)},
         "UNION made polygon grow too much! (areaR=336, areaA=0, areaB=324)"},
        {"no contours",
         {},
         {Square(0, 0, 1, 1)},
         "Code assertion failed: \"!surfaces.empty()\" in function void "
         "geom::AssertGoodPolygon(const SurfaceList&)"},
        {"a contour of two points",
         {Square(0, 0, 1, 1)},
         {Square(0, 0, 1, 1), Contour({{0.2f, 0.2f}, {0.4f, 0.4f}})},
         "Code assertion failed: \"surfaces[i].size() > 2\" in function void "
         "geom::AssertGoodPolygon(const SurfaceList&)"},
    };
}

} // namespace

TEST(CSGUnion, AUnionOffInAreaOrOfABadPolygonFailsAndAppendsNothing)
{
    for (const FailRow& row : FailRows())
    {
        const testsupport::LogCapture log;
        app::Surfaces out = {kEarlier};
        try
        {
            app::CSG::Union_s_s(row.a, row.b, out);
            ADD_FAILURE() << row.name << ": no exception";
        }
        catch (const BadCoderException& e)
        {
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u)
                << row.name << ": " << e.what();
        }
        // Only the earlier surface may be left, so a failed union hands no partial result to its
        // caller.
        EXPECT_EQ(out.size(), 1u) << row.name;
    }
}

// Two combs whose teeth cross: every edge crosses the other comb several times, and each hole
// between the teeth starts only at a later crossing of its edges.
TEST(CSGUnion, EveryHoleBetweenCrossingTeethStays)
{
    // A spine from x -1 to 0 with three teeth pointing right, each 7 by 1: area 5 + 21 = 26.
    const Vec2List across = Contour({{-1, 0},
                                     {7, 0},
                                     {7, 1},
                                     {0, 1},
                                     {0, 2},
                                     {7, 2},
                                     {7, 3},
                                     {0, 3},
                                     {0, 4},
                                     {7, 4},
                                     {7, 5},
                                     {-1, 5}});
    // A spine from y 7 to 8 with three teeth pointing down, each 1 by 8: area 5 + 24 = 29.
    const Vec2List down = Contour({{0.5f, -1},
                                   {1.5f, -1},
                                   {1.5f, 7},
                                   {2.5f, 7},
                                   {2.5f, -1},
                                   {3.5f, -1},
                                   {3.5f, 7},
                                   {4.5f, 7},
                                   {4.5f, -1},
                                   {5.5f, -1},
                                   {5.5f, 8},
                                   {0.5f, 8}});
    // Two holes lie between the left spine and the first upright tooth, four between the crossing
    // teeth, and two under the top spine. The gaps at the right and at the bottom stay open and so
    // belong to the outside.
    const Vec2 holeCentres[] = {{0.25f, 1.5f}, {0.25f, 3.5f}, {2, 1.5f}, {4, 1.5f},
                                {2, 3.5f},     {4, 3.5f},     {2, 6},    {4, 6}};
    for (bool swapped : {false, true})
    {
        app::Surfaces out;
        const SurfaceList a = {swapped ? down : across}, b = {swapped ? across : down};
        ASSERT_TRUE(app::CSG::Union_s_s(a, b, out));
        ASSERT_EQ(out.size(), 1u);
        const SurfaceList& result = out[0];
        // One outline and eight holes.
        EXPECT_EQ(result.size(), 9u) << "swapped " << swapped;
        // The nine places where teeth cross are unit squares covered twice, so 9 is taken off
        // once: 46.
        EXPECT_FLOAT_EQ(geom::CalcArea(result), 26 + 29 - 9) << "swapped " << swapped;
        EXPECT_TRUE(apptest::KeepsOrientation(result)) << "swapped " << swapped;
        // The count alone could hide a wrong hole, so each centre is tested to lie outside the
        // solid.
        for (const Vec2& centre : holeCentres)
            EXPECT_EQ(geom::PointInSurface(result, centre), 0)
                << "swapped " << swapped << ", hole at " << centre.x << ", " << centre.y;
    }
}

// The walk stops after its cap; the start polygon's outline is still taken whole.
TEST(CSGUnion, AnOutlineOfMorePointsThanTheStepCapStaysWhole)
{
    const int points = 60000;
    Vec2List circle;
    for (int i = 0; i < points; ++i)
    {
        const double angle = 2 * M_PI * i / points;
        circle.push_back(Vec2(float(100 * std::cos(angle)), float(100 * std::sin(angle))));
    }
    app::Surfaces out;
    // The small square lies well inside the circle of radius 100, so nothing crosses and the union
    // must be the circle itself.
    ASSERT_TRUE(app::CSG::Union_s_s({circle}, {Square(-1, -1, 1, 1)}, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(SurfacesNear(out[0], {circle}, 0));
}
