// The grid maps of a polygon mesh. The closest edge of every cell comes from propagation, not
// from testing every edge against every cell: the edges are rasterised into the cells they
// pass, worms crawl from one seed per contour handing their edges to neighbours, and
// directional sweeps spread the edges over the rest of the grid until nothing improves. The
// sign comes from counting crossings along each row, the normals from the distance gradient.
#include "geom/Intersection.h"
#include "logging/Log.h"
#include "physics/mesh/BuildCell.h"
#include "physics/mesh/PolygonMesh.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace physics
{

using math::Vec2;
using math::Vec2u;

namespace
{

// In table order; the worms visit the neighbours in it.
constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// Far enough outside any grid, and small enough that the raster's products fit in 64 bits.
constexpr float kFarCell = 16777216.0f;

// The nearest integer grid position; NaN and far points are pulled in so the conversion holds.
int RasterCoordinate(float g)
{
    const float f = std::floor(g + 0.5f);
    if (!(f > -kFarCell))
        return f < 0 ? -int(kFarCell) : 0;
    return int(std::min(f, kFarCell));
}

// Rounds up; the divisor is positive.
int64_t CeilDivide(int64_t numerator, int64_t divisor)
{
    return numerator / divisor + (numerator % divisor > 0 ? 1 : 0);
}

} // namespace

void RasterThickLine(util::VectorPOD<Vec2u>& out, int x0, int y0, int x1, int y1,
                     const Vec2u& gridSize)
{
    const bool steep = std::abs(x1 - x0) < std::abs(y1 - y0);
    int64_t major0 = steep ? y0 : x0, minor0 = steep ? x0 : y0;
    int64_t major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
    if (major0 > major1)
    {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const int64_t majorSpan = major1 - major0;
    const int64_t minorSpan = std::abs(minor1 - minor0);
    const int64_t step = minor0 < minor1 ? 1 : -1;
    const int64_t first = major0 - 1;
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min<int64_t>(major1 + 1, int64_t(steep ? gridSize.y : gridSize.x) - 1);
    if (begin > end)
        return;
    // Rows before the grid produce no cell of it: start where the walk would stand there. The
    // error term stays in (-majorSpan, majorSpan] / 2, which fixes the steps taken so far.
    const int64_t skipped = begin - first;
    const int64_t steps =
        majorSpan > 0 ? CeilDivide(2 * skipped * minorSpan - majorSpan, 2 * majorSpan) : 0;
    int64_t minor = minor0 + step * steps;
    int64_t err = skipped * minorSpan - steps * majorSpan;
    for (int64_t major = begin; major <= end; ++major)
    {
        if (steep)
            for (int64_t d = -1; d <= 1; ++d)
                out.push_back(Vec2u(unsigned(minor + d), unsigned(major)));
        else
            for (int64_t d = 1; d >= -1; --d)
                out.push_back(Vec2u(unsigned(major), unsigned(minor + d)));
        err += minorSpan;
        if (majorSpan < 2 * err)
        {
            minor += step;
            err -= majorSpan;
        }
    }
}

void PolygonMesh::CalculateMaps() const
{
    if (m_mapsCalculated)
        return;
    const util::ProfileScope profile("PolygonMesh::CalculateMaps");
    PROFILE2_SECTION("PolygonMesh::CalculateMaps");
    try
    {
        CalcCFM();
        CalcDistMap();
        CalcDMSign();
        SanityCheck();
        CalcNormalMap();
    }
    catch (...)
    {
        // Without maps again, so that the next call starts over.
        m_blockLines.clear();
        m_closestMap = util::Array2DPOD<LineID>();
        m_distMap = util::Array2DPOD<float>();
        m_normalMap = util::Array2DPOD<Vec2>();
        throw;
    }
    m_mapsCalculated = true;
}

Vec2 PolygonMesh::CellCenter(unsigned x, unsigned y) const
{
    return math::TransformPointAffine(m_fromGrid, Vec2(float(x), float(y)));
}

void PolygonMesh::CalcCFM() const
{
    const util::ProfileScope profile("PolyMesh::CalcCFM");
    const unsigned w = m_gridSize.x, h = m_gridSize.y;
    BuildGrid grid(w, h);
    for (BuildCell& cell : grid.GetData())
        cell = BuildCell();
    util::VectorPOD<Vec2u> seeds;
    RasterEdges(grid, seeds);
    {
        const util::ProfileScope worms("Worms");
        for (const Vec2u& seed : seeds)
        {
            Worm(grid, seed.x, seed.y, 0);
            Worm(grid, seed.x, seed.y, 0);
        }
    }
    SweepMap(grid);
    m_closestMap = util::Array2DPOD<LineID>(w, h);
    for (size_t i = 0; i < grid.GetData().size(); ++i)
        m_closestMap.GetData()[i] = grid.GetData()[i].closest;
}

// Offers every edge to the cells of its raster, lists it in the blocks it touches and keeps
// the cell nearest to its contour as that contour's seed.
void PolygonMesh::RasterEdges(BuildGrid& grid, util::VectorPOD<Vec2u>& seeds) const
{
    const util::ProfileScope profile("Bresenham");
    util::VectorPOD<Vec2u> cells;
    for (size_t s = 0; s < m_edges.size(); ++s)
    {
        Vec2u seed(0, 0);
        float best = math::REAL_INFINITY;
        for (size_t e = 0; e < m_edges[s].size(); ++e)
        {
            const LineID id{uint16_t(s), uint16_t(e)};
            const Vec2 g0 = math::TransformPointAffine(m_toGrid, m_edges[s][e].start);
            const Vec2 g1 = math::TransformPointAffine(m_toGrid, m_edges[s][e].end);
            cells.clear();
            RasterThickLine(cells, RasterCoordinate(g0.x), RasterCoordinate(g0.y),
                            RasterCoordinate(g1.x), RasterCoordinate(g1.y), m_gridSize);
            for (const Vec2u& cell : cells)
            {
                if (cell.x >= m_gridSize.x || cell.y >= m_gridSize.y)
                    continue;
                LineIDList& block = m_blockLines[Vec2u(cell.x >> 3, cell.y >> 3)];
                // An edge's cells come one after another, so a list holds it only at its end.
                if (block.empty() || block.back() != id)
                    block.push_back(id);
                BuildCell& buildCell = grid(cell.x, cell.y);
                buildCell.TryLine(CellCenter(cell.x, cell.y), id, *this);
                if (buildCell.sqDist < best)
                {
                    seed = cell;
                    best = buildCell.sqDist;
                }
            }
        }
        seeds.push_back(seed);
    }
}

// Walks downhill along the boundary, handing the current cell's edge to its neighbours.
size_t PolygonMesh::Worm(BuildGrid& grid, unsigned x, unsigned y, uint32_t stamp) const
{
    size_t count = 1;
    if (grid(x, y).closest.IsBad())
        return count;
    const int w = int(m_gridSize.x), h = int(m_gridSize.y);
    for (;;)
    {
        BuildCell& current = grid(x, y);
        current.stamp = stamp;
        const LineID line = current.closest;
        bool took = false;
        int pick = -1;
        float pickDist = math::REAL_INFINITY;
        for (int n = 0; n < 8; ++n)
        {
            const int nx = int(x) + kNeighbours[n][0], ny = int(y) + kNeighbours[n][1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            BuildCell& neighbour = grid(nx, ny);
            took |= neighbour.TryLine(CellCenter(nx, ny), line, *this);
            if (neighbour.stamp != stamp && neighbour.sqDist < pickDist)
            {
                pick = n;
                pickDist = neighbour.sqDist;
            }
        }
        if (pick < 0 || !took)
            return count;
        ++count;
        x = unsigned(int(x) + kNeighbours[pick][0]);
        y = unsigned(int(y) + kNeighbours[pick][1]);
        if (grid(x, y).closest.IsBad())
            return count;
    }
}

// Each pass reads cells it has already changed, so an edge can cross the grid in one pass.
// The cycles end because every adoption strictly lowers a cell's distance.
void PolygonMesh::SweepMap(BuildGrid& grid) const
{
    const util::ProfileScope profile("SweepMap");
    const int w = int(m_gridSize.x), h = int(m_gridSize.y);
    const auto tryFrom = [&](BuildCell& cell, const Vec2& q, int nx, int ny) {
        return nx >= 0 && ny >= 0 && nx < w && ny < h &&
               cell.TryLine(q, grid(nx, ny).closest, *this);
    };
    // Both neighbours are offered, in this order.
    const auto offer = [&](int x, int y, int dx1, int dy1, int dx2, int dy2)
    {
        BuildCell& cell = grid(x, y);
        const Vec2 q = CellCenter(x, y);
        const bool first = tryFrom(cell, q, x + dx1, y + dy1);
        const bool second = tryFrom(cell, q, x + dx2, y + dy2);
        return first || second;
    };
    for (;;)
    {
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                changed |= offer(x, y, 0, -1, -1, 0);
        for (int y = h - 1; y >= 0; --y)
            for (int x = w - 1; x >= 0; --x)
                changed |= offer(x, y, 0, 1, 1, 0);
        if (!changed)
            return;
        changed = false;
        for (int x = 0; x < w; ++x)
            for (int y = h - 1; y >= 0; --y)
                changed |= offer(x, y, -1, 0, 0, 1);
        for (int x = w - 1; x >= 0; --x)
            for (int y = 0; y < h; ++y)
                changed |= offer(x, y, 1, 0, 0, -1);
        if (!changed)
            return;
    }
}

void PolygonMesh::CalcDistMap() const
{
    const util::ProfileScope profile("PolyMesh::CalcDistMap");
    m_distMap = util::Array2DPOD<float>(m_gridSize.x, m_gridSize.y);
    for (unsigned y = 0; y < m_gridSize.y; ++y)
        for (unsigned x = 0; x < m_gridSize.x; ++x)
        {
            const LineID id = m_closestMap(x, y);
            if (id.IsBad())
            {
                m_distMap(x, y) = math::REAL_INFINITY;
                continue;
            }
            const Vec2 q = CellCenter(x, y);
            const Segment& edge = GetEdge(id);
            m_distMap(x, y) = (q - geom::ClosestPointOnSegment(q, edge.start, edge.end)).Length();
        }
}

// Column 0 lies in the border outside the polygon, so the parity of the crossings left of a
// cell tells its side.
void PolygonMesh::CalcDMSign() const
{
    const util::ProfileScope profile("PolyMesh::CalcDMSign");
    util::HashSet_Closed<LineID, LineIDHasher> crossed;
    for (unsigned y = 0; y < m_gridSize.y; ++y)
    {
        float sign = 1;
        crossed.clear();
        m_distMap(0, y) = std::fabs(m_distMap(0, y));
        for (unsigned x = 1; x < m_gridSize.x; ++x)
        {
            const Vec2 a = CellCenter(x - 1, y);
            const Vec2 b = CellCenter(x, y);
            FlipOnCrossings(a, b, x - 1, y, sign, crossed);
            FlipOnCrossings(a, b, x, y, sign, crossed);
            m_distMap(x, y) = std::fabs(m_distMap(x, y)) * sign;
        }
    }
}

// Each edge flips a row's sign at most once.
void PolygonMesh::FlipOnCrossings(const Vec2& a, const Vec2& b, unsigned x, unsigned y, float& sign,
                                  util::HashSet_Closed<LineID, LineIDHasher>& crossed) const
{
    const BlockMap::const_iterator block = m_blockLines.find(Vec2u(x >> 3, y >> 3));
    if (block == m_blockLines.end())
        return;
    for (const LineID& id : block->second)
    {
        if (crossed.find(id) != crossed.end())
            continue;
        const Segment& edge = GetEdge(id);
        if (geom::SegmentsCross(a, b, edge.start, edge.end))
        {
            sign = -sign;
            crossed.insert(id);
        }
    }
}

// Reports only: neighbours of a good map differ by at most their distance.
void PolygonMesh::SanityCheck() const
{
    const util::ProfileScope profile("PolyMesh::SanityCheck");
    const float cellWidth = (CellCenter(1, 0) - CellCenter(0, 0)).Length();
    const float cellHeight = (CellCenter(0, 1) - CellCenter(0, 0)).Length();
    for (unsigned y = 0; y + 1 < m_gridSize.y; ++y)
        for (unsigned x = 0; x + 1 < m_gridSize.x; ++x)
        {
            const float d = m_distMap(x, y);
            if (std::fabs(m_distMap(x + 1, y) - d) > 2 * cellWidth)
                logging::Log(logging::LOG_WARNING, "Bad distance map generated");
            if (std::fabs(m_distMap(x, y + 1) - d) > 2 * cellHeight)
                logging::Log(logging::LOG_WARNING, "Bad distance map generated");
        }
    if (m_distMap(0, 0) <= 0)
        logging::Log(logging::LOG_WARNING,
                     "Bad distance map generated, a polygon is probably looking strange");
}

// Central differences inside, doubled one-sided ones at the borders, so that a uniform slope
// gives one normal everywhere.
void PolygonMesh::CalcNormalMap() const
{
    const util::ProfileScope profile("PolyMesh::CalcNormalMap");
    const unsigned w = m_gridSize.x, h = m_gridSize.y;
    m_normalMap = util::Array2DPOD<Vec2>(w, h);
    const auto difference = [](float before, float here, float after, bool first, bool last)
    {
        if (first)
            return 2 * (after - here);
        if (last)
            return 2 * (here - before);
        return after - before;
    };
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
        {
            const float here = m_distMap(x, y);
            const float gx = difference(x > 0 ? m_distMap(x - 1, y) : here, here,
                                        x + 1 < w ? m_distMap(x + 1, y) : here, x == 0, x + 1 == w);
            const float gy = difference(y > 0 ? m_distMap(x, y - 1) : here, here,
                                        y + 1 < h ? m_distMap(x, y + 1) : here, y == 0, y + 1 == h);
            // A gradient goes through the inverse transpose, also for cells that are not square.
            m_normalMap(x, y) = math::Normalized(math::SolveLinear(m_fromGrid, Vec2(gx, gy)));
        }
}

} // namespace physics
