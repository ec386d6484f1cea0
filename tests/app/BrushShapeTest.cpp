/*
 * Checks the outlines that a brush stamp is made of: one circle swept to another, a turned
 * rectangular nib swept along a line, and the convex hull. The sweeps are judged mostly by what
 * their shape must satisfy, such as signed area, freedom from crossings and sample points inside
 * or outside, while hulls are compared point for point with an expected list. Hulls are turned
 * into text for that, so a failure prints both lists. For random input the expected hull comes
 * from a second algorithm written out here, independent of the one under test.
 */
#include "app/tools/BrushShape.h"
#include "app/tools/ConvexHull.h"
#include "geom/Intersection.h"
#include "geom/Poly.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec2List;

// Narrowed to float once, so the area bounds below are worked out in float and not widened to
// double.
const float kPi = float(M_PI);

// Keeps the points in the order given, which matters to the hull tests: their rows are about which
// point comes first and which one is repeated.
Vec2List Points(std::initializer_list<Vec2> points)
{
    Vec2List list;
    for (const Vec2& p : points)
        list.push_back(p);
    return list;
}

// The stream's default format gives six significant digits, so 0.1234567 and 0.1234568 read alike.
// Equal texts therefore mean the same points in the same order to that precision; an empty list
// gives an empty string.
std::string Text(const Vec2List& points)
{
    std::ostringstream text;
    for (const Vec2& p : points)
        text << "(" << p.x << ", " << p.y << ") ";
    return text.str();
}

// Two edges that are not neighbours cross somewhere.
bool CrossesItself(const Vec2List& outline)
{
    // Edge i runs from point i to the next one, the last edge back to point 0. Each pair is tried
    // once, with j starting at i + 2 because edges i and i + 1 share a point and would count as
    // touching.
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            // The first and the last edge meet in point 0, so they are neighbours too although
            // their indices lie furthest apart; with four points this skips the pair 0 and 3.
            if (i == 0 && j == n - 1)
                continue;
            if (geom::SegmentsCross(outline[i], outline[(i + 1) % n], outline[j],
                                    outline[(j + 1) % n]))
                return true;
        }
    return false;
}

// Measured from the line that the centre travels, this distance places a point against a capsule
// of radius r: below r it is inside, above r outside. Beyond an end the nearest point is the end
// itself, which accounts for the round caps.
float DistanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b)
{
    return (p - geom::ClosestPointOnSegment(p, a, b)).Length();
}

// Where one circle holds the other the stamp is the bigger circle alone, 128 points from
// angle 0; on equal radii the first.
TEST(SweptCircles, ACircleHoldingTheOtherIsTheStampAlone)
{
    // The last row is the limit: the centres lie 1 apart and the radii differ by 3 - 2 = 1, so the
    // smaller circle touches the bigger from within and still counts as held. In the second row
    // the difference of 7 is far above the distance of 0.5.
    const struct
    {
        const char* name;
        Vec2 p1;
        float r1;
        Vec2 p2;
        float r2;
        Vec2 center;
        float radius;
    } rows[] = {
        {"the pointer kept still", Vec2(1, 2), 3, Vec2(1, 2), 3, Vec2(1, 2), 3},
        {"a pen pressed harder", Vec2(0, 0), 1, Vec2(0.5f, 0), 8, Vec2(0.5f, 0), 8},
        {"a pen let go", Vec2(0, 0), 8, Vec2(2, 0), 1, Vec2(0, 0), 8},
        {"touching inside", Vec2(0, 0), 2, Vec2(1, 0), 3, Vec2(1, 0), 3},
    };
    for (const auto& row : rows)
    {
        Vec2List out;
        app::MakeSweptCircles(out, row.p1, row.r1, row.p2, row.r2, 128);
        ASSERT_EQ(128u, out.size()) << row.name;
        // Angle 0 points along positive x, so the first point is the centre moved right by the
        // radius, for instance 0.5 + 8 = 8.5 for the pen pressed harder.
        EXPECT_NEAR(row.center.x + row.radius, out[0].x, 1e-5f) << row.name;
        EXPECT_NEAR(row.center.y, out[0].y, 1e-5f) << row.name;
        for (const Vec2& p : out)
            EXPECT_NEAR(row.radius, (p - row.center).Length(), 1e-4f) << row.name;
        // The distances above would be right for a clockwise circle as well; the positive area
        // settles the direction.
        EXPECT_GT(geom::SignedArea(out), 0) << row.name;
    }
}

// Between the two circles: the capsule, counter-clockwise and simple, its area between the
// capsule of the shrunk radius and the full one, every point of the shrunk capsule inside and
// nothing beyond the full one; a bridge holds at most 63 points.
TEST(SweptCircles, TheSweepIsTheCapsuleBetweenTheCircles)
{
    const struct
    {
        const char* name;
        Vec2 p1;
        Vec2 p2;
        float r;
        // The exact size of the outline, or 0 where only the upper limit is checked. The 22 steps
        // of a bridge have 21 points between them, so the first row expects 128 + 42 = 170; with
        // both bridges capped it is 128 + 126 = 254.
        size_t points;
    } rows[] = {
        // Each bridge spans about 10.49 between chords of 2 sin(pi / 128) 10: 22 steps.
        {"a short step right", Vec2(0, 0), Vec2(10, 0), 10, 128 + 2 * 21},
        {"a step up and left", Vec2(5, 5), Vec2(-3, 9), 10, 0},
        {"a step down", Vec2(0, 0), Vec2(0, -25), 10, 0},
        {"a long sweep caps both bridges", Vec2(-100, 20), Vec2(200, -40), 10, 128 + 2 * 63},
    };
    for (const auto& row : rows)
    {
        Vec2List out;
        app::MakeSweptCircles(out, row.p1, row.r, row.p2, row.r, 128);
        if (row.points)
        {
            EXPECT_EQ(row.points, out.size()) << row.name;
        }
        EXPECT_LE(out.size(), 128u + 2 * 63) << row.name;
        const float length = (row.p2 - row.p1).Length();
        // Chords cut a little off the true arcs, so the area must fall between two capsules. For
        // the first row these are about 505.9, from a radius of 9.9, and 514.2, from the full
        // radius of 10.
        const float shrunk = 0.99f * row.r;
        const float area = geom::SignedArea(out);
        EXPECT_GT(area, kPi * shrunk * shrunk + 2 * shrunk * length) << row.name;
        EXPECT_LT(area, kPi * row.r * row.r + 2 * row.r * length) << row.name;
        EXPECT_FALSE(CrossesItself(out)) << row.name;
        // The margin of 11 exceeds the radius of 10 that each row uses, so the grid also samples a
        // band outside the capsule.
        const Vec2 low(std::min(row.p1.x, row.p2.x) - 11, std::min(row.p1.y, row.p2.y) - 11);
        const Vec2 high(std::max(row.p1.x, row.p2.x) + 11, std::max(row.p1.y, row.p2.y) + 11);
        // Some 100 samples along the longer side.
        const float step = std::max(high.x - low.x, high.y - low.y) / 100;
        // Wrong samples are counted and checked once, so a broken outline gives one failure per
        // row and not thousands.
        int wrong = 0;
        for (float x = low.x; x <= high.x; x += step)
            for (float y = low.y; y <= high.y; y += step)
            {
                const Vec2 p(x, y);
                const float distance = DistanceToSegment(p, row.p1, row.p2);
                const int inside = geom::PointInPolygon(out, p);
                // Samples between 0.98 and 1.001 of the radius, here 9.8 to 10.01, are not judged,
                // because so close to the outline either answer can be right.
                if ((distance < 0.98f * row.r && inside != 1) ||
                    (distance > 1.001f * row.r && inside != 0))
                    ++wrong;
            }
        EXPECT_EQ(0, wrong) << row.name;
    }
}

// A pen that changes its pressure along the sweep still gives one simple, counter-clockwise
// outline holding both circles.
TEST(SweptCircles, CirclesOfTwoRadiiMakeOneOutline)
{
    // The centres lie about 12.4 apart and the radii differ by at most 4, so neither circle holds
    // the other and both have to show in the outline.
    for (const float r2 : {2.0f, 5.0f, 9.0f})
    {
        Vec2List out;
        app::MakeSweptCircles(out, Vec2(0, 0), 6, Vec2(12, 3), r2, 128);
        EXPECT_GT(geom::SignedArea(out), 0) << r2;
        EXPECT_FALSE(CrossesItself(out)) << r2;
        // The probes lie near the top of the second circle, near the bottom of the first, and just
        // right of the second. That last one is outside for the smallest radius too, as the first
        // circle ends at x = 6 and the second at x = 14.
        EXPECT_EQ(1, geom::PointInPolygon(out, Vec2(12, 3) + Vec2(0, 0.95f * r2))) << r2;
        EXPECT_EQ(1, geom::PointInPolygon(out, Vec2(0, -5.8f))) << r2;
        EXPECT_EQ(0, geom::PointInPolygon(out, Vec2(12, 3) + Vec2(1.01f * r2, 0))) << r2;
    }
}

// Standing still the nib is its rectangle (1, 0.3) turned by 45 degrees, from its lowest
// corner counter-clockwise; swept, its hull reaches both ends.
TEST(CalligraphyShape, TheNibIsTheTurnedRectangleAndItsSweep)
{
    Vec2List still;
    app::MakeCalligraphyShape(still, Vec2(3, 4), 2, Vec2(3, 4), 2);
    // Sine and cosine of 45 degrees are equal, so one factor turns a corner; it is then scaled by
    // the radius 2 and moved to (3, 4). The corner (-1, -0.3) lands at about (2.01, 2.16), the
    // lowest of the four, and so comes first.
    const float c = std::cos(kPi / 4);
    const auto corner = [c](float x, float y)
    { return Vec2(3 + 2 * c * (x - y), 4 + 2 * c * (x + y)); };
    const Vec2 expected[] = {corner(-1, -0.3f), corner(1, -0.3f), corner(1, 0.3f),
                             corner(-1, 0.3f)};
    ASSERT_EQ(4u, still.size()) << Text(still);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i].x, still[i].x, 1e-5f) << i;
        EXPECT_NEAR(expected[i].y, still[i].y, 1e-5f) << i;
    }

    Vec2List swept;
    app::MakeCalligraphyShape(swept, Vec2(0, 0), 1, Vec2(10, 0), 1);
    EXPECT_GT(geom::SignedArea(swept), 0);
    EXPECT_EQ(1, geom::PointInPolygon(swept, Vec2(5, 0)));
    // This point lies 0.85 along the nib's long axis from its final centre (10, 0), within the
    // half length of 1, so it is covered only if the sweep reaches the end.
    EXPECT_EQ(1, geom::PointInPolygon(swept, Vec2(10.6f, 0.6f)));
    EXPECT_EQ(0, geom::PointInPolygon(swept, Vec2(5, 2)));

    Vec2List stamp;
    app::MakeBrushShape(true, stamp, Vec2(3, 4), 2, Vec2(3, 4), 2);
    EXPECT_EQ(Text(still), Text(stamp)) << "the brush's calligraphic stamp";
    // The list still holds the four nib corners here, so the count of 128 also shows that old
    // contents are replaced and not added to.
    app::MakeBrushShape(false, stamp, Vec2(3, 4), 2, Vec2(3, 4), 2);
    EXPECT_EQ(128u, stamp.size()) << "the brush's round stamp";
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, zero when the three are in line. For (0, 0), (2, 0), (1, 1) it is 2 * 1 - 0 * 1 = 2.
float Cross(const Vec2& o, const Vec2& a, const Vec2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain without collinear points, counter-clockwise from the lowest point
// (the leftmost of equals).
Vec2List MonotoneChain(Vec2List points)
{
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Room for two chains, since a point can be pushed once by the lower and once by the upper
    // one.
    std::vector<Vec2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Drops the last point while it makes a right turn or no turn; the equality is what
        // removes the middle of three points in line.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain walks back from the last point but one. Its limit k + 1 protects the
    // finished lower chain from being popped, and testing i before lowering it ends the loop at 0
    // without wrapping the unsigned index.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the point where the lower began, so the last entry is a repeat.
    hull.resize(k - 1);
    const auto lowest = std::min_element(hull.begin(), hull.end(),
                                         [](const Vec2& a, const Vec2& b)
                                         { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    // The chain starts at the leftmost point, the hull under test at the lowest. Rotating moves
    // the start and keeps the order around the outline.
    std::rotate(hull.begin(), lowest, hull.end());
    Vec2List result;
    for (const Vec2& p : hull)
        result.push_back(p);
    return result;
}

TEST(ConvexHull, GiftWrappingFindsTheHullOfTheMonotoneChain)
{
    // The fixed seed gives the same sets on each run with the same library, so the set number in a
    // failure is enough to find the points again.
    std::mt19937 random(102);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    std::uniform_int_distribution<int> count(3, 40);
    for (int set = 0; set < 200; ++set)
    {
        Vec2List points;
        const int n = count(random);
        for (int i = 0; i < n; ++i)
            points.push_back(Vec2(coordinate(random), coordinate(random)));
        Vec2List hull;
        app::ConvexHull(hull, points);
        EXPECT_EQ(Text(MonotoneChain(points)), Text(hull)) << "set " << set;
    }
}

// Input where the wrapping has to choose between equals. In the first row (2, 0) and (0, 0) are
// equally low and the one further left must start; a repeated start must neither end the wrap
// early nor appear twice.
TEST(ConvexHull, TiesAndRepeatsOfTheStart)
{
    const struct
    {
        const char* name;
        Vec2List points;
        Vec2List hull;
    } rows[] = {
        {"the first lowest point lies right of another",
         Points({Vec2(2, 0), Vec2(0, 0), Vec2(1, 1)}),
         Points({Vec2(0, 0), Vec2(2, 0), Vec2(1, 1)})},
        {"the nib's corners level", Points({Vec2(4, 1), Vec2(1, 1), Vec2(4, 3), Vec2(1, 3)}),
         Points({Vec2(1, 1), Vec2(4, 1), Vec2(4, 3), Vec2(1, 3)})},
        {"the start given twice", Points({Vec2(0, 0), Vec2(2, 1), Vec2(0, 0), Vec2(0, 2)}),
         Points({Vec2(0, 0), Vec2(2, 1), Vec2(0, 2)})},
        {"an inner point given twice",
         Points({Vec2(0, 0), Vec2(1, 1), Vec2(3, 0), Vec2(1, 1), Vec2(0, 3)}),
         Points({Vec2(0, 0), Vec2(3, 0), Vec2(0, 3)})},
        {"two points", Points({Vec2(1, 5), Vec2(0, 0)}), Points({Vec2(0, 0), Vec2(1, 5)})},
    };
    for (const auto& row : rows)
    {
        Vec2List hull;
        app::ConvexHull(hull, row.points);
        EXPECT_EQ(Text(row.hull), Text(hull)) << row.name;
    }
}

// Without two distinct points there is no first edge to wrap along. Three equal points, a single
// point and an empty list all have to raise the same exception and not return an empty hull.
TEST(ConvexHull, PointsThatAllCoincideHaveNoHull)
{
    for (const Vec2List& points :
         {Points({Vec2(1, 1), Vec2(1, 1), Vec2(1, 1)}), Points({Vec2(-2, 3)}), Vec2List()})
    {
        Vec2List hull;
        try
        {
            app::ConvexHull(hull, points);
            // Reached only if the call returns normally. It records the failure and lets the loop
            // go on to the remaining lists.
            ADD_FAILURE() << "no exception for " << Text(points);
        }
        catch (const BadCoderException& e)
        {
            EXPECT_STREQ("GiftWrap FAILED", e.what()) << Text(points);
        }
    }
}

} // namespace
