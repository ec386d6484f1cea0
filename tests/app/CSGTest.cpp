/*
 * Compares the CSG functions with results worked out by hand on small outlines. Tables of rows
 * drive Operate, Cut_s_v and the small-piece removal, while single cases cover cutting by surfaces
 * and by an open line. Pieces are mostly compared in order, so a change in the order of the output
 * fails these tests even when the shapes stay the same. The failure tests expect a
 * BadCoderException with an exact text, and create their LogCapture before the call that throws.
 */
#include "Outlines.h"

#include "app/scene/CSG.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <vector>

using apptest::Contour;
using apptest::Hole;
using apptest::Reversed;
using apptest::Square;
using apptest::SurfacesNear;
using geom::SurfaceList;
using math::Vec2List;

namespace
{

// Area 16. The outlines below are placed around it, and expected pieces and one failure message
// are derived from its size.
const Vec2List kA = Square(0, 0, 4, 4);
// Overlaps the upper right quarter of kA.
const Vec2List kOverlap = Square(2, 2, 6, 6);
// Keeps a margin of 1 to kA's outline, so the two never touch; kAround keeps the same margin on
// the other side.
const Vec2List kInside = Square(1, 1, 3, 3);
const Vec2List kAround = Square(-1, -1, 5, 5);
const Vec2List kApart = Square(10, 10, 12, 12);
// What stands in an output before the call, to show that the call keeps it.
const SurfaceList kEarlier = {Square(-9, -9, -8, -8)};

struct OperateRow
{
    const char* name;
    app::CSG::Operation op;
    SurfaceList a, b;
    // What Operate returns. False goes with nothing appended in these rows. True with nothing
    // appended, as when a shape around a is subtracted, means that nothing of a is left.
    bool changed;
    // In the order in which Operate adds them, after what was in the output before.
    std::vector<SurfaceList> appended;
};

std::vector<OperateRow> OperateRows()
{
    using app::CSG;
    // The part of kA that kOverlap covers, with area 4. The L-shaped rest has area 12, and
    // together they make up kA's 16.
    const Vec2List quarter = Contour({{2, 4}, {2, 2}, {4, 2}, {4, 4}});
    const Vec2List rest = Contour({{4, 2}, {2, 2}, {2, 4}, {0, 4}, {0, 0}, {4, 0}});
    // The same inputs recur under several operations: a cut gives the parts on both sides of b's
    // outline, an intersection those within b, a subtraction those outside. For the ring, the
    // cut's pieces have areas 64, 32 and 4, which add up to the square's 100; the subtraction
    // leaves out the 32.
    return {
        {"cut by an overlapping shape", CSG::CUT, {kA}, {kOverlap}, true, {{quarter}, {rest}}},
        {"cut by a shape inside",
         CSG::CUT,
         {kA},
         {kInside},
         true,
         {{kA, Reversed(kInside)}, {kInside}}},
        {"cut by a shape apart", CSG::CUT, {kA}, {kApart}, false, {}},
        {"cut by a shape around", CSG::CUT, {kA}, {kAround}, false, {}},
        // The hole of b cuts as it is, clockwise; the pieces still keep the orientation rule.
        {"cut by a ring inside",
         CSG::CUT,
         {Square(0, 0, 10, 10)},
         {Square(2, 2, 8, 8), Hole(4, 4, 6, 6)},
         true,
         {{Square(0, 0, 10, 10), Reversed(Square(2, 2, 8, 8))},
          {Square(2, 2, 8, 8), Hole(4, 4, 6, 6)},
          {Reversed(Hole(4, 4, 6, 6))}}},
        {"intersect with an overlapping shape",
         CSG::INTERSECT,
         {kA},
         {kOverlap},
         true,
         {{quarter}}},
        {"intersect with a shape inside", CSG::INTERSECT, {kA}, {kInside}, true, {{kInside}}},
        {"intersect with a shape around", CSG::INTERSECT, {kA}, {kAround}, false, {}},
        {"intersect with a shape apart", CSG::INTERSECT, {kA}, {kApart}, false, {}},
        {"subtract an overlapping shape", CSG::DIFFERENCE, {kA}, {kOverlap}, true, {{rest}}},
        {"subtract a shape inside",
         CSG::DIFFERENCE,
         {kA},
         {kInside},
         true,
         {{kA, Reversed(kInside)}}},
        {"subtract a shape around", CSG::DIFFERENCE, {kA}, {kAround}, true, {}},
        {"subtract a shape apart", CSG::DIFFERENCE, {kA}, {kApart}, false, {}},
        // The parts inside b's hole stay: a ring cut out of a square.
        {"subtract a ring",
         CSG::DIFFERENCE,
         {Square(0, 0, 10, 10)},
         {Square(2, 2, 8, 8), Hole(4, 4, 6, 6)},
         true,
         {{Square(0, 0, 10, 10), Reversed(Square(2, 2, 8, 8))}, {Reversed(Hole(4, 4, 6, 6))}}},
        {"an unknown operation", CSG::Operation(7), {kA}, {kOverlap}, false, {}},
    };
}

} // namespace

TEST(CSGOperations, OperateAppendsTheReplacementOfAWhenAChanged)
{
    for (const OperateRow& row : OperateRows())
    {
        // Starting with an entry shows that Operate appends, so the results begin at index 1.
        app::Surfaces out = {kEarlier};
        EXPECT_EQ(app::CSG::Operate(row.op, row.a, row.b, out), row.changed) << row.name;
        // Must stop on a mismatch, since the loop below indexes out by the expected count.
        ASSERT_EQ(out.size(), 1 + row.appended.size()) << row.name;
        EXPECT_TRUE(SurfacesNear(out[0], kEarlier)) << row.name << ": the earlier entry";
        for (size_t i = 0; i < row.appended.size(); ++i)
        {
            EXPECT_TRUE(SurfacesNear(out[1 + i], row.appended[i])) << row.name << ", result " << i;
            EXPECT_TRUE(apptest::KeepsOrientation(out[1 + i])) << row.name << ", result " << i;
        }
    }
}

namespace
{

struct PieceRow
{
    const char* name;
    SurfaceList a;
    Vec2List line;
    // Whether the line's last point is joined to its first.
    bool closed;
    // What Cut_s_v returns. False can still come with a piece: a closed contour that cuts nothing
    // hands back a whole, marked with the side it lies on, while an open line that misses gives no
    // piece.
    bool cut;
    // For a closed contour, side 0 is inside it and side 1 outside, whichever way it runs. In the
    // row with an open line, the strip between its two passes has side 0 and the outer strips side
    // 1.
    std::vector<app::CutPiece> pieces;
};

std::vector<PieceRow> ClosedLineRows()
{
    const Vec2List big = Square(0, 0, 10, 10);
    // The first hole lies within the contour (2, 2) to (8, 8) and must go with the inner piece;
    // the second lies outside it and must stay with a.
    const Vec2List enclosed = Hole(4, 4, 5, 5), outside = Hole(0.5f, 0.5f, 1, 1);
    const Vec2List line = Square(2, 2, 8, 8);
    // In the last row the passes at y = 1 and y = 3 split kA into strips of area 8, 4 and 4, in
    // the order listed.
    return {
        {"a contour inside a: a with a new hole, and the contour with the holes it encloses",
         {big, enclosed, outside},
         line,
         true,
         true,
         {{{big, Reversed(line), outside}, 1}, {{line, enclosed}, 0}}},
        {"a clockwise contour inside a gives the same pieces",
         {big, enclosed, outside},
         Reversed(line),
         true,
         true,
         {{{big, Reversed(line), outside}, 1}, {{line, enclosed}, 0}}},
        {"a contour around a keeps a, inside it", {kA}, kAround, true, false, {{{kA}, 0}}},
        {"a contour apart from a keeps a, outside it", {kA}, kApart, true, false, {{{kA}, 1}}},
        {"a contour inside a hole keeps a, outside it",
         {big, Hole(2, 2, 8, 8)},
         Square(3, 3, 4, 4),
         true,
         false,
         {{{big, Hole(2, 2, 8, 8)}, 1}}},
        {"an open line that misses a cuts nothing",
         {kA},
         Contour({{-1, 5}, {5, 5}}),
         false,
         false,
         {}},
        // The line cuts a, then each piece again with the rest: three strips.
        {"an open line across a twice",
         {kA},
         Contour({{-1, 1}, {5, 1}, {5, 3}, {-1, 3}}),
         false,
         true,
         {{{Contour({{4, 3}, {0, 3}, {0, 1}, {4, 1}})}, 0},
          {{Contour({{0, 3}, {4, 3}, {4, 4}, {0, 4}})}, 1},
          {{Contour({{4, 1}, {0, 1}, {0, 0}, {4, 0}})}, 1}}},
    };
}

// A function of its own, so that a failed ASSERT_EQ ends the check of this row and the caller goes
// on with the next.
void CheckPieces(const PieceRow& row, const app::CutPieceList& out)
{
    // Equal counts keep the index below within both lists.
    ASSERT_EQ(out.size(), row.pieces.size()) << row.name;
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ(out[i].side, row.pieces[i].side) << row.name << ", piece " << i;
        EXPECT_TRUE(SurfacesNear(out[i].surfaces, row.pieces[i].surfaces))
            << row.name << ", piece " << i;
    }
}

} // namespace

TEST(CSGOperations, CutByALineOrAClosedContour)
{
    for (const PieceRow& row : ClosedLineRows())
    {
        // Fresh for each row, because CheckPieces compares from index 0.
        app::CutPieceList out;
        EXPECT_EQ(app::CSG::Cut_s_v(row.a, row.line, row.closed, out), row.cut) << row.name;
        CheckPieces(row, out);
    }
}

TEST(CSGOperations, CutBySurfacesMarksThePartsInsideBWithSide0)
{
    const Vec2List big = Square(0, 0, 10, 10);
    // b is a ring that crosses a's right edge: its hole's inside counts as outside b.
    const SurfaceList b = {Square(6, 2, 14, 8), Hole(8, 4, 12, 6)};
    app::CutPieceList out;
    ASSERT_TRUE(app::CSG::Cut_s_s({big}, b, out));
    // Adding up by side leaves the number, order and outlines of the pieces open.
    float inside = 0, outside = 0;
    for (const app::CutPiece& piece : out)
        (piece.side == 0 ? inside : outside) += geom::CalcArea(piece.surfaces);
    // b covers 4 x 6 of a, less the 2 x 2 of its hole that lies within a.
    EXPECT_FLOAT_EQ(inside, 24 - 4);
    // The 76 outside b's outline and the 4 within its hole.
    EXPECT_FLOAT_EQ(outside, 100 - 20);
}

// Here the output holds plain surfaces without a side, so the pieces from both sides of the line
// have to be there.
TEST(CSGOperations, CutWithLineKeepsEveryPiece)
{
    app::Surfaces out = {kEarlier};
    // The line starts and ends outside kA, at x = -1 and x = 5, and so crosses it completely.
    EXPECT_TRUE(app::CSG::CutWithLine({kA}, Contour({{-1, 2}, {5, 2}}), false, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(SurfacesNear(out[1], {Contour({{0, 2}, {4, 2}, {4, 4}, {0, 4}})}));
    EXPECT_TRUE(SurfacesNear(out[2], {Contour({{4, 2}, {0, 2}, {0, 0}, {4, 0}})}));

    out = {kEarlier};
    // This line enters kA but ends in its middle at (2, 2). It separates nothing, so the call
    // returns false and adds nothing.
    EXPECT_FALSE(app::CSG::CutWithLine({kA}, Contour({{-1, 2}, {2, 2}}), false, out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(CSGOperations, RemoveSmallPolygonsMovesTheLastPieceIntoTheGap)
{
    // Area 1e6; how small a piece may be is measured against this and not against the other
    // pieces.
    const SurfaceList reference = {Square(0, 0, 1000, 1000)};
    // Against 1e6, pieces below 10 go.
    const app::CutPiece large1({Square(0, 0, 4, 4)}, 0), large2({Square(0, 0, 5, 5)}, 1);
    // Areas 9 and 4. The 9 lies just below the limit of 10, while the large pieces have 16 and 25.
    const app::CutPiece small1({Square(0, 0, 3, 3)}, 0), small2({Square(0, 0, 2, 2)}, 1);
    struct Row
    {
        const char* name;
        app::CutPieceList pieces;
        // In list order, which shows where the last piece went.
        std::vector<float> areasLeft;
    };
    // In the second row the 25 moves from the end to the front, ahead of the 16. In the third,
    // filling the gap at index 1 brings in the small last piece, so a walk from the front has to
    // look at that index again before going on.
    const Row rows[] = {
        {"none small", {large1, large2}, {16, 25}},
        {"a small one in front", {small1, large1, large2}, {25, 16}},
        {"two small ones, one last", {large1, small1, large2, small2}, {16, 25}},
        {"all small", {small1, small2}, {}},
        {"none", {}, {}},
    };
    for (const Row& row : rows)
    {
        // A copy, since the call changes the list in place and the rows are const.
        app::CutPieceList pieces = row.pieces;
        app::CSG::RemoveSmallPolygons(reference, pieces);
        std::vector<float> areas;
        for (const app::CutPiece& piece : pieces)
            areas.push_back(geom::CalcArea(piece.surfaces));
        // Exact comparison of floats works because these areas are small whole numbers.
        EXPECT_EQ(areas, row.areasLeft) << row.name;
    }
}

namespace
{

struct FailRow
{
    const char* name;
    SurfaceList a;
    Vec2List line;
    // The complete text of the exception, not a part of it.
    const char* message;
};

std::vector<FailRow> FailRows()
{
    // The bow tie crosses itself at (2, 2), and its two triangles of area 4 run in opposite
    // directions. In the second row the lower piece comes to 8 - 25 = -17 once it has the hole.
    return {
        // The pieces' outlines cover twice the area that its cancelling halves have.
        {"a bow tie",
         {Contour({{0, 0}, {4, 4}, {4, 0}, {0, 4}})},
         Contour({{-1, 1}, {5, 1}}),
         "Cut produced too large output"},
        // The hole, larger than the outline, goes with the lower piece, which is then dropped.
        {"a hole outside its outline",
         {kA, Hole(10, 10, 15, 15)},
         Contour({{-1, 2}, {5, 2}}),
         "Cut produced too small output"},
    };
}

} // namespace

TEST(CSGOperations, ACutThatLosesOrGainsAreaFails)
{
    for (const FailRow& row : FailRows())
    {
        // Created inside the loop, so that each row sees just its own warnings and the count of
        // one below holds.
        testsupport::LogCapture log;
        app::CutPieceList out;
        try
        {
            app::CSG::Cut_s_v(row.a, row.line, false, out);
            // This records a failure without leaving the test, so the log is still checked.
            ADD_FAILURE() << row.name << ": no exception";
        }
        catch (const BadCoderException& e)
        {
            EXPECT_STREQ(e.what(), row.message) << row.name;
        }
        // The throw is logged, so that a user learns why the edit did nothing.
        const util::StringList texts = log.Texts({logging::LOG_WARNING});
        // Stops before texts[0] is read from an empty list.
        ASSERT_EQ(texts.size(), 1u) << row.name;
        // rfind with position 0 matches at the start alone, which makes this a prefix test; what
        // follows "from" is left open.
        EXPECT_EQ(texts[0].rfind("Exception thrown: " + std::string(row.message) + " from ", 0), 0u)
            << row.name << ": " << texts[0];
    }
}

TEST(CSGOperations, ASubtractionThatLosesAreaFailsWithTheAreas)
{
    // A hole outside b's outline and larger than it gives b a negative area.
    const SurfaceList b = {kOverlap, Hole(20, 20, 30, 30)};
    const testsupport::LogCapture log;
    app::Surfaces out;
    try
    {
        app::CSG::Subtract_s_s({kA}, b, out);
        ADD_FAILURE() << "no exception";
    }
    catch (const BadCoderException& e)
    {
        // b's area is 16 - 100 = -84, and kA without the covered quarter is 16 - 4 = 12. A less B
        // would be 100, far more than the 12 that came out.
        EXPECT_STREQ(e.what(), "Subtract made polygon shrink too much (new=12, A=16, B=-84)");
    }
}

// A contour on a's outline lies inside it by the border-inclusive point test: the hole it would
// cut would be a's outline itself.
TEST(CSGOperations, ACutThatWouldTouchItselfFails)
{
    const testsupport::LogCapture log;
    app::Surfaces out;
    try
    {
        // Equal outlines throw, whereas the Operate row that subtracts a shape around a succeeds
        // and leaves nothing.
        app::CSG::Subtract_s_s({kA}, {kA}, out);
        ADD_FAILURE() << "no exception";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_STREQ(e.what(), "Cut produced an invalid polygon");
    }
}

TEST(CSGOperations, FailThrowsOnlyWhenNotOk)
{
    const testsupport::LogCapture log;
    // With a true condition the text is not used.
    EXPECT_NO_THROW(app::CSG::Fail(true, "never"));
    try
    {
        app::CSG::Fail(false, "the text as given");
        ADD_FAILURE() << "no exception";
    }
    catch (const BadCoderException& e)
    {
        // The exception carries the text unchanged; the "Exception thrown" prefix seen in the
        // earlier test belongs to the log entry.
        EXPECT_STREQ(e.what(), "the text as given");
    }
}
