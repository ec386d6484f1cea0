/*
 * Tests a single polygon mesh: which contours its constructor accepts, what it derives from them,
 * and how it answers point queries. Building drops repeated vertices, checks the contours and
 * computes mass attributes, a fitted box and a padded grid; the maps over that grid follow at once
 * or, in lazy mode, with the first query that needs them. The grid comes from simulation settings
 * in force at construction, so tests change those before they build a mesh.
 */
#include "MeshFixture.h"
#include "physics/mesh/LineID.h"
#include "util/HashSet_Closed.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using physics::LineID;
using physics::PolygonMesh;
using testsupport::Contour;
using testsupport::Rectangle;
using testsupport::Reversed;
using testsupport::UnitSquare;

class PolygonMeshTest : public testsupport::MeshTest
{
};

std::string Quoted(const char* expression)
{
    return std::string("Data assertion failed: \"") + expression + "\"";
}

// The outline of the failure cases: its closing edge runs down the left side.
math::Vec2List BigSquare()
{
    return Contour({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
}

// A clockwise hole that pokes out through that closing edge.
math::Vec2List PokingHole()
{
    return Contour({{-0.5f, 0}, {-1.5f, -0.5f}, {-1.5f, 0.5f}});
}

std::vector<Vec2> Points(const math::Vec2List& contour)
{
    return std::vector<Vec2>(contour.begin(), contour.end());
}

// Counter-clockwise, without repeating the first point. At 65535 points neighbours are about
// 9.6e-5 apart, which still gives distinct floats, so dropping repeated vertices leaves the count
// as it is.
math::Vec2List Circle(size_t count)
{
    math::Vec2List points;
    for (size_t i = 0; i < count; ++i)
    {
        const double angle = 2 * M_PI * double(i) / double(count);
        points.push_back(Vec2(float(std::cos(angle)), float(std::sin(angle))));
    }
    return points;
}

// Some rows have more than one fault, and the text shows which check comes first: the clockwise
// outline fails on winding before its hole's crossing is noticed, and the 65535 equal squares,
// whose holes are wound the wrong way, fail on their number. A lone flat outline is stopped by the
// check of the total area, not by the one on winding.
TEST_F(PolygonMeshTest, BadOutlinesAreRefusedInTheOrderOfTheChecks)
{
    const float nan = math::NaN();
    geom::SurfaceList manySurfaces(65535, Rectangle(1, 1));
    const struct
    {
        const char* name;
        geom::SurfaceList surfaces;
        std::string expected;
        bool wholeText;
    } rows[] = {
        {"outline of two distinct vertices",
         {Contour({{0, 0}, {1, 0}, {1, 0}})},
         "PolygonMesh::PolygonMesh: Too few vertices in surface 0",
         true},
        {"hole of two distinct vertices",
         {Rectangle(4, 4), Contour({{0, 0}, {0, 1}, {0, 1}})},
         "PolygonMesh::PolygonMesh: Too few vertices in surface 1",
         true},
        {"hole poking through the closing edge",
         {BigSquare(), PokingHole()},
         "Self-intersecting polygon: surfaces=[0,1], edges=[3,1]",
         true},
        {"clockwise outline with the poking hole",
         {Reversed(BigSquare()), PokingHole()},
         Quoted("a>0"),
         false},
        {"counter-clockwise hole", {Rectangle(4, 4), Rectangle(1, 1)}, Quoted("a<0"), false},
        {"outline on one line",
         {Contour({{0, 0}, {1, 0}, {2, 0}})},
         Quoted("IsFinite(m_area) && m_area>0"),
         false},
        {"NaN vertex",
         {Contour({{0, 0}, {1, 0}, {nan, 1}})},
         Quoted("IsFinite(c) && IsFinite(a)"),
         false},
        {"65535 contours", manySurfaces, "PolygonMesh::PolygonMesh: Too many surfaces: 65535",
         true},
        {"65535 vertices in one contour",
         {Circle(65535)},
         "PolygonMesh::PolygonMesh: Too many vertices in surface 0",
         true},
    };
    const int meshes = PolygonMesh::GetCount();
    for (const auto& row : rows)
    {
        const std::string text =
            testsupport::ThrownText<BadDataException>([&] { Make(row.surfaces); });
        // The quoted assertions are matched only as the start of the text, since what follows them
        // is not fixed here.
        if (row.wholeText)
            EXPECT_EQ(row.expected, text) << row.name;
        else
            EXPECT_EQ(0u, text.find(row.expected)) << row.name << ": " << text;
        EXPECT_EQ(meshes, PolygonMesh::GetCount()) << row.name;
    }
}

// Both kinds of repeat go: equal neighbours, and points at the end equal to the first, so eight
// points become four. Edge indices count the kept points, not those given: edge 1 starts at (2,
// 0), the third input point.
TEST_F(PolygonMeshTest, ContoursAreStoredWithoutRepeatedVertices)
{
    const geom::SurfaceList input{
        Contour({{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}, {0, 0}, {0, 0}}),
        Reversed(Rectangle(0.5f, 0.5f, Vec2(1, 1)))};
    const physics::PolygonMeshPtr mesh = Make(input);
    const geom::SurfaceList& surfaces = mesh->GetSurfaces();
    ASSERT_EQ(2u, surfaces.size());
    EXPECT_EQ(Points(Contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}})), Points(surfaces[0]));
    EXPECT_EQ(Points(input[1]), Points(surfaces[1]));
    ASSERT_EQ(2u, mesh->GetEdges().size());
    ASSERT_EQ(4u, mesh->GetEdges()[0].size());
    // The last edge closes the contour.
    EXPECT_EQ(Vec2(0, 2), mesh->GetEdges()[0][3].start);
    EXPECT_EQ(Vec2(0, 0), mesh->GetEdges()[0][3].end);
    EXPECT_EQ(Vec2(2, 0), mesh->GetEdge(LineID{0, 1}).start);
    EXPECT_FLOAT_EQ(4 - 0.25f, mesh->GetArea());
}

// Crossings are refused between contours, not within one. This path crosses itself at (1, 1): the
// left loop counts +13 and the right one -1, so the area is 12 and passes the check for a positive
// total.
TEST_F(PolygonMeshTest, OneContourCrossingItselfPassesTheCrossingTest)
{
    // A figure eight with more area in its counter-clockwise loop.
    const physics::PolygonMeshPtr mesh =
        Make({Contour({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-4, 3}, {-4, -1}})});
    EXPECT_GT(mesh->GetArea(), 0);
}

// The grid box adds two cells of the bare box on each side, 0.5 + 2 / 128 = 0.515625, and the
// final cell size comes from the padded width, 1.03125 / 128. Inertia per unit mass is (1 + 1) /
// 12 = 1 / 6.
TEST_F(PolygonMeshTest, UnitSquareFrameGridAndMassAttributes)
{
    const int meshes = PolygonMesh::GetCount();
    physics::PolygonMeshPtr mesh = Make(UnitSquare());
    EXPECT_EQ(meshes + 1, PolygonMesh::GetCount());

    EXPECT_EQ(math::Vec2u(128, 128), mesh->GetGridSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), mesh->GetOBB().halfExtents);
    EXPECT_EQ(Vec2(0.515625f, 0.515625f), mesh->GetGridBox().halfExtents);
    EXPECT_FLOAT_EQ(1, mesh->GetArea());
    EXPECT_EQ(Vec2(0, 0), mesh->GetCenter());
    EXPECT_FLOAT_EQ(1.0f / 6, mesh->GetInertiaSansMass());
    EXPECT_EQ(Vec2(0, 0), mesh->GetCircleCenter());
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), mesh->GetCircleRadius());
    EXPECT_FLOAT_EQ(1.03125f / 128 * std::sqrt(2.0f), mesh->GetCellDiagonal());

    // Cell centres sit at integer grid coordinates; the grid covers the padded box.
    EXPECT_TRUE(
        testsupport::Near(Vec2(-0.515625f, -0.515625f),
                          math::TransformPointAffine(mesh->GetFromGrid(), Vec2(-0.5f, -0.5f))));
    EXPECT_TRUE(testsupport::Near(
        Vec2(127.5f, 127.5f),
        math::TransformPointAffine(mesh->GetToGrid(), Vec2(0.515625f, 0.515625f)), 1e-3f));
    EXPECT_TRUE(mesh->MapsCalculated());
    EXPECT_EQ(128u, mesh->GetDistMap().GetWidth());
    EXPECT_EQ(128u, mesh->GetNormalMap().GetHeight());
    EXPECT_EQ(128u, mesh->GetClosestMap().GetWidth());

    mesh.Reset(nullptr);
    EXPECT_EQ(meshes, PolygonMesh::GetCount());
}

// Each side of the setting is raised to a power of two, 100 to 128 and 50 to 64, and is at least
// 2. A 4 x 1 outline doubles the long side and halves the short one; at 3 x 1 nothing changes yet.
// The minimum holds after halving too: (2, 2) becomes (4, 2), not (4, 1).
TEST_F(PolygonMeshTest, GridSizeFollowsTheSettingAndTheAspect)
{
    const struct
    {
        const char* name;
        math::Vec2i setting;
        math::Vec2List outline;
        math::Vec2u expected;
    } rows[] = {
        {"4 x 1 lying", {128, 128}, Rectangle(4, 1), {256, 64}},
        {"4 x 1 standing", {128, 128}, Rectangle(1, 4), {64, 256}},
        {"exactly 3 x 1", {128, 128}, Rectangle(3, 1), {128, 128}},
        {"setting (100, 50)", {100, 50}, Rectangle(1, 1), {128, 64}},
        {"setting (1, 1)", {1, 1}, Rectangle(1, 1), {2, 2}},
        {"setting (0, 0)", {0, 0}, Rectangle(1, 1), {2, 2}},
        {"setting (2, 2) on 4 x 1", {2, 2}, Rectangle(4, 1), {4, 2}},
        {"negative setting", {-5, 64}, Rectangle(1, 1), {2, 64}},
    };
    for (const auto& row : rows)
    {
        m_sim.m_polygonMeshSize = row.setting;
        const physics::PolygonMeshPtr mesh = Make({row.outline});
        EXPECT_EQ(row.expected, mesh->GetGridSize()) << row.name;
        // Small grids build whole maps too.
        EXPECT_EQ(row.expected.x, mesh->GetDistMap().GetWidth()) << row.name;
        EXPECT_GT(mesh->GetDistMap()(0, 0), 0) << row.name;
        // On a 2 x 2 grid the padding puts all four cell centres outside the square, so
        // interpolation cannot find the middle inside.
        if (row.expected.x >= 64 && row.expected.y >= 64)
        {
            EXPECT_TRUE(mesh->IsInside(Vec2(0, 0))) << row.name;
        }
    }

    // A mesh keeps the grid of the setting it was built under.
    m_sim.m_polygonMeshSize = math::Vec2i(64, 64);
    const physics::PolygonMeshPtr mesh = Make(UnitSquare());
    m_sim.m_polygonMeshSize = math::Vec2i(128, 128);
    EXPECT_EQ(math::Vec2u(64, 64), mesh->GetGridSize());
}

TEST_F(PolygonMeshTest, BorderReachesTheWaterFields)
{
    // Water fields reach radius x influence x offset = 0.06 past the surface, more than a cell.
    m_sph.m_geometryFields = true;
    const physics::PolygonMeshPtr wide = Make(UnitSquare());
    EXPECT_FLOAT_EQ(0.5f + 2 * 0.06f, wide->GetGridBox().halfExtents.x);
    m_sph.m_geometryFields = false;
    // A coarse grid pads by one cell: 0.1 x radius is less.
    m_sim.m_polygonMeshSize = math::Vec2i(16, 16);
    const physics::PolygonMeshPtr coarse = Make(UnitSquare());
    EXPECT_FLOAT_EQ(0.5f + 2 / 16.0f, coarse->GetGridBox().halfExtents.y);
    // A tiny polygon pads by 0.1 x radius = 0.005.
    m_sim.m_polygonMeshSize = math::Vec2i(128, 128);
    const physics::PolygonMeshPtr tiny = Make({Rectangle(0.1f, 0.1f)});
    EXPECT_FLOAT_EQ(0.05f + 2 * 0.005f, tiny->GetGridBox().halfExtents.x);
}

// The centre is where four cells meet, each 0.4959716796875 deep, so interpolation does not reach
// the true 0.5. The last point lies on the centre line of row 64, past the last cell centre at x =
// 0.5115966796875, so it must give that cell's value alone.
TEST_F(PolygonMeshTest, UnitSquareQueries)
{
    const physics::PolygonMeshPtr mesh = Make(UnitSquare());
    EXPECT_NEAR(-0.4959716796875, mesh->Distance(Vec2(0, 0)), 1e-6);
    EXPECT_FLOAT_EQ(0.5f, mesh->Distance(Vec2(1, 0)));
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), mesh->Distance(Vec2(1, 1)));
    EXPECT_TRUE(mesh->IsInside(Vec2(0.49f, 0)));
    EXPECT_FALSE(mesh->IsInside(Vec2(0.6f, 0)));
    EXPECT_TRUE(testsupport::Near(Vec2(1, 0), mesh->Normal(Vec2(0.45f, 0)), 1e-4f))
        << testsupport::Show(mesh->Normal(Vec2(0.45f, 0)));
    EXPECT_EQ(Vec2(0, 0), mesh->Normal(Vec2(0, 0)));
    EXPECT_NEAR(-0.05, mesh->FastDistance(Vec2(0.45f, 0.1f)), 1e-4);
    // Inside, however deep, FastDistance samples the map.
    EXPECT_NEAR(-0.4, mesh->FastDistance(Vec2(0.1f, 0.1f)), 0.01);

    // Between the fitted box and the grid box the maps answer Distance and Normal only.
    const Vec2 rim(0.505f, 0);
    EXPECT_NEAR(0.005, mesh->Distance(rim), 1e-4);
    EXPECT_TRUE(testsupport::Near(Vec2(1, 0), mesh->Normal(rim), 1e-4f));
    // This 1 stands for outside and is no length: the true distance here is 0.005.
    EXPECT_EQ(1, mesh->FastDistance(rim));
    EXPECT_FALSE(mesh->IsInside(rim));
    // Past the grid box: the box distance, and no normal.
    EXPECT_EQ(Vec2(0, 0), mesh->Normal(Vec2(0.52f, 0)));
    // The outermost half cell repeats the border cells.
    EXPECT_FLOAT_EQ(mesh->GetDistMap()(127, 64), mesh->Distance(Vec2(0.5155f, 0.0040283203125f)));
}

// The notch is inside the fitted box but outside the polygon, so the box alone cannot settle these
// points. (1.6, 1.6) is 0.6 from both walls, yet FastDistance gives its flat 1; only close to a
// wall does it return a real distance.
TEST_F(PolygonMeshTest, NotchQueries)
{
    const physics::PolygonMeshPtr mesh =
        Make({Contour({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})});
    const Vec2 notch(1.6f, 1.6f);
    EXPECT_EQ(1, mesh->FastDistance(notch));
    EXPECT_NEAR(0.6, mesh->Distance(notch), 0.01);
    EXPECT_FALSE(mesh->IsInside(notch));
    // Near the notch's walls FastDistance samples the map.
    EXPECT_NEAR(0.01, mesh->FastDistance(Vec2(1.01f, 1.5f)), 2e-3);
}

// NaN fails every ordered comparison, so a range check written the other way round would let it
// through to a cell index. Distance passes the NaN on; the other queries answer as for a point
// outside.
TEST_F(PolygonMeshTest, NaNPoints)
{
    const physics::PolygonMeshPtr mesh = Make(UnitSquare());
    const float nan = math::NaN();
    for (const Vec2& p : {Vec2(nan, 0), Vec2(0, nan), Vec2(nan, nan)})
    {
        EXPECT_TRUE(std::isnan(mesh->Distance(p))) << testsupport::Show(p);
        EXPECT_EQ(1, mesh->FastDistance(p)) << testsupport::Show(p);
        EXPECT_FALSE(mesh->IsInside(p)) << testsupport::Show(p);
        EXPECT_EQ(Vec2(0, 0), mesh->Normal(p)) << testsupport::Show(p);
    }
}

// Reading a map through its getter does not build it, so its width is 0 until a query needs it or
// CalculateMaps() is called. Points beyond the grid box are answered without the maps; the centre
// forces the build.
TEST_F(PolygonMeshTest, LazyMapsWaitForTheFirstQuery)
{
    const physics::PolygonMeshPtr lazy = Make(UnitSquare(), PolygonMesh::LAZY_MAPS);
    EXPECT_FALSE(lazy->MapsCalculated());
    EXPECT_EQ(0u, lazy->GetDistMap().GetWidth());
    EXPECT_TRUE(lazy->GetBlockLines().empty());
    // The box answers leave the maps alone.
    EXPECT_FLOAT_EQ(0.5f, lazy->Distance(Vec2(1, 0)));
    EXPECT_EQ(1, lazy->FastDistance(Vec2(0.6f, 0)));
    EXPECT_FALSE(lazy->IsInside(Vec2(0.6f, 0)));
    EXPECT_EQ(Vec2(0, 0), lazy->Normal(Vec2(1, 0)));
    EXPECT_FALSE(lazy->MapsCalculated());

    EXPECT_TRUE(lazy->IsInside(Vec2(0, 0)));
    ASSERT_TRUE(lazy->MapsCalculated());
    // The same address after a second call shows that the finished map is kept and not allocated
    // anew.
    const float* built = lazy->GetDistMap().GetData().begin();
    lazy->CalculateMaps();
    EXPECT_EQ(built, lazy->GetDistMap().GetData().begin());

    const physics::PolygonMeshPtr eager = Make(UnitSquare());
    for (size_t i = 0; i < eager->GetDistMap().GetData().size(); ++i)
        ASSERT_EQ(eager->GetDistMap().GetData()[i], lazy->GetDistMap().GetData()[i]) << i;
}

// The hash is line x 0xD8163841 xor surface x 0x8DA6B343, each product wrapped to 32 bits. For {5,
// 9} that is 0x98C7FA49 xor 0xC441804F = 0x5C867A06. A surface of 0xffff marks an id as bad; the
// same value in line does not.
TEST(LineIDTest, HashEqualityAndTheClosedHashSet)
{
    const struct
    {
        LineID id;
        uint32_t hash;
    } rows[] = {
        {LineID{0, 0}, 0},
        {LineID{1, 0}, 0x8DA6B343u},
        {LineID{0, 1}, 0xD8163841u},
        {LineID{5, 9}, 0x5C867A06u},
        {LineID{0xffff, 0xffff}, (0xffffu * 0xD8163841u) ^ (0xffffu * 0x8DA6B343u)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.hash, physics::LineIDHasher()(row.id))
            << row.id.surface << "," << row.id.line;

    EXPECT_TRUE(LineID().IsBad());
    EXPECT_TRUE((LineID{0xffff, 3}).IsBad());
    EXPECT_FALSE((LineID{3, 0xffff}).IsBad());
    EXPECT_NE((LineID{1, 2}), (LineID{2, 1}));

    // The second round inserts the same 40 x 40 keys and must add none. Erasing from a closed
    // table must not cut off keys stored further along a probe path, so another key is looked up
    // afterwards.
    util::HashSet_Closed<LineID, physics::LineIDHasher> set;
    for (int round = 0; round < 2; ++round)
        for (uint16_t s = 0; s < 40; ++s)
            for (uint16_t line = 0; line < 40; ++line)
                set.insert(LineID{s, line});
    EXPECT_EQ(1600u, set.size());
    EXPECT_TRUE(set.find(LineID{39, 0}) != set.end());
    EXPECT_TRUE(set.find(LineID{0, 40}) == set.end());
    set.erase(set.find(LineID{7, 8}));
    EXPECT_TRUE(set.find(LineID{7, 8}) == set.end());
    EXPECT_TRUE(set.find(LineID{8, 7}) != set.end());
}

} // namespace
