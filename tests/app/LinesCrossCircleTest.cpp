/*
 * Checks when app::LinesCrossCircle reports that a list of segments passes through a circle. Each
 * row gives its strokes as start and end points, which are turned into mesh segments and tested
 * against one fixed circle. Crossings add up over the whole list, so two strokes may qualify where
 * neither would alone.
 */
#include "app/entities/LinesCrossCircle.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using math::Vec2;
using physics::PolygonMesh;

struct Stroke
{
    Vec2 start;
    Vec2 end;
};

// Whether strokes pass through the circle of radius 2 around (1, 1): they must cross its rim
// twice, together.
TEST(LinesCrossCircleTest, AStrokePassesWhenItCrossesTheRimTwice)
{
    // Along y = 1 the rim lies at x = -1 and x = 3, and y = 3 is the tangent above. A line at y =
    // 2.5 is 1.5 from the centre and cuts the circle; one at y = 3.5 is 2.5 away and misses.
    const Vec2 center(1, 1);
    const float radius = 2;
    // The rim rows fix how a shared point counts: a stroke ending on the rim from inside is one
    // crossing, and one starting there and going out adds none.
    const struct
    {
        const char* name;
        std::vector<Stroke> strokes;
        bool crosses;
    } rows[] = {
        {"no strokes", {}, false},
        {"outside to outside through the middle", {{Vec2(-3, 1), Vec2(5, 1)}}, true},
        {"outside to outside along a chord", {{Vec2(-3, 2.5f), Vec2(5, 2.5f)}}, true},
        {"outside to outside past the circle", {{Vec2(-3, 3.5f), Vec2(5, 3.5f)}}, false},
        {"outside to outside along the tangent", {{Vec2(-3, 3), Vec2(5, 3)}}, false},
        {"pointing at the circle, ending short", {{Vec2(-3, 1), Vec2(-1.5f, 1)}}, false},
        {"going away from the circle", {{Vec2(-1.5f, 1), Vec2(-3, 1)}}, false},
        {"inside to outside", {{Vec2(1, 1), Vec2(5, 1)}}, false},
        {"outside to inside", {{Vec2(5, 1), Vec2(1, 1)}}, false},
        {"in, then out again", {{Vec2(-3, 1), Vec2(1, 1)}, {Vec2(1, 1), Vec2(5, 1)}}, true},
        {"two strokes ending inside", {{Vec2(-3, 1), Vec2(0, 1)}, {Vec2(5, 1), Vec2(2, 1)}}, true},
        {"inside to exactly the rim", {{Vec2(1, 1), Vec2(3, 1)}}, false},
        {"inside to the rim, then out",
         {{Vec2(1, 1), Vec2(3, 1)}, {Vec2(3, 1), Vec2(5, 1)}},
         false},
        {"inside to the rim, and inside out",
         {{Vec2(1, 1), Vec2(3, 1)}, {Vec2(1, 1), Vec2(1, 5)}},
         true},
        {"both ends inside", {{Vec2(0, 1), Vec2(2, 1)}}, false},
        {"many strokes wholly inside", {{Vec2(0, 1), Vec2(2, 1)}, {Vec2(1, 0), Vec2(1, 2)}}, false},
        {"a point outside", {{Vec2(5, 5), Vec2(5, 5)}}, false},
        {"a point inside", {{Vec2(1.5f, 1), Vec2(1.5f, 1)}}, false},
        {"a point at the centre", {{Vec2(1, 1), Vec2(1, 1)}}, false},
        {"a point outside, then a stroke in",
         {{Vec2(5, 5), Vec2(5, 5)}, {Vec2(5, 1), Vec2(1, 1)}},
         false},
    };
    for (const auto& row : rows)
    {
        // Built afresh for each row, so crossings cannot carry over.
        PolygonMesh::SegmentList segments;
        for (const Stroke& stroke : row.strokes)
            segments.push_back(PolygonMesh::Segment{stroke.start, stroke.end});
        EXPECT_EQ(row.crosses, app::LinesCrossCircle(center, radius, segments)) << row.name;
    }
}

} // namespace
