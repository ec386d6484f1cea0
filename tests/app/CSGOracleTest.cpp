/*
 * Runs CSG::Operate and its Boost.Geometry counterpart on the same inputs and compares the shapes
 * they give. ExpectMatches builds the pairs from fixed seeds, calls both sides and hands the
 * results to ExpectSameShape, which looks at area, validity, orientation and sampled points. That
 * comparison does not depend on how either side splits the shape into pieces or where an outline
 * starts. The last test has no reference: for outlines that touch, it accepts valid pieces or a
 * BadCoderException.
 */
#include "Outlines.h"

#include "app/scene/CSG.h"
#include "support/LogCapture.h"
#include "support/StarPolygons.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// The boolean operations against Boost.Geometry on random star polygons.
namespace
{

namespace bg = boost::geometry;
using geom::SurfaceList;
using math::Vec2;
using testsupport::BoostMultiPolygon;
using testsupport::BoostPoint;
using testsupport::BoostPolygon;

// Projects p onto the line through a and b, then clamps the foot to the segment, so that beyond an
// end the distance to that end counts.
double SegmentDistance(const BoostPoint& p, const BoostPoint& a, const BoostPoint& b)
{
    const double ex = b.x() - a.x(), ey = b.y() - a.y();
    const double length = ex * ex + ey * ey;
    // length is the squared length, which makes t a fraction of the edge. A zero-length edge takes
    // t = 0 and gives the distance to a instead of dividing by zero.
    double t = length > 0 ? ((p.x() - a.x()) * ex + (p.y() - a.y()) * ey) / length : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p.x() - a.x() - t * ex, p.y() - a.y() - t * ey);
}

template <class Ring> double RingDistance(const BoostPoint& p, const Ring& ring)
{
    // Stays infinite for a ring of fewer than two points.
    double best = INFINITY;
    // No edge is added from the last point back to the first, so the ring has to repeat its first
    // point at the end. Writing i + 1 < size also keeps an empty ring from wrapping below zero.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        best = std::min(best, SegmentDistance(p, ring[i], ring[i + 1]));
    return best;
}

double BoundaryDistance(const BoostPoint& p, const BoostMultiPolygon& shape)
{
    // An empty reference leaves this infinite, so no sample is then skipped for being near its
    // border.
    double best = INFINITY;
    for (const BoostPolygon& polygon : shape)
    {
        best = std::min(best, RingDistance(p, polygon.outer()));
        for (const auto& hole : polygon.inners())
            best = std::min(best, RingDistance(p, hole));
    }
    return best;
}

// 1 inside some piece, 0 outside all, 2 on a border.
int PointInPieces(const app::Surfaces& pieces, Vec2 p)
{
    // The maximum lets a border hit in one piece win over an inside hit in another.
    int state = 0;
    for (const SurfaceList& piece : pieces)
        state = std::max(state, geom::PointInSurface(piece, p));
    return state == 2 ? 2 : state;
}

// Areas within 1 %, every piece valid and oriented, and random points inside ours exactly
// where they lie inside the reference (points next to its border left out).
void ExpectSameShape(const app::Surfaces& ours, const BoostMultiPolygon& reference,
                     const std::string& name, std::mt19937& random)
{
    double ourArea = 0;
    for (const SurfaceList& piece : ours)
    {
        // Pieces that overlap are counted twice here and show up as too much area; the point
        // samples below would not notice them.
        ourArea += geom::CalcArea(piece);
        std::string reason;
        EXPECT_TRUE(bg::is_valid(testsupport::ToBoost(piece), reason)) << name << ": " << reason;
        EXPECT_TRUE(apptest::KeepsOrientation(piece)) << name;
    }
    const double referenceArea = bg::area(reference);
    // The fixed 1e-6 leaves some tolerance when the reference is empty and 1 % of it is zero.
    EXPECT_NEAR(ourArea, referenceArea, 0.01 * referenceArea + 1e-6) << name;

    int tested = 0, wrong = 0;
    for (int i = 0; i < 400; ++i)
    {
        // a is centred on 0 and b's centre has coordinates from 0 to 1, so this square reaches 1.2
        // beyond both. The point is drawn before any is skipped, so skipping does not shift the
        // samples of later pairs.
        const Vec2 p(testsupport::Uniform(random, -1.2f, 2.2f),
                     testsupport::Uniform(random, -1.2f, 2.2f));
        const BoostPoint q(p.x, p.y);
        const int state = PointInPieces(ours, p);
        // A point on our border, or this close to the reference's, could fall either way through
        // rounding and proves nothing.
        if (state == 2 || BoundaryDistance(q, reference) < 1e-4)
            continue;
        ++tested;
        if ((state == 1) != bg::within(q, reference))
            ++wrong;
    }
    // Misses are counted and reported once per pair, not once per point.
    EXPECT_EQ(wrong, 0) << name << ": of " << tested << " points";
}

// The name appears in failure messages and tells which inputs to rebuild.
struct Pair
{
    std::string name;
    SurfaceList a, b;
};

// b's centre lies between 0.4 and 1 away from a's: the outlines always cross.
Pair RandomPair(int vertices, bool holes, unsigned seed)
{
    // This generator is the sole source of randomness, so the arguments fix the pair. Changing the
    // order of the draws below changes every pair, including those kept for a particular seed.
    std::mt19937 random(seed);
    const double angle = 2 * M_PI * testsupport::Uniform(random, 0, 1);
    const float distance = testsupport::Uniform(random, 0.4f, 1);
    // Halved below, the offset moves b's centre 0.2 to 0.5 away from (0.5, 0.5): angle 0 and
    // distance 1 put it at (1, 0.5).
    const Vec2 offset(distance * float(std::cos(angle)), distance * float(std::sin(angle)));
    Pair pair;
    pair.name = std::to_string(vertices) + " vertices" + (holes ? " with holes" : "") + ", seed " +
                std::to_string(seed);
    pair.a = testsupport::StarSurface(random, vertices, Vec2(0, 0), 1, holes);
    pair.b = testsupport::StarSurface(random, vertices, Vec2(0.5f, 0.5f) + offset * 0.5f, 1, holes);
    return pair;
}

std::vector<Pair> RandomPairs()
{
    struct Size
    {
        int vertices;
        unsigned seeds;
    };
    // Larger outlines get fewer seeds. The seed includes the vertex count, so 16 vertices use
    // 16001 to 16012 and no two sizes share one; the variants with and without holes do.
    const Size sizes[] = {{16, 12}, {32, 8}, {64, 6}, {128, 4}, {256, 3}, {512, 2}};
    std::vector<Pair> pairs;
    for (const Size& size : sizes)
        for (bool holes : {false, true})
            for (unsigned seed = 1; seed <= size.seeds; ++seed)
                pairs.push_back(RandomPair(size.vertices, holes, 1000 * size.vertices + seed));
    // Pairs that once went wrong: a cut along a piece's own edge, nearly in line.
    pairs.push_back(RandomPair(128, true, 1095641));
    pairs.push_back(RandomPair(512, true, 4081841));
    return pairs;
}

// Takes the reference as a plain function pointer, so the lambdas passed in must not capture
// anything.
void ExpectMatches(app::CSG::Operation op,
                   void (*reference)(const BoostPolygon&, const BoostPolygon&, BoostMultiPolygon&),
                   unsigned samplesSeed)
{
    // One generator serves all pairs, so a pair's sample points depend on its place in the list.
    std::mt19937 random(samplesSeed);
    for (const Pair& pair : RandomPairs())
    {
        app::Surfaces ours;
        // The operation must report a change. If it does not, the assertion leaves this function
        // and the remaining pairs go unchecked.
        ASSERT_TRUE(app::CSG::Operate(op, pair.a, pair.b, ours)) << pair.name;
        BoostMultiPolygon theirs;
        reference(testsupport::ToBoost(pair.a), testsupport::ToBoost(pair.b), theirs);
        ExpectSameShape(ours, theirs, pair.name, random);
    }
}

} // namespace

TEST(CSGOracle, UnionMatchesBoostGeometry)
{
    ExpectMatches(
        app::CSG::UNION,
        [](const BoostPolygon& a, const BoostPolygon& b, BoostMultiPolygon& out)
        { bg::union_(a, b, out); },
        7);
}

// The one operation of the three where the order of a and b matters; both sides take b away from
// a.
TEST(CSGOracle, DifferenceMatchesBoostGeometry)
{
    ExpectMatches(
        app::CSG::DIFFERENCE,
        [](const BoostPolygon& a, const BoostPolygon& b, BoostMultiPolygon& out)
        { bg::difference(a, b, out); },
        8);
}

TEST(CSGOracle, IntersectionMatchesBoostGeometry)
{
    ExpectMatches(
        app::CSG::INTERSECT,
        [](const BoostPolygon& a, const BoostPolygon& b, BoostMultiPolygon& out)
        { bg::intersection(a, b, out); },
        9);
}

namespace
{

// Inputs whose outlines touch in a point or share an edge.
std::vector<Pair> TouchingPairs()
{
    using apptest::Contour;
    using apptest::Hole;
    using apptest::Square;
    std::mt19937 random(11);
    const math::Vec2List star = testsupport::StarPolygon(random, 64, Vec2(0, 0), 0.6f, 1);
    // Scaling about the star's centre, the origin, moves the odd points outwards, while the even
    // ones stay shared with the original.
    math::Vec2List spiky = star;
    for (size_t i = 1; i < spiky.size(); i += 2)
        spiky[i] = spiky[i] * 1.2f;
    // In the row with edges through every corner, the side from (1, -1) to (3, 1) passes through
    // the square's corner (2, 0), and the other three sides meet the other corners likewise.
    return {
        {"sharing an edge", {Square(0, 0, 1, 1)}, {Square(1, 0, 2, 1)}},
        {"sharing part of an edge", {Square(0, 0, 2, 2)}, {Square(1, 2, 3, 3)}},
        {"touching at corners", {Square(0, 0, 1, 1)}, {Square(1, 1, 2, 2)}},
        {"a corner on an edge, outside",
         {Square(0, 0, 1, 1)},
         {Contour({{0.5f, 1}, {1, 2}, {0, 2}})}},
        {"a corner on an edge, inside",
         {Square(0, 0, 1, 1)},
         {Contour({{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 1}})}},
        {"a corner in a corner, inside",
         {Square(0, 0, 2, 2)},
         {Contour({{0, 0}, {1, 0.5f}, {0.5f, 1}})}},
        {"inside, sharing an edge", {Square(0, 0, 4, 4)}, {Square(0, 1, 2, 3)}},
        {"shifted along two edges", {Square(0, 0, 1, 1)}, {Square(0.5f, 0, 1.5f, 1)}},
        {"edges through every corner",
         {Square(0, 0, 2, 2)},
         {Contour({{1, -1}, {3, 1}, {1, 3}, {-1, 1}})}},
        {"identical squares", {Square(0, 0, 1, 1)}, {Square(0, 0, 1, 1)}},
        {"identical stars", {star}, {star}},
        {"a star and its spikes grown, sharing every other point", {star}, {spiky}},
        {"a hole sharing an edge with b",
         {Square(0, 0, 4, 4), Hole(1, 1, 2, 2)},
         {Square(2, 1, 3, 2)}},
        {"b filling a hole exactly", {Square(0, 0, 4, 4), Hole(1, 1, 2, 2)}, {Square(1, 1, 2, 2)}},
    };
}

} // namespace

// What such inputs give is left open, but it is valid polygons or a failed check, and it ends.
TEST(CSGOracle, TouchingInputsGiveValidPolygonsOrFail)
{
    const testsupport::LogCapture log;
    for (const Pair& pair : TouchingPairs())
        for (bool swapped : {false, true})
            for (int op = app::CSG::CUT; op <= app::CSG::UNION; ++op)
            {
                // Swapping matters even for the symmetric operations, since it changes which
                // outline is cut by which.
                const SurfaceList& a = swapped ? pair.b : pair.a;
                const SurfaceList& b = swapped ? pair.a : pair.b;
                const std::string name =
                    pair.name + (swapped ? ", swapped" : "") + ", operation " + std::to_string(op);
                app::Surfaces out;
                try
                {
                    // The return value is ignored, because both a change and no change are
                    // acceptable here. The loop covers the enumerators from CUT to UNION by value,
                    // so one outside that range would not be run.
                    app::CSG::Operate(app::CSG::Operation(op), a, b, out);
                }
                catch (const BadCoderException&)
                {
                    // After a failed check, whatever is in out is not looked at. Another type of
                    // exception is not caught and fails the test.
                    continue;
                }
                for (const SurfaceList& piece : out)
                {
                    std::string reason;
                    EXPECT_TRUE(bg::is_valid(testsupport::ToBoost(piece), reason))
                        << name << ": " << reason << "\n"
                        << apptest::ToText(piece);
                }
            }
}
