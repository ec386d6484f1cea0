/*
 * Tests the shared cache of polygon meshes and the preparation of contours ahead of it. A
 * request's contours are wound, split, centred and looked up; an equal outline returns the mesh
 * already held, otherwise a new one is built and kept until a flush finds no other holder. Some
 * tests call the preparation steps directly, others go through the cache and compare pointers,
 * reference counts and table sizes.
 */
#include "PolygonFixture.h"
#include "geom/Poly.h"
#include "physics/mesh/PolygonMeshFactories.h"

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using physics::PolygonManager;
using physics::PolygonMesh;
using physics::PolygonMeshPtr;
using testsupport::Contour;
using testsupport::FineSquare;
using testsupport::Rectangle;
using testsupport::Reversed;
using testsupport::SameContour;
using testsupport::UnitSquare;

// Each test's local mesh pointers die when its body returns, before the base destructor flushes,
// so the next test starts from an empty table and may assert absolute sizes.
class PolygonManagerTest : public testsupport::PolygonTest
{
};

std::string Show(const math::Vec2List& contour)
{
    std::string text;
    for (const Vec2& p : contour)
        text += testsupport::Show(p) + " ";
    return text;
}

TEST(SurfaceListHasher, MixesCountsAndTheFirstTwoXValuesWithWrapAround)
{
    struct Row
    {
        const char* name;
        geom::SurfaceList surfaces;
        uint32_t hash;
    };
    // The first three rows have too few points to give two x values. The two "later points unread"
    // rows share x values 0 and 0.5 and differ in every y, yet must give one hash.
    const Row rows[] = {
        {"empty list", {}, 0},
        {"one empty contour", {math::Vec2List()}, 1},
        {"one point, three contours", {Contour({{-2.5f, 7}}), {}, {}}, 0x7569a7e6u},
        {"two contours", {Contour({{1, 2}, {3, 4}, {5, 6}}), Rectangle(1, 1)}, 0x7146f0d7u},
        {"later points unread", {Contour({{0, 0}, {0.5f, 9}, {7, 7}, {8, 8}})}, 0xb7aca5e5u},
        {"later points unread 2", {Contour({{0, 1}, {0.5f, -3}, {1, 1}, {2, 2}})}, 0xb7aca5e5u},
        // Keys equal under == must hash alike.
        {"negative zero", {Contour({{-0.0f, 0}, {0.5f, 9}, {7, 7}, {8, 8}})}, 0xb7aca5e5u},
    };
    const PolygonManager::SurfaceListHasher hasher;
    for (const Row& row : rows)
        EXPECT_EQ(row.hash, hasher(row.surfaces)) << row.name;
    // Rectangles of one width collide whatever their heights.
    EXPECT_EQ(hasher({Rectangle(2, 1)}), hasher({Rectangle(2, 5)}));
}

// The flags are no part of the key, so the first request decides whether the maps exist: a lazy
// mesh stays without them even when a later request passes 0, and that caller must not count on
// MapsCalculated().
TEST_F(PolygonManagerTest, EqualOutlinesShareOneMeshWhateverTheFlags)
{
    const PolygonMeshPtr first = Request(UnitSquare(), 0);
    const PolygonMeshPtr lazy = Request(UnitSquare(), PolygonMesh::LAZY_MAPS);
    EXPECT_EQ(first.Get(), lazy.Get());
    // The two callers and the cache.
    EXPECT_EQ(3, first->GetRefCount());
    EXPECT_TRUE(first->MapsCalculated());

    const geom::SurfaceList wide = {Rectangle(3, 1)};
    const PolygonMeshPtr lazyFirst = Request(wide, PolygonMesh::LAZY_MAPS);
    EXPECT_EQ(lazyFirst.Get(), Request(wide, 0).Get());
    EXPECT_FALSE(lazyFirst->MapsCalculated());
    EXPECT_EQ(2u, Cache().GetTable().size());

    // A mesh's own outline is found without preparation and lies in place.
    Vec2 offset(9, 9);
    EXPECT_EQ(first.Get(), Request(first->GetSurfaces(), 0, &offset).Get());
    EXPECT_EQ(Vec2(0, 0), offset);
    EXPECT_EQ(first.Get(), physics::MakePolygonMesh(UnitSquare(), PolygonMesh::LAZY_MAPS).Get());
    EXPECT_EQ(first.Get(), physics::MakePolygonMesh(Rectangle(1, 1)).Get());
}

// Each square is moved to its centroid before the lookup, the first by (5, 3) + (0.5, 0.5) = (5.5,
// 3.5), so the cache sees equal points. The match is exact because multiples of 1/16 lose nothing
// in the subtraction. The offset belongs to the request, not to the shared mesh.
TEST_F(PolygonManagerTest, EqualOutlinesAtTwoPlacesShareAMeshAndKeepTheirOwnOffsets)
{
    Vec2 here, there;
    const PolygonMeshPtr a = Request({FineSquare(Vec2(5, 3))}, 0, &here);
    const PolygonMeshPtr b = Request({FineSquare(Vec2(-2, 1))}, 0, &there);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(Vec2(5.5f, 3.5f), here);
    EXPECT_EQ(Vec2(-1.5f, 1.5f), there);
    EXPECT_TRUE(testsupport::Near(Vec2(0, 0), a->GetCenter(), 1e-6f))
        << testsupport::Show(a->GetCenter());
}

// The first contour is the outline and must end with a positive signed area, later ones are holes
// and must end negative. All four windings therefore give 16 and -1, and a mesh area of 15.
TEST_F(PolygonManagerTest, OutlineAndHolesAreWoundByTheirRoles)
{
    const math::Vec2List outer = Rectangle(4, 4);
    const math::Vec2List hole = Reversed(Rectangle(1, 1));
    struct Row
    {
        const char* name;
        math::Vec2List outer, hole;
    };
    const Row rows[] = {
        {"right already", outer, hole},
        {"clockwise outline", Reversed(outer), hole},
        {"counter-clockwise hole", outer, Reversed(hole)},
        {"both wrong", Reversed(outer), Reversed(hole)},
    };
    for (const Row& row : rows)
    {
        geom::SurfaceList surfaces = {row.outer, row.hole};
        Vec2 offset;
        physics::PrepareSurfaces(surfaces, offset);
        ASSERT_EQ(2u, surfaces.size()) << row.name;
        EXPECT_FLOAT_EQ(16, geom::SignedArea(surfaces[0])) << row.name;
        EXPECT_FLOAT_EQ(-1, geom::SignedArea(surfaces[1])) << row.name;
        EXPECT_EQ(Vec2(0, 0), offset) << row.name;
        EXPECT_FLOAT_EQ(15, Request({row.outer, row.hole})->GetArea()) << row.name;
    }
}

// A contour that returns to an earlier point falls into two loops: side by side they must wind
// alike, one inside the other they must wind opposite. Each loop of the eight has area 2; as drawn
// they would cancel to 0, turned alike they add up to 4.
TEST_F(PolygonManagerTest, RepeatedPointsSplitWhereALoopIsWoundAgainstItsRole)
{
    // Two loops outside each other, the right one clockwise as a drawn eight comes out.
    const math::Vec2List left = Contour({{0, 0}, {-1, 1}, {-2, 0}, {-1, -1}});
    const math::Vec2List rightCw = Contour({{0, 0}, {1, 1}, {2, 0}, {1, -1}});
    const math::Vec2List rightCcw = Contour({{0, 0}, {1, -1}, {2, 0}, {1, 1}});
    const math::Vec2List leftCw = Contour({{0, 0}, {-1, -1}, {-2, 0}, {-1, 1}});
    // A square with a loop into its inside, which must wind the other way.
    const math::Vec2List square = Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const math::Vec2List innerCcw = Contour({{0, 0}, {2, 1}, {2, 2}, {1, 2}});
    const math::Vec2List innerCw = Contour({{0, 0}, {1, 2}, {2, 2}, {2, 1}});
    // Both parts start at (0, 0), so the joined contour holds that point at index 0 and again at
    // index 4. A turned loop keeps it in front and reverses the rest, which lets the results be
    // compared point by point.
    auto join = [](const math::Vec2List& a, const math::Vec2List& b)
    {
        math::Vec2List out = a;
        for (const Vec2& p : b)
            out.push_back(p);
        return out;
    };
    struct Row
    {
        const char* name;
        math::Vec2List contour;
        unsigned index;
        bool changed;
        math::Vec2List result;
    };
    // Index 0 stands for the outline and 1 for a hole, so the same drawn eight gets its right loop
    // turned in one role and its left loop in the other.
    const Row rows[] = {
        {"eight as drawn", join(left, rightCw), 0, true, join(left, rightCcw)},
        {"eight both counter-clockwise", join(left, rightCcw), 0, false, join(left, rightCcw)},
        {"eight as a hole", join(left, rightCw), 1, true, join(leftCw, rightCw)},
        {"inner loop wound like the outline", join(square, innerCcw), 0, true,
         join(square, innerCw)},
        {"inner loop wound against it", join(square, innerCw), 0, false, join(square, innerCw)},
        {"no repeated point", square, 0, false, square},
    };
    for (const Row& row : rows)
    {
        math::Vec2List contour = row.contour;
        EXPECT_EQ(row.changed, physics::SplitAtRepeatedVertex(contour, row.index)) << row.name;
        EXPECT_TRUE(SameContour(row.result, contour)) << row.name << ": " << Show(contour);
        geom::SurfaceList surfaces = {row.contour};
        if (row.index == 1)
            surfaces = {Rectangle(10, 10), row.contour};
        physics::FixTouchingContours(surfaces);
        EXPECT_TRUE(SameContour(row.result, surfaces[row.index])) << row.name;
    }
    // Both halves of the eight count with their full area.
    EXPECT_NEAR(4, Request({join(left, rightCw)})->GetArea(), 1e-5f);
}

// The range is half-open and cyclic: from 3 to 1 over four points gives points 3 and 0. Equal ends
// give nothing, not a full turn.
TEST(AppendCyclicRange, WrapsAroundAndStopsBeforeTheEnd)
{
    const math::Vec2List contour = Contour({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    struct Row
    {
        unsigned from, to;
        math::Vec2List expected;
    };
    const Row rows[] = {
        {1, 3, Contour({{1, 0}, {2, 0}})},
        {3, 1, Contour({{3, 0}, {0, 0}})},
        {0, 3, Contour({{0, 0}, {1, 0}, {2, 0}})},
        {2, 2, {}},
    };
    for (const Row& row : rows)
    {
        math::Vec2List out = Contour({{9, 9}});
        physics::AppendCyclicRange(out, contour, row.from, row.to);
        math::Vec2List expected = Contour({{9, 9}});
        for (const Vec2& p : row.expected)
            expected.push_back(p);
        EXPECT_TRUE(SameContour(expected, out)) << row.from << " to " << row.to;
    }
}

// The rest does not move up to close the gap: {outline, flat, triangle, square} becomes {outline,
// square, triangle}. An index to a hole is therefore not valid across preparation.
TEST_F(PolygonManagerTest, AZeroAreaHoleGoesAndTheLastContourTakesItsPlace)
{
    const math::Vec2List flat = Contour({{0, 0}, {0.1f, 0}, {0.2f, 0}});
    const math::Vec2List triangle = Contour({{-2, -2}, {-2, -1.5f}, {-1.5f, -2}});
    const math::Vec2List square = Reversed(Rectangle(0.5f, 0.5f, Vec2(2, 2)));
    geom::SurfaceList surfaces = {Rectangle(8, 8), flat, triangle, square};
    Vec2 offset;
    physics::PrepareSurfaces(surfaces, offset);
    ASSERT_EQ(3u, surfaces.size());
    EXPECT_EQ(4u, surfaces[1].size());
    EXPECT_EQ(3u, surfaces[2].size());
    EXPECT_FLOAT_EQ(-0.25f, geom::SignedArea(surfaces[1]));
    EXPECT_FLOAT_EQ(-0.125f, geom::SignedArea(surfaces[2]));
}

// The offset is written only when the points are moved, so the sentinel (7, 7) survives in centred
// and unprepared lists, and a caller has to set it beforehand. One contour of fewer than three
// points stops the whole list: in the last row the outline stays at (5, 3).
TEST_F(PolygonManagerTest, PreparationCentresOnTheAreaCentroid)
{
    struct Row
    {
        const char* name;
        geom::SurfaceList surfaces;
        Vec2 offset;
        bool prepared;
    };
    const Vec2 untouched(7, 7);
    const Row rows[] = {
        {"moved rectangle", {Rectangle(2, 1, Vec2(5, 3))}, Vec2(5, 3), true},
        {"centred already", {Rectangle(2, 1)}, untouched, true},
        // The points of a mesh as a file gives them back: centred but for their rounding.
        {"centred but for rounding",
         {Contour({{-1.25f, -0.7216878f}, {1.25f, -0.7216878f}, {0, 1.4433757f}})},
         untouched,
         true},
        {"two points", {Contour({{5, 5}, {6, 5}})}, untouched, false},
        {"a short hole",
         {Rectangle(2, 1, Vec2(5, 3)), Contour({{5, 3}, {5.1f, 3}})},
         untouched,
         false},
    };
    for (const Row& row : rows)
    {
        geom::SurfaceList surfaces = row.surfaces;
        Vec2 offset = untouched;
        physics::PrepareSurfaces(surfaces, offset);
        EXPECT_EQ(row.offset, offset) << row.name;
        if (!row.prepared)
        {
            ASSERT_EQ(row.surfaces.size(), surfaces.size()) << row.name;
            for (size_t k = 0; k < surfaces.size(); ++k)
                EXPECT_TRUE(SameContour(row.surfaces[k], surfaces[k])) << row.name;
            continue;
        }
        Vec2 centroid;
        math::real area = 0;
        geom::CalcAreaAndCentroid(surfaces[0], centroid, area);
        EXPECT_TRUE(testsupport::Near(Vec2(0, 0), centroid, 1e-6f)) << row.name;
    }
}

// The cache holds a reference of its own, so a released mesh stays at count 1 until a flush. The
// weak pointer watches without raising that count. The first flush finds the mesh held again and
// keeps it, the second finds it free and destroys it.
TEST_F(PolygonManagerTest, AMeshLivesUntilTheNextFlushAndARequestBeforeItRevivesIt)
{
    PolygonMeshPtr mesh = Request(UnitSquare());
    const PolygonMesh* address = mesh.Get();
    util::WeakPtr<PolygonMesh> watch(mesh.Get());
    const PolygonMeshPtr kept = Request({Rectangle(3, 1)});
    mesh = PolygonMeshPtr();
    ASSERT_TRUE(watch.Get());
    EXPECT_EQ(1, watch.Get()->GetRefCount());

    mesh = Request(UnitSquare());
    EXPECT_EQ(address, mesh.Get());
    Cache().Flush();
    EXPECT_TRUE(watch.Get());
    mesh = PolygonMeshPtr();
    Cache().Flush();
    EXPECT_FALSE(watch.Get());
    EXPECT_EQ(1u, Cache().GetTable().size());
    EXPECT_EQ(kept.Get(), Request({Rectangle(3, 1)}).Get());
}

TEST_F(PolygonManagerTest, FlushingTheLastMeshLeavesTheEmptyTable)
{
    {
        std::vector<PolygonMeshPtr> meshes;
        for (int i = 1; i <= 20; ++i)
            meshes.push_back(Request({Rectangle(float(i), 1)}, PolygonMesh::LAZY_MAPS));
        EXPECT_EQ(20u, Cache().GetTable().size());
    }
    // The inner block has released all 20 meshes, so this flush empties the table, which must then
    // look like one never used: size 0, longest probe -1.
    Cache().Flush();
    EXPECT_EQ(0u, Cache().GetTable().size());
    EXPECT_EQ(-1, Cache().GetTable().GetMaxProbe());
    EXPECT_TRUE(Cache().GetTable().begin() == Cache().GetTable().end());
}

// Preparation leaves the contour of two points alone, so it is the mesh constructor that refuses
// it. An entry made before that failure would be found by the next equal request.
TEST_F(PolygonManagerTest, FailedRequestsCacheNothing)
{
    EXPECT_NE(std::string::npos, testsupport::ThrownText<BadCoderException>([] { Request({}); })
                                     .find("\"inSurfaces.size() >= 1\""));
    EXPECT_EQ("PolygonMesh::PolygonMesh: Too few vertices in surface 0",
              testsupport::ThrownText<BadDataException>(
                  [] {
                      Request({Contour({{0, 0}, {1, 0}})});
                  }));
    EXPECT_EQ(0u, Cache().GetTable().size());
}

// The cache is a process-wide service: its end and rebirth run in a child process.
TEST_F(PolygonManagerTest, AFreshCacheIsEmptyAndAReleasedOneCannotComeBack)
{
    // The child has its own copy of the statics, so the parent's cache is untouched. Clearing
    // s_instance and s_created lets GetInstance build an empty cache; clearing s_instance alone
    // makes it throw. The expected text ends in the mangled type name, with the lengths 7 and 14
    // before its parts. _exit skips static destructors and hands the result over as the exit code.
    EXPECT_EXIT(
        {
            PolygonManager::s_instance = util::SharedPtr<PolygonManager>();
            PolygonManager::s_created = 0;
            const PolygonManager::MeshTable& table = PolygonManager::GetInstance()->GetTable();
            bool ok = table.size() == 0 && table.GetNumBuckets() == 0 && table.GetMaxProbe() == -1;
            PolygonManager::s_instance = util::SharedPtr<PolygonManager>();
            const std::string text =
                testsupport::ThrownText<BadCoderException>([] { PolygonManager::GetInstance(); });
            ok = ok && text == "Phoenix singleton detected: N7physics14PolygonManagerE";
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
