/*
 * Runs IsValidPolygon over a table of contour lists and compares its answer with each row's. In
 * the accepted rows the outer contour comes first and runs counter-clockwise, and the holes follow
 * clockwise, strictly inside it and clear of one another.
 */
#include "Outlines.h"

#include "app/scene/PolygonValidity.h"

#include <gtest/gtest.h>

#include <vector>

using apptest::Contour;
using apptest::Hole;
using apptest::Reversed;
using apptest::Square;
using geom::SurfaceList;

// Equal points in a row are accepted, also a last point that repeats the first, and so is a corner
// on a straight line. Coming back to a point later is not, as with (2, 2) in the contour touching
// itself.
TEST(PolygonValidity, AcceptsOnlyPolygonsWhoseEdgesMeetAtTheirOwnCorners)
{
    struct Row
    {
        const char* name;
        SurfaceList polygon;
        bool valid;
    };
    // The bow tie fails because its diagonals cross at (2, 2), which is no corner of it. Mere
    // contact fails too: one hole lies on the outline at x = 0, and two others share the edge x =
    // 2.
    const Row rows[] = {
        {"a square", {Square(0, 0, 4, 4)}, true},
        {"a square with a hole", {Square(0, 0, 4, 4), Hole(1, 1, 2, 2)}, true},
        {"two holes side by side",
         {Square(0, 0, 4, 4), Hole(1, 1, 2, 2), Hole(2.5f, 1, 3, 2)},
         true},
        {"a repeated point", {Contour({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}})}, true},
        {"a point on the line of its neighbours",
         {Contour({{0, 0}, {2, 0}, {4, 0}, {4, 4}})},
         true},
        {"no contours", {}, false},
        {"two points", {Contour({{0, 0}, {4, 0}})}, false},
        {"an outer contour clockwise", {Reversed(Square(0, 0, 4, 4))}, false},
        {"a hole counter-clockwise", {Square(0, 0, 4, 4), Square(1, 1, 2, 2)}, false},
        {"a bow tie", {Contour({{0, 0}, {4, 4}, {4, 0}, {0, 4}})}, false},
        {"a spike out of an edge",
         {Contour({{0, 0}, {2, 0}, {2, -1}, {2, 0}, {4, 0}, {4, 4}})},
         false},
        {"a spike back along an edge", {Contour({{0, 0}, {4, 0}, {2, 0}, {4, 0}, {4, 4}})}, false},
        {"a contour touching itself",
         {Contour({{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}})},
         false},
        {"a hole touching the outline", {Square(0, 0, 4, 4), Hole(0, 1, 1, 2)}, false},
        {"a hole crossing the outline", {Square(0, 0, 4, 4), Hole(3, 1, 5, 2)}, false},
        {"a hole outside", {Square(0, 0, 4, 4), Hole(5, 1, 6, 2)}, false},
        {"a hole in a hole", {Square(0, 0, 4, 4), Hole(1, 1, 3, 3), Hole(1.5f, 1.5f, 2, 2)}, false},
        {"holes sharing an edge", {Square(0, 0, 4, 4), Hole(1, 1, 2, 2), Hole(2, 1, 3, 2)}, false},
        {"the same contour twice", {Square(0, 0, 4, 4), Reversed(Square(0, 0, 4, 4))}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(app::IsValidPolygon(row.polygon), row.valid) << row.name;
}
