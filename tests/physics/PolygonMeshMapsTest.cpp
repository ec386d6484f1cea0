/*
 * Checks the sampled maps of a polygon mesh: signed distances, normals, closest edges and the edge
 * lists per block, along with the line raster that marks cells near an edge. Meshes are built from
 * known contours and the distances in their grid cells compared with a slow computation over all
 * edges, which is itself held against reference points read from a data file. The raster is
 * compared in the same way with a plain walk that does no clipping.
 */
#include "MeshFixture.h"
#include "support/TestData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

// Distances are checked against brute force over the edges in double precision, and that
// against Shapely through data/make_mesh_fixture.py.
namespace
{

using math::Vec2;
using physics::LineID;
using physics::PolygonMesh;
using testsupport::Contour;
using testsupport::Rectangle;
using testsupport::Reversed;
using testsupport::UnitSquare;

class PolygonMeshMapsTest : public testsupport::MeshTest
{
protected:
    // Either wording counts. The first is the start of the second, so one message might be counted
    // under both; only whether the sum is above zero means anything.
    bool SanityWarned() const
    {
        return CountLogged("Bad distance map generated") +
                   CountLogged(
                       "Bad distance map generated, a polygon is probably looking strange") >
               0;
    }
};

// Projects the point on the edge's line and clamps the parameter to the segment: (2, 1) against
// (0, 0)-(1, 0) gives t = 2, cut to 1, and so the distance to the end, sqrt(2). The casts come
// before the subtractions so that these are not rounded to float. The two ends must differ, as t
// divides by the squared length.
double SegmentDistance(double px, double py, const Vec2& a, const Vec2& b)
{
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    double t = ((px - a.x) * ex + (py - a.y) * ey) / (ex * ex + ey * ey);
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(px - (a.x + t * ex), py - (a.y + t * ey));
}

// Negative inside: even-odd over every contour.
double BruteSignedDistance(const geom::SurfaceList& surfaces, const Vec2& p)
{
    double best = INFINITY;
    bool inside = false;
    for (const math::Vec2List& contour : surfaces)
        for (size_t i = 0; i < contour.size(); ++i)
        {
            const Vec2& a = contour[i];
            const Vec2& b = contour[(i + 1) % contour.size()];
            best = std::min(best, SegmentDistance(p.x, p.y, a, b));
            // Counts the edges crossed by a ray towards +x. Using the same strict comparison for
            // both ends counts a vertex on the ray once where the contour passes through it, and
            // drops level edges, whose height of 0 would be the divisor.
            if ((a.y > p.y) != (b.y > p.y) &&
                p.x < a.x + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y))
                inside = !inside;
        }
    return inside ? -best : best;
}

struct MapErrors
{
    size_t cells = 0;
    // Cells off by more than the exactness tolerance.
    size_t inexact = 0;
    // The largest error in cell diagonals.
    double worst = 0;
};

// Compares every cell with brute force at its centre. The sign must be right wherever the
// boundary is farther than the tolerance, and no cell may be off by a tenth of a cell diagonal.
MapErrors CompareWithBruteForce(const PolygonMesh& mesh, const geom::SurfaceList& surfaces,
                                double tolerance, const std::string& name)
{
    MapErrors errors;
    int failures = 0;
    for (unsigned y = 0; y < mesh.GetGridSize().y; ++y)
        for (unsigned x = 0; x < mesh.GetGridSize().x; ++x)
        {
            const Vec2 q = math::TransformPointAffine(mesh.GetFromGrid(), Vec2(float(x), float(y)));
            const double expected = BruteSignedDistance(surfaces, q);
            const float held = mesh.GetDistMap()(x, y);
            // Sizes are compared without their signs, which are judged apart: within the tolerance
            // of the boundary either sign is accepted.
            const double error = std::fabs(std::fabs(held) - std::fabs(expected));
            const double inDiagonals = error / mesh.GetCellDiagonal();
            ++errors.cells;
            errors.inexact += error > tolerance;
            errors.worst = std::max(errors.worst, inDiagonals);
            const bool signWrong = std::fabs(expected) > tolerance && (held < 0) != (expected < 0);
            if ((inDiagonals > 0.1 || signWrong) && failures++ < 5)
                ADD_FAILURE() << name << ": cell (" << x << ", " << y << ") holds " << held
                              << ", brute force " << expected;
        }
    return errors;
}

// A box of half extent 0.515625 over 128 cells gives cells of 0.008056640625. Cell (63, 64) lies
// half a cell off the centre in x and y, so its nearest side is 0.5 - 0.0040283203125 =
// 0.4959716796875 away. Cell (0, 0) lies beyond a corner, so its distance is to the vertex.
TEST_F(PolygonMeshMapsTest, UnitSquareMapIsTheExactDistance)
{
    const physics::PolygonMeshPtr mesh = Make(UnitSquare());
    const Vec2 corner = math::TransformPointAffine(mesh->GetFromGrid(), Vec2(0, 0));
    EXPECT_FLOAT_EQ((corner - Vec2(-0.5f, -0.5f)).Length(), mesh->GetDistMap()(0, 0));
    EXPECT_EQ(0u, CompareWithBruteForce(*mesh, UnitSquare(), 1e-6, "unit square").inexact);
    EXPECT_FLOAT_EQ(-0.4959716796875f, mesh->GetDistMap()(63, 64));
    EXPECT_FALSE(SanityWarned());
}

// The ring's wall runs from 0.5 to 1, so a point at 0.75 is 0.25 from both contours, and the
// middle of the hole is 0.5 from the nearest wall, with a positive sign.
TEST_F(PolygonMeshMapsTest, HolesAreOutside)
{
    const geom::SurfaceList ring{Rectangle(2, 2), Reversed(Rectangle(1, 1))};
    const physics::PolygonMeshPtr mesh = Make(ring);
    EXPECT_EQ(0u, CompareWithBruteForce(*mesh, ring, 1e-6, "square ring").inexact);
    EXPECT_GT(mesh->Distance(Vec2(0, 0)), 0.45f);
    EXPECT_FALSE(mesh->IsInside(Vec2(0.1f, 0)));
    EXPECT_TRUE(mesh->IsInside(Vec2(0.75f, 0)));
    EXPECT_NEAR(-0.25, mesh->Distance(Vec2(0, 0.75f)), 0.01);
    EXPECT_FALSE(SanityWarned());
}

struct OraclePoint
{
    Vec2 p;
    double distance;
};

struct OraclePolygon
{
    int id = -1;
    geom::SurfaceList surfaces;
    std::vector<OraclePoint> points;
};

// A polygon record must come first, as the others attach to the last polygon read, and the outline
// must precede its holes, as the reading order becomes the contour order. A missing file, an
// unreadable number or a lost tail ends the loop with a last word other than "end", which the
// check after it reports.
std::vector<OraclePolygon> ReadOracle(const std::string& path)
{
    std::ifstream in(path);
    std::vector<OraclePolygon> polygons;
    std::string word;
    while (in >> word && word != "end")
    {
        if (word[0] == '#')
            std::getline(in, word);
        else if (word == "polygon")
        {
            polygons.emplace_back();
            in >> polygons.back().id;
        }
        else if (word == "outline" || word == "hole")
        {
            size_t count = 0;
            in >> count;
            math::Vec2List contour;
            for (size_t i = 0; i < count; ++i)
            {
                Vec2 p;
                in >> p.x >> p.y;
                contour.push_back(p);
            }
            polygons.back().surfaces.push_back(contour);
        }
        else if (word == "point")
        {
            OraclePoint point;
            in >> point.p.x >> point.p.y >> point.distance;
            polygons.back().points.push_back(point);
        }
        else
            ADD_FAILURE() << "unknown fixture line: " << word;
    }
    EXPECT_EQ("end", word) << "fixture cut short: " << path;
    return polygons;
}

TEST_F(PolygonMeshMapsTest, RandomPolygonsWithHolesAgreeWithShapely)
{
    const std::vector<OraclePolygon> polygons =
        ReadOracle(testsupport::DataPath("mesh_oracle.txt"));
    ASSERT_EQ(24u, polygons.size());
    // Summed over all polygons because the limit below is one cell in ten thousand: were each of
    // the 24 grids 128 x 128, 393216 cells in all, 39 could be inexact.
    MapErrors errors;
    int outsideGrid = 0;
    for (const OraclePolygon& polygon : polygons)
    {
        const std::string name = "polygon " + std::to_string(polygon.id);
        const physics::PolygonMeshPtr mesh = Make(polygon.surfaces);
        const MapErrors own = CompareWithBruteForce(*mesh, polygon.surfaces, 1e-5, name);
        errors.cells += own.cells;
        errors.inexact += own.inexact;
        errors.worst = std::max(errors.worst, own.worst);
        for (const OraclePoint& point : polygon.points)
        {
            // The brute force is held against the reference first, so a failure here points at it
            // or at the data, not at the mesh.
            EXPECT_NEAR(point.distance, BruteSignedDistance(polygon.surfaces, point.p), 1e-5)
                << name;
            const float distance = mesh->Distance(point.p);
            // Cell i covers i - 0.5 to i + 0.5 in grid coordinates, so the grid ends at -0.5 and
            // at size - 0.5.
            const Vec2 g = math::TransformPointAffine(mesh->GetToGrid(), point.p);
            const bool inGrid = g.x >= -0.5f && g.y >= -0.5f &&
                                g.x <= mesh->GetGridSize().x - 0.5f &&
                                g.y <= mesh->GetGridSize().y - 0.5f;
            // Between cell centres the map interpolates a field whose slope is at most 1;
            // beyond the grid the fitted box gives a lower bound.
            if (inGrid)
                EXPECT_NEAR(point.distance, distance, mesh->GetCellDiagonal())
                    << name << " at " << testsupport::Show(point.p);
            else
                EXPECT_TRUE(distance > 0 && distance <= point.distance + 1e-5)
                    << name << " at " << testsupport::Show(point.p) << ": " << distance;
            outsideGrid += !inGrid;
        }
    }
    // Without a point beyond the grid the lower bound would go untested.
    EXPECT_GT(outsideGrid, 0);
    EXPECT_FALSE(SanityWarned());
    // Propagation can leave a cell with a neighbour of its closest edge, near a vertex where
    // the edges' regions narrow; that stays rare and small.
    EXPECT_LE(errors.inexact * 10000, errors.cells) << errors.inexact << " of " << errors.cells;
    RecordProperty("inexactCells", std::to_string(errors.inexact));
    RecordProperty("worstCellErrorInDiagonals", std::to_string(errors.worst));
}

// A unit square with its top right corner cut at 45 degrees: beyond the cut the distance
// rises uniformly along (1, 1), up to the grid's corner.
TEST_F(PolygonMeshMapsTest, NormalsFollowTheGradientUpToTheBorders)
{
    const geom::SurfaceList cut{Contour({{0, 0}, {1, 0}, {1, 0.5f}, {0.5f, 1}, {0, 1}})};
    const Vec2 diagonal(std::sqrt(0.5f), std::sqrt(0.5f));
    // At 128 x 32 the cells are four times as tall as wide, so a gradient taken per cell without
    // scaling each axis would lean away from the diagonal. The cells probed include the last row
    // and column, which have no neighbour beyond them.
    for (const math::Vec2i setting : {math::Vec2i(128, 128), math::Vec2i(128, 32)})
    {
        m_sim.m_polygonMeshSize = setting;
        const physics::PolygonMeshPtr mesh = Make(cut);
        const unsigned w = mesh->GetGridSize().x, h = mesh->GetGridSize().y;
        const std::string name = std::to_string(w) + " x " + std::to_string(h);
        for (const math::Vec2u cell : {math::Vec2u(w - 1, h - 1), math::Vec2u(w - 1, h - 2),
                                       math::Vec2u(w - 3, h - 1), math::Vec2u(w - 3, h - 2)})
            EXPECT_TRUE(testsupport::Near(diagonal, mesh->GetNormalMap()(cell.x, cell.y), 1e-3f))
                << name << ", cell " << cell.x << ", " << cell.y << ": "
                << testsupport::Show(mesh->GetNormalMap()(cell.x, cell.y));
        EXPECT_TRUE(testsupport::Near(diagonal, mesh->Normal(Vec2(0.8f, 0.8f)), 1e-3f)) << name;
        EXPECT_TRUE(testsupport::Near(Vec2(-1, 0), mesh->GetNormalMap()(0, h / 2), 1e-4f)) << name;
    }
}

// The blocks come in rising order of x, then y, so none can appear twice. An edge may be in
// several blocks, but once in each, and together the blocks name all six edges of the L.
TEST_F(PolygonMeshMapsTest, EveryEdgeIsListedOncePerBlockItTouches)
{
    const physics::PolygonMeshPtr mesh =
        Make({Contour({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})});
    std::set<std::pair<int, int>> listed;
    unsigned lastX = 0, lastY = 0;
    bool first = true;
    for (const auto& block : mesh->GetBlockLines())
    {
        EXPECT_TRUE(first || block.first.x > lastX ||
                    (block.first.x == lastX && block.first.y > lastY));
        first = false;
        lastX = block.first.x;
        lastY = block.first.y;
        EXPECT_LT(block.first.x, 16u);
        EXPECT_LT(block.first.y, 16u);
        std::set<std::pair<int, int>> inBlock;
        for (const LineID& id : block.second)
        {
            EXPECT_TRUE(inBlock.insert({id.surface, id.line}).second)
                << "edge " << id.line << " twice in block " << block.first.x << ", "
                << block.first.y;
            listed.insert({id.surface, id.line});
        }
    }
    EXPECT_EQ(6u, listed.size());
    // Cells on the boundary hold one of the edges listed for their block.
    const LineID closest = mesh->GetClosestMap()(0, 64);
    EXPECT_FALSE(closest.IsBad());
}

// The Bresenham walk as written out in full, every cell of the band, inside the grid or not.
std::vector<std::pair<long, long>> FullBand(int x0, int y0, int x1, int y1)
{
    // Walks along the longer axis, x on a tie, so that the other coordinate moves by at most one
    // cell a step.
    const bool steep = std::abs(x1 - x0) < std::abs(y1 - y0);
    long major0 = steep ? y0 : x0, minor0 = steep ? x0 : y0;
    long major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
    if (major0 > major1)
    {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    long err = 0, minor = minor0;
    const long step = minor0 < minor1 ? 1 : -1;
    std::vector<std::pair<long, long>> cells;
    // Starts one step before the first end with the minor coordinate unchanged, though the error
    // already grows on that step. From (0, 0) to (2, 1) the minor values for major -1 to 3 are 0,
    // 0, 1, 1, 2.
    for (long major = major0 - 1; major <= major1 + 1; ++major)
    {
        for (long d = -1; d <= 1; ++d)
            cells.push_back(steep ? std::make_pair(minor + d, major)
                                  : std::make_pair(major, minor - d));
        err += std::labs(minor1 - minor0);
        if (major1 - major0 < 2 * err)
        {
            minor += step;
            err -= major1 - major0;
        }
    }
    return cells;
}

TEST(RasterThickLineTest, BandOfThreeCellsReachingPastTheEnds)
{
    util::VectorPOD<math::Vec2u> cells;
    physics::RasterThickLine(cells, 0, 0, 2, 1, math::Vec2u(100, 100));
    // Row -1 wraps to the largest unsigned value. It is expected here while column -1 is not:
    // steps that miss the grid are skipped, but single cells of a kept step may lie outside it,
    // and the caller has to filter them.
    const unsigned below = ~0u;
    const std::vector<math::Vec2u> expected{{0, 1}, {0, 0}, {0, below}, {1, 2}, {1, 1}, {1, 0},
                                            {2, 2}, {2, 1}, {2, 0},     {3, 3}, {3, 2}, {3, 1}};
    ASSERT_EQ(expected.size(), cells.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected[i] == cells[i]) << "cell " << i;
}

// Rows and columns that miss the grid are skipped, and the walk resumes where it would stand.
TEST(RasterThickLineTest, LinesLeavingTheGridKeepTheirCellsInIt)
{
    const math::Vec2u grid(64, 32);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-3000, 3000);
    for (int line = 0; line < 300; ++line)
    {
        // Every third line starts within 39 cells of the origin on each axis, in or near the grid;
        // the others start up to 2999 away. The remainder keeps the sign of its left operand, so
        // negative starts occur too.
        const int x0 = coordinate(random) % (line % 3 ? 3000 : 40);
        const int y0 = coordinate(random) % (line % 3 ? 3000 : 40);
        const int x1 = coordinate(random), y1 = coordinate(random);
        std::vector<std::pair<long, long>> expected;
        for (const auto& cell : FullBand(x0, y0, x1, y1))
            if (cell.first >= 0 && cell.second >= 0 && cell.first < 64 && cell.second < 32)
                expected.push_back(cell);
        util::VectorPOD<math::Vec2u> cells;
        physics::RasterThickLine(cells, x0, y0, x1, y1, grid);
        std::vector<std::pair<long, long>> inGrid;
        for (const math::Vec2u& cell : cells)
            if (cell.x < 64 && cell.y < 32)
                inGrid.push_back({long(cell.x), long(cell.y)});
        EXPECT_EQ(expected, inGrid) << x0 << "," << y0 << " to " << x1 << "," << y1;
        // Three cells for each of at most 64 columns and one more on either side. Emitting the
        // steps outside the grid as well could give thousands.
        EXPECT_LE(cells.size(), 3u * 66);
    }
}

// A hole that runs far out of the outline and of the grid: its raster is cut at the grid.
TEST_F(PolygonMeshMapsTest, ContourLeavingTheGridIsRasterisedInsideIt)
{
    // The hole is clockwise with area 0.5 x 2e-8 x 1e6 = 0.01, so the mesh area stays positive at
    // about 0.99. At a unit square's cell of about 0.008 the spike is some 124 million columns
    // long, which an unclipped raster would have to walk.
    const geom::SurfaceList spike{Rectangle(1, 1),
                                  Contour({{0.3f, -1e-8f}, {0.3f, 1e-8f}, {1e6f, 0}})};
    const physics::PolygonMeshPtr mesh = Make(spike);
    EXPECT_TRUE(mesh->IsInside(Vec2(-0.3f, 0.2f)));
    EXPECT_NEAR(-0.2, mesh->Distance(Vec2(-0.3f, 0.2f)), 1e-3);
    // Both the spike and the right side are 0.1 away from this point.
    EXPECT_NEAR(-0.1, mesh->Distance(Vec2(0.4f, 0.1f)), 1e-2);
}

} // namespace
