/*
 * Checks the cutting of a polygon, an outer contour with holes, along a drawn line. Most cases are
 * table rows holding the polygon, the line and the expected pieces and rest, and CheckCut runs a
 * row and then tests rules that hold for every successful cut: the area is kept, outer contours
 * have positive signed area and holes negative. The rows fall into paths that enter and leave the
 * same contour, paths that touch two contours or return to a hole, and lines that cut nothing.
 * Separate tests cover the path itself, the changes made to a closed line, the limit on searches
 * and very small figures.
 */
#include "Outlines.h"

#include "app/scene/GeomCutter.h"

#include <gtest/gtest.h>

#include <vector>

using apptest::Contour;
using apptest::Hole;
using apptest::Square;
using apptest::SurfacesNear;
using math::Vec2;
using math::Vec2List;

namespace
{

// An expected piece. Side 0 lies left of the path and side 1 right of it, while 2 marks the single
// piece left when the path joins two contours. The outer contour comes first in surfaces, followed
// by the holes.
struct Piece
{
    int side;
    geom::SurfaceList surfaces;
};

// One cut with its expected outcome. The pieces are compared by index, so their order in a row
// matters as much as their shape.
struct CutRow
{
    const char* name;
    geom::SurfaceList polygon;
    Vec2List line;
    bool closed;
    bool cuts;
    std::vector<Piece> pieces;
    // What rest holds afterwards; it starts as kUntouched.
    Vec2List rest;
};

// A point that no row's line comes near. It tells a cut that leaves rest alone from one that
// empties it or writes to it.
const Vec2List kUntouched = Contour({{99, 99}});

// Edges 0 bottom, 1 right, 2 top, 3 left.
const Vec2List kSquare = Square(0, 0, 4, 4);

// Rows whose path starts and ends on the outer contour, which gives two pieces. In the first, the
// line enters at (0, 2) and leaves at (4, 2). Running to the right it has the upper half on its
// left, so that half is side 0 and the lower half side 1.
std::vector<CutRow> SplitRows()
{
    const Vec2List big = Square(0, 0, 10, 10);
    // The cut runs along y = 5. One hole lies wholly over it and the other wholly under it, so
    // neither is touched and each has to be handed to a piece.
    const Vec2List above = Hole(2, 6, 3, 8), below = Hole(6, 2, 8, 3);
    // In the second row the line starts inside and leaves at (4, 2), which does not count as no
    // entry came before it. It enters at (4, 3) and leaves at (0, 3), and as it runs to the left
    // there, side 0 is the lower part.
    return {
        {"across the square: side 0 lies left of the line",
         {kSquare},
         Contour({{-1, 2}, {5, 2}, {6, 3}}),
         false,
         true,
         {{0, {Contour({{0, 2}, {4, 2}, {4, 4}, {0, 4}})}},
          {1, {Contour({{4, 2}, {0, 2}, {0, 0}, {4, 0}})}}},
         Contour({{4, 2}, {5, 2}, {6, 3}})},
        {"a line starting inside ignores the exits before its entry",
         {kSquare},
         Contour({{2, 2}, {6, 2}, {6, 3}, {-1, 3}}),
         false,
         true,
         {{0, {Contour({{4, 3}, {0, 3}, {0, 0}, {4, 0}})}},
          {1, {Contour({{0, 3}, {4, 3}, {4, 4}, {0, 4}})}}},
         Contour({{0, 3}, {-1, 3}})},
        {"holes go to the side whose loop holds all their points",
         {big, above, below},
         Contour({{-1, 5}, {11, 5}}),
         false,
         true,
         {{0, {Contour({{0, 5}, {10, 5}, {10, 10}, {0, 10}}), above}},
          {1, {Contour({{10, 5}, {0, 5}, {0, 0}, {10, 0}}), below}}},
         Contour({{10, 5}, {11, 5}})},
        // The bay's path runs clockwise, so the notched square lies on its left.
        {"a bay into one edge, the exit after the entry",
         {kSquare},
         Contour({{1, -1}, {1, 1}, {3, 1}, {3, -1}}),
         false,
         true,
         {{0, {Contour({{1, 0}, {1, 1}, {3, 1}, {3, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}})}},
          {1, {Contour({{3, 0}, {3, 1}, {1, 1}, {1, 0}})}}},
         Contour({{3, 0}, {3, -1}})},
        {"a bay into one edge, the exit before the entry",
         {kSquare},
         Contour({{3, -1}, {3, 1}, {1, 1}, {1, -1}}),
         false,
         true,
         {{0, {Contour({{3, 0}, {3, 1}, {1, 1}, {1, 0}})}},
          {1, {Contour({{1, 0}, {1, 1}, {3, 1}, {3, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}})}}},
         Contour({{1, 0}, {1, -1}})},
        // Unrolled: the rest runs on through the line's first point to the entry.
        {"a closed square around a corner",
         {kSquare},
         Contour({{5, 5}, {3, 5}, {3, 3}, {5, 3}}),
         true,
         true,
         {{0, {Contour({{3, 4}, {3, 3}, {4, 3}, {4, 4}})}},
          {1, {Contour({{4, 3}, {3, 3}, {3, 4}, {0, 4}, {0, 0}, {4, 0}})}}},
         Contour({{4, 3}, {5, 3}, {5, 5}, {3, 5}, {3, 4}})},
    };
}

// Rows in which a hole takes part in the cut. A path between two contours makes one contour of
// them and leaves one piece. A path that comes back to the hole it left makes two.
std::vector<CutRow> JoinRows()
{
    const Vec2List big = Square(0, 0, 10, 10);
    const Vec2List hole = Hole(4, 4, 6, 6);
    // The ring's path runs around the square from (1, 1) to (7, 7). The first hole lies within it
    // and must go with the ring, the second lies beyond it and must stay with the outer piece.
    const Vec2List inRing = Hole(2, 2, 3, 3), outsideRing = Hole(8, 8, 9, 9);
    // A joined contour runs along the path twice, once in each direction. In the first row it goes
    // from (0, 2) to (1, 2), around the hole, and back from (1, 2) to (0, 2), so the area stays at
    // 16 - 4 = 12.
    return {
        {"from the outer contour into a hole",
         {kSquare, Hole(1, 1, 3, 3)},
         Contour({{-1, 2}, {2, 2}}),
         false,
         true,
         {{2,
           {Contour({{0, 2},
                     {1, 2},
                     {1, 3},
                     {3, 3},
                     {3, 1},
                     {1, 1},
                     {1, 2},
                     {0, 2},
                     {0, 0},
                     {4, 0},
                     {4, 4},
                     {0, 4}})}}},
         Contour({{1, 2}, {2, 2}})},
        {"from one hole into another",
         {big, Hole(1, 1, 3, 3), Hole(6, 1, 8, 3)},
         Contour({{2, 2}, {7, 2}}),
         false,
         true,
         {{2,
           {big, Contour({{3, 2},
                          {6, 2},
                          {6, 3},
                          {8, 3},
                          {8, 1},
                          {6, 1},
                          {6, 2},
                          {3, 2},
                          {3, 1},
                          {1, 1},
                          {1, 3},
                          {3, 3}})}}},
         Contour({{6, 2}, {7, 2}})},
        // Counter-clockwise around the hole: the path encloses the loop it started from.
        {"out of a hole, around it and back: a ring",
         {big, hole, inRing, outsideRing},
         Contour({{5, 5}, {5, 7}, {1, 7}, {1, 1}, {7, 1}, {7, 5}, {5, 5}}),
         false,
         true,
         {{1,
           {big, Contour({{6, 5}, {7, 5}, {7, 1}, {1, 1}, {1, 7}, {5, 7}, {5, 6}, {6, 6}}),
            outsideRing}},
          {0,
           {Contour(
                {{5, 6}, {5, 7}, {1, 7}, {1, 1}, {7, 1}, {7, 5}, {6, 5}, {6, 4}, {4, 4}, {4, 6}}),
            inRing}}},
         Contour({{6, 5}, {5, 5}})},
        // The first segment crosses the hole and enters the solid at its far side; the exit lies
        // on the same segment, before the entry, where the unrolled walk ends.
        {"a closed line out of a hole, its exit before the entry",
         {big, hole},
         Contour({{2, 5}, {8, 5}, {8, 9}}),
         true,
         true,
         {{1, {big, Contour({{4, 5}, {2, 5}, {8, 9}, {8, 5}, {6, 5}, {6, 4}, {4, 4}})}},
          {0, {Contour({{6, 5}, {8, 5}, {8, 9}, {2, 5}, {4, 5}, {4, 6}, {6, 6}})}}},
         Contour({{4, 5}, {6, 5}})},
        // Clockwise around one corner: the hole grows by the loop, which is cut off.
        {"out of a hole, around its corner and back",
         {big, hole},
         Contour({{5, 5}, {5, 7}, {7, 7}, {7, 5}, {5, 5}}),
         false,
         true,
         {{0, {big, Contour({{5, 6}, {5, 7}, {7, 7}, {7, 5}, {6, 5}, {6, 4}, {4, 4}, {4, 6}})}},
          {1, {Contour({{6, 5}, {7, 5}, {7, 7}, {5, 7}, {5, 6}, {6, 6}})}}},
         Contour({{6, 5}, {5, 5}})},
    };
}

// Lines without both an entry and a later exit. Each must return false, give no pieces and leave
// rest as it was, even where the line does enter, as the one ending at (2, 2) does.
std::vector<CutRow> NoCutRows()
{
    return {
        {"no points", {kSquare}, Vec2List(), false, false, {}, kUntouched},
        {"one point", {kSquare}, Contour({{-1, 2}}), false, false, {}, kUntouched},
        {"a line ending inside",
         {kSquare},
         Contour({{-1, 2}, {2, 2}}),
         false,
         false,
         {},
         kUntouched},
        {"a line apart from the square",
         {kSquare},
         Contour({{-1, 5}, {5, 5}, {5, 6}}),
         false,
         false,
         {},
         kUntouched},
        {"a closed line around the square",
         {kSquare},
         Square(-1, -1, 5, 5),
         true,
         false,
         {},
         kUntouched},
    };
}

// Runs one row through a cutter of its own. The row's name is in every message, since all rows of
// a table share one test.
void CheckCut(const CutRow& row)
{
    app::GeomCutter cutter(row.polygon);
    // A copy, because cut takes the line by reference and lengthens a closed one.
    Vec2List line = row.line;
    app::CutPieceList out;
    Vec2List rest = kUntouched;
    EXPECT_EQ(cutter.cut(line, row.closed, out, rest), row.cuts) << row.name;
    // Must stop here on a mismatch, as the loop below indexes both lists. It leaves this function
    // alone, so the caller still runs its other rows.
    ASSERT_EQ(out.size(), row.pieces.size()) << row.name;
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ(out[i].side, row.pieces[i].side) << row.name << ", piece " << i;
        EXPECT_TRUE(SurfacesNear(out[i].surfaces, row.pieces[i].surfaces))
            << row.name << ", piece " << i;
    }
    EXPECT_TRUE(SurfacesNear({rest}, {row.rest})) << row.name << ": the rest";
    // Without a cut there are no pieces to measure and no path with an exit.
    if (!row.cuts)
        return;
    // The pieces keep the area and the orientation rule.
    float area = 0;
    // Compares the sum of the pieces with the polygon, holes taken off. This finds a hole that was
    // lost or given to both pieces, independently of the expected coordinates.
    for (const app::CutPiece& piece : out)
    {
        area += geom::CalcArea(piece.surfaces);
        EXPECT_GT(geom::SignedArea(piece.surfaces[0]), 0) << row.name << ": outer contour";
        for (size_t h = 1; h < piece.surfaces.size(); ++h)
            EXPECT_LT(geom::SignedArea(piece.surfaces[h]), 0) << row.name << ": hole " << h;
    }
    EXPECT_NEAR(area, geom::CalcArea(row.polygon), 1e-4f) << row.name;
    // The path ends at the exit, which starts the rest.
    const Vec2List& path = cutter.GetCutPoints();
    // A path has at least its entry and its exit. The check also guards the call to back() below.
    ASSERT_GE(path.size(), 2u) << row.name;
    // Both points are wrapped as contours of one point, so that they are compared with the same
    // tolerance as the surfaces.
    EXPECT_TRUE(SurfacesNear({Contour({path.back()})}, {Contour({row.rest[0]})})) << row.name;
}

} // namespace

TEST(GeomCutter, SplitsAlongAPathThatEntersAndLeavesOneContour)
{
    for (const CutRow& row : SplitRows())
        CheckCut(row);
}

TEST(GeomCutter, JoinsTwoContoursOrCutsALoopOffAHole)
{
    for (const CutRow& row : JoinRows())
        CheckCut(row);
}

TEST(GeomCutter, ALineThatDoesNotEnterAndLeaveCutsNothing)
{
    for (const CutRow& row : NoCutRows())
        CheckCut(row);
}

// Looks at the path, which the rows for short lines do not: without a single segment it has to
// stay empty.
TEST(GeomCutter, AShortLineLeavesNoPath)
{
    for (const Vec2List& line : {Vec2List(), Contour({{-1, 2}})})
    {
        app::GeomCutter cutter({kSquare});
        // The list's elements are const, while cut needs a line it may change.
        Vec2List copy = line;
        app::CutPieceList out;
        Vec2List rest;
        EXPECT_FALSE(cutter.cut(copy, false, out, rest));
        EXPECT_TRUE(cutter.GetCutPoints().empty()) << line.size() << " points";
    }
}

TEST(GeomCutter, AClosedLineIsUnrolledBehindItsLastPoint)
{
    app::GeomCutter cutter({kSquare});
    Vec2List line = Contour({{5, 5}, {3, 5}, {3, 3}, {5, 3}});
    app::CutPieceList out;
    Vec2List rest;
    ASSERT_TRUE(cutter.cut(line, true, out, rest));
    // The four given points stay in front. Behind them the walk goes on through (5, 5) and (3, 5)
    // and ends at (3, 4), the entry on the segment from (3, 5) to (3, 3).
    EXPECT_TRUE(
        SurfacesNear({line}, {Contour({{5, 5}, {3, 5}, {3, 3}, {5, 3}, {5, 5}, {3, 5}, {3, 4}})}));
    EXPECT_TRUE(SurfacesNear({cutter.GetCutPoints()}, {Contour({{3, 4}, {3, 3}, {4, 3}})}));
}

// With 50002 points the line's last segment takes the 50001st search, and rest is left alone. With
// 50003 one segment remains after that search, and rest comes back empty. Both return false, so
// rest is what tells them apart.
TEST(GeomCutter, GivesUpAfterTheSearchCapWithAnEmptyRest)
{
    struct Row
    {
        const char* name;
        size_t points;
        bool restEmptied;
    };
    // A line of n points outside the square needs n - 1 searches.
    const Row rows[] = {
        {"the last segment is the capped search", 50002, false},
        {"one segment more", 50003, true},
    };
    for (const Row& row : rows)
    {
        Vec2List line;
        // The points alternate between (0, 10) and (1, 10), well above the square's top at 4, so
        // no search finds a crossing and the walk cannot end early.
        for (size_t i = 0; i < row.points; ++i)
            line.push_back(Vec2(float(i % 2), 10));
        app::GeomCutter cutter({kSquare});
        app::CutPieceList out;
        Vec2List rest = kUntouched;
        EXPECT_FALSE(cutter.cut(line, false, out, rest)) << row.name;
        EXPECT_TRUE(out.empty()) << row.name;
        EXPECT_EQ(rest.empty(), row.restEmptied) << row.name;
    }
}

// A loop out of a hole and around it: the enclosing loop becomes a's new hole, the ring the
// other piece, also where the whole figure is smaller than the point test's border tolerance.
TEST(GeomCutter, TellsTheEnclosingLoopAtAnySize)
{
    for (float scale : {1.f, 0.001f})
    {
        const auto scaled = [scale](std::initializer_list<Vec2> points)
        {
            Vec2List out;
            for (const Vec2& p : points)
                out.push_back(p * scale);
            return out;
        };
        // The contours are written out by hand in the required directions, the outer one
        // counter-clockwise and the hole clockwise.
        const geom::SurfaceList polygon = {scaled({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                           scaled({{4, 4}, {4, 6}, {6, 6}, {6, 4}})};
        Vec2List line = scaled({{5, 5}, {5, 7}, {1, 7}, {1, 1}, {7, 1}, {7, 5}, {5, 5}});
        app::GeomCutter cutter(polygon);
        app::CutPieceList out;
        Vec2List rest;
        // This and the size check end the whole test on failure, as the lines after them index two
        // pieces.
        ASSERT_TRUE(cutter.cut(line, false, out, rest)) << "scale " << scale;
        ASSERT_EQ(out.size(), 2u) << "scale " << scale;
        // The path runs counter-clockwise, so the outer piece lies on its right. It keeps the
        // outer contour and has the enclosing loop as its one hole, which makes two surfaces.
        EXPECT_EQ(out[0].side, 1) << "scale " << scale;
        EXPECT_EQ(out[0].surfaces.size(), 2u) << "scale " << scale;
        EXPECT_EQ(out[1].side, 0) << "scale " << scale;
        EXPECT_EQ(out[1].surfaces.size(), 1u) << "scale " << scale;
        for (const app::CutPiece& piece : out)
            EXPECT_TRUE(apptest::KeepsOrientation(piece.surfaces)) << "scale " << scale;
        // The ring: the loop's 36 less its upper right 2 x 2 and the 3 of the hole outside that.
        EXPECT_NEAR(geom::CalcArea(out[1].surfaces), 29 * scale * scale, 1e-3f * scale * scale)
            << "scale " << scale;
    }
}
