/*
 * Checks the contour grid in util::MarchingSquares: the cell size and cell ids worked out from its
 * settings, the lines and triangles it draws around points, and the ageing that drops unused
 * cells. Points go in through AddPoint, output is read with GetLines or GetTriangles, and
 * RemoveOldCells stands for the passing of a frame, so the ageing tests depend on the order of
 * these calls.
 */
#include "util/MarchingSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using math::Vec2;
using math::Vec2List;
using util::MarchingSquares;

namespace
{

// Lies in cell (0, 0) when cells are 0.5 wide, near enough to two borders for a ring of radius
// 0.17 to run into neighbouring cells.
const Vec2 kPoint(0.05f, 0.05f);

// Sample spacing 0.1, radius 0.5, iso level 0.5: n = 5, cell size 0.5, sample step 0.125.
util::SharedPtr<MarchingSquares> OnePointGrid()
{
    util::SharedPtr<MarchingSquares> grid(new MarchingSquares(0.1f, 0.5f, 0.5f));
    grid->AddPoint(kPoint);
    return grid;
}

bool HasStartAt(const Vec2List& lines, const Vec2& p)
{
    // Even indices are segment starts and odd ones are ends, hence the step of two. The tolerance
    // is far below the 0.125 sample step.
    for (size_t i = 0; i < lines.size(); i += 2)
        if ((lines[i] - p).Length() < 1e-6f)
            return true;
    return false;
}

} // namespace

TEST(MarchingSquares, CellSizeIsTheRadiusRaisedToWholeSamples)
{
    struct Row
    {
        float spacing, radius;
        int samples;
        float cellSize;
    };
    // The radius is rounded up to whole samples: 0.25 / 0.1 = 2.5 gives 3 samples and a cell of
    // 0.3, while 0.5 / 0.25 = 2 needs no rounding.
    const Row rows[] = {{0.1f, 0.25f, 3, 0.3f}, {0.1f, 0.5f, 5, 0.5f}, {0.25f, 0.5f, 2, 0.5f}};
    for (const Row& row : rows)
    {
        const MarchingSquares grid(row.spacing, row.radius, 0.5f);
        EXPECT_EQ(grid.GetSamplesPerSide(), row.samples) << row.spacing << " " << row.radius;
        EXPECT_FLOAT_EQ(grid.GetCellSize(), row.cellSize) << row.spacing << " " << row.radius;
    }
}

TEST(MarchingSquares, CellIdTruncatesThenStepsDownBelowZero)
{
    const MarchingSquares grid(0.25f, 0.5f, 0.5f); // cell size 0.5
    struct Row
    {
        float x;
        int cell;
    };
    // -0.49 / 0.5 = -0.98 truncates to 0 and steps down to -1, while -0.5 / 0.5 = -1 steps down to
    // -2, one lower than floor would give.
    const Row rows[] = {{-0.5f, -2}, {-0.49f, -1}, {0.49f, 0}, {0.5f, 1}, {-1.2f, -3}, {0, 0}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(grid.GetCellID(Vec2(row.x, 0.1f)).x, row.cell) << row.x;
        EXPECT_EQ(grid.GetCellID(Vec2(0.1f, row.x)).y, row.cell) << row.x;
    }
}

TEST(MarchingSquares, OnePointGivesAClosedRingAndItsFilling)
{
    util::SharedPtr<MarchingSquares> grid = OnePointGrid();
    // The point's own cell and its eight neighbours.
    EXPECT_EQ(grid->GetNumCells(), 9u);

    Vec2List lines;
    grid->GetLines(lines);
    ASSERT_EQ(lines.size(), 16u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // The field is 0.5 at R / sqrt(8.5) = 0.1715; the grid is coarse.
        EXPECT_NEAR((lines[i] - kPoint).Length(), 0.1715f, 0.02f) << "point " << i;
        if (i % 2 == 1)
        {
            EXPECT_TRUE(HasStartAt(lines, lines[i])) << "segment " << i / 2 << " ends loose";
        }
    }
    // Every segment has the inside on its left.
    for (size_t i = 0; i < lines.size(); i += 2)
        EXPECT_GT(math::Cross(lines[i + 1] - lines[i], kPoint - lines[i]), 0) << i / 2;

    Vec2List triangles;
    grid->GetTriangles(triangles);
    ASSERT_EQ(triangles.size(), 14u * 3);
    float covered = 0;
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        const float area =
            math::Cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i]) / 2;
        EXPECT_GT(area, 0) << "triangle " << i / 3;
        covered += area;
    }
    // The triangles fill the ring: the segments' shoelace sum gives the same area.
    float ringArea = 0;
    // Half the cross products summed over a closed counterclockwise loop give its area, whatever
    // the order of the segments.
    for (size_t i = 0; i < lines.size(); i += 2)
        ringArea += math::Cross(lines[i], lines[i + 1]) / 2;
    EXPECT_NEAR(covered, ringArea, 1e-5f);
    EXPECT_NEAR(covered, float(M_PI) * 0.1715f * 0.1715f, 0.01f);

    // The field is recomputed each call: the same output again.
    Vec2List again;
    grid->GetLines(again);
    EXPECT_EQ(again.size(), lines.size());
}

TEST(MarchingSquares, IdleCellsGoAfterTwentyClearings)
{
    util::SharedPtr<MarchingSquares> grid = OnePointGrid();
    // The first clearing still finds the point; the neighbours are idle from the start.
    for (int clearing = 1; clearing <= 20; ++clearing)
    {
        grid->RemoveOldCells();
        ASSERT_EQ(grid->GetNumCells(), 9u) << "clearing " << clearing;
    }
    // The point's cell starts its idle count one clearing later than the neighbours, so they go at
    // the 21st clearing and it goes at the 22nd.
    grid->RemoveOldCells();
    EXPECT_EQ(grid->GetNumCells(), 1u);
    grid->RemoveOldCells();
    EXPECT_EQ(grid->GetNumCells(), 0u);

    // An emptied grid takes points again.
    grid->AddPoint(kPoint);
    Vec2List lines;
    grid->GetLines(lines);
    EXPECT_EQ(lines.size(), 16u);
}

TEST(MarchingSquares, PointsKeepTheirCellsAlive)
{
    util::SharedPtr<MarchingSquares> grid = OnePointGrid();
    for (int frame = 0; frame < 30; ++frame)
    {
        grid->RemoveOldCells();
        grid->AddPoint(kPoint);
    }
    EXPECT_EQ(grid->GetNumCells(), 9u);
    // Moving on to a far cell: the old ones go once idle, the new ones stay.
    for (int frame = 0; frame < 30; ++frame)
    {
        // Thirty clearings are more than the 22 an abandoned cell lasts, and 10 / 0.5 puts the new
        // point in cell 20.
        grid->RemoveOldCells();
        grid->AddPoint(Vec2(10, 10));
    }
    EXPECT_EQ(grid->GetNumCells(), 9u);
    EXPECT_EQ(grid->GetCellID(Vec2(10, 10)).x, 20);
}

TEST(MarchingSquares, DegenerateSettingsAndPointsProduceNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        float spacing, radius;
        Vec2 point;
    };
    // A radius equal to the spacing gives one sample per side, which leaves no interval to divide
    // the cell by. 1e30 / 0.5 does not fit an int, and converting such a float is undefined in
    // C++, so the point has to be turned away before it gets a cell id.
    const Row rows[] = {
        {"radius 0", 0.1f, 0, kPoint},
        {"radius equal to the spacing", 0.1f, 0.1f, kPoint},
        {"negative radius", 0.1f, -1, kPoint},
        {"spacing 0", 0, 0.5f, kPoint},
        {"NaN spacing", nan, 0.5f, kPoint},
        {"NaN point", 0.1f, 0.5f, Vec2(nan, 0)},
        {"infinite point", 0.1f, 0.5f, Vec2(0, -inf)},
        {"point beyond the cell ids", 0.1f, 0.5f, Vec2(1e30f, 0)},
    };
    for (const Row& row : rows)
    {
        MarchingSquares grid(row.spacing, row.radius, 0.5f);
        grid.AddPoint(row.point);
        Vec2List out;
        grid.GetLines(out);
        grid.GetTriangles(out);
        grid.RemoveOldCells();
        EXPECT_TRUE(out.empty()) << row.name;
        EXPECT_EQ(grid.GetNumCells(), 0u) << row.name;
    }
}
