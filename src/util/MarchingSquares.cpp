/*
 * Turns a set of points into the outline or filled area of the region where their summed field
 * exceeds an iso level. AddPoint files each point in a grid cell and makes that cell's missing
 * neighbours, so that samples exist wherever its field reaches. GetLines and GetTriangles both run
 * Extract, which recomputes the samples of each cell, classifies its squares and appends points
 * from a case table. The map owns the cells, and points last until RemoveOldCells.
 */
#include "util/MarchingSquares.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace util
{

using math::real;
using math::Vec2;
using math::Vec2i;
using math::Vec2List;

namespace
{

constexpr int kMaxIdleClearings = 20;

// Cell ids stay this far inside the int range, so that the neighbours' ids exist too.
constexpr real kMaxCellCoordinate = 1073741824.0f;

// Square points: corners 0 to 3, then the edge points bottom, right, top and left.
enum SquarePoint
{
    // The values 0 to 3 double as indices into Square::corners in the default case of
    // SquarePointAt.
    C0,
    C1,
    C2,
    C3,
    B,
    R,
    T,
    L
};

// One row per caseIndex: the number of segments, then their points. Rows 5 and 10, with two
// opposite corners above the level, cut each corner off separately; kTriangles does the same, so
// outline and fill agree.
const int kSegments[16][5] = {
    {0},       {1, B, L}, {1, R, B}, {1, R, L}, {1, T, R},       {2, B, L, T, R},
    {1, T, B}, {1, T, L}, {1, L, T}, {1, B, T}, {2, L, T, R, B}, {1, R, T},
    {1, L, R}, {1, B, R}, {1, L, B}, {0},
};

const int kTriangles[16][10] = {
    {0},
    {1, B, L, C0},
    {1, R, B, C1},
    {2, R, L, C0, R, C0, C1},
    {1, T, R, C2},
    {2, B, L, C0, T, R, C2},
    {2, T, B, C1, T, C1, C2},
    {3, T, C1, C2, T, L, C1, L, C0, C1},
    {1, L, T, C3},
    {2, B, T, C0, T, C3, C0},
    {2, L, T, C3, R, B, C1},
    {3, T, C3, C0, R, T, C0, R, C0, C1},
    {2, L, R, C3, R, C2, C3},
    {3, B, C3, C0, B, R, C3, R, C2, C3},
    {3, L, C2, C3, L, B, C2, B, C1, C2},
    {2, C0, C1, C2, C0, C2, C3},
};

// The crossing of the iso level on the edge from corner a to corner b, found from the corner
// above the level; only the coordinate along the edge moves.
Vec2 EdgePoint(const MarchingSquares::Sample& a, const MarchingSquares::Sample& b, real iso,
               bool alongX)
{
    // Starting from the corner above gives two squares that share an edge the same point, though
    // they pass its corners in opposite order. The tables name an edge point only where exactly
    // one corner is above, so the divisor is not zero. With iso 0.5 and values 0.8 and 0.2, s is
    // -0.3 / -0.6 = 0.5.
    const MarchingSquares::Sample& above = a.value > iso ? a : b;
    const MarchingSquares::Sample& below = a.value > iso ? b : a;
    const real s = (iso - above.value) / (below.value - above.value);
    Vec2 p = above.position;
    if (alongX)
        p.x = math::Lerp(above.position.x, below.position.x, s);
    else
        p.y = math::Lerp(above.position.y, below.position.y, s);
    return p;
}

Vec2 SquarePointAt(const MarchingSquares::Square& square, int which, real iso)
{
    const MarchingSquares::Sample* const* c = square.corners;
    switch (which)
    {
    case B:
        return EdgePoint(*c[0], *c[1], iso, true);
    case R:
        return EdgePoint(*c[1], *c[2], iso, false);
    case T:
        return EdgePoint(*c[2], *c[3], iso, true);
    case L:
        return EdgePoint(*c[3], *c[0], iso, false);
    default:
        return c[which]->position;
    }
}

void AppendFromTable(const MarchingSquares::Square& square, const int* entry, int perItem,
                     Vec2List& out, real iso)
{
    const int count = entry[0] * perItem;
    for (int i = 1; i <= count; ++i)
        out.push_back(SquarePointAt(square, entry[i], iso));
}

} // namespace

void MarchingSquares::Square::Classify(real iso)
{
    // Corner k sets bit k, so corners 0 and 1 above give 1 | 2 = 3. A value equal to the level
    // counts as below, as in EdgePoint.
    caseIndex = (corners[0]->value > iso ? 1 : 0) | (corners[1]->value > iso ? 2 : 0) |
                (corners[2]->value > iso ? 4 : 0) | (corners[3]->value > iso ? 8 : 0);
}

void MarchingSquares::Square::AddLines(Vec2List& out, real iso) const
{
    AppendFromTable(*this, kSegments[caseIndex], 2, out, iso);
}

void MarchingSquares::Square::AddTriangles(Vec2List& out, real iso) const
{
    AppendFromTable(*this, kTriangles[caseIndex], 3, out, iso);
}

// Opposite offsets must stay at slots k and 7 - k, such as {-1, 0} at 1 and {1, 0} at 6.
const Vec2i MarchingSquares::SamplingCell::s_neighbourOffsets[kNumNeighbours] = {
    {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};

MarchingSquares::SamplingCell::SamplingCell(const Vec2i& id, real cellSize, int samplesPerSide)
    : m_id(id), m_origin(real(id.x) * cellSize, real(id.y) * cellSize), m_fieldRadius(cellSize),
      m_samplesPerSide(samplesPerSide)
{
    const int n = samplesPerSide;
    // The outermost samples lie on the border, where the neighbours have theirs too.
    const real step = cellSize / real(n - 1);
    // The squares keep pointers into m_samples, so it must not be resized after this. With n = 3
    // there are 9 samples and 4 squares.
    m_samples.resize(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m_samples[r * n + c] = {0, m_origin + Vec2(real(c) * step, real(r) * step)};
    m_squares.resize(size_t(n - 1) * (n - 1));
    Square* square = m_squares.data();
    for (int r = 1; r < n; ++r)
        for (int c = 0; c + 1 < n; ++c, ++square)
        {
            square->corners[0] = &m_samples[(r - 1) * n + c];
            square->corners[1] = &m_samples[(r - 1) * n + c + 1];
            square->corners[2] = &m_samples[r * n + c + 1];
            square->corners[3] = &m_samples[r * n + c];
        }
}

void MarchingSquares::SamplingCell::LinkNeighbour(int slot, SamplingCell* neighbour)
{
    m_neighbours[slot] = neighbour;
    neighbour->m_neighbours[kNumNeighbours - 1 - slot] = this;
}

void MarchingSquares::SamplingCell::Unlink()
{
    for (int k = 0; k < kNumNeighbours; ++k)
        if (m_neighbours[k])
        {
            // Otherwise the neighbour would keep a pointer to a deleted cell and read its points
            // in CalcField.
            m_neighbours[k]->m_neighbours[kNumNeighbours - 1 - k] = nullptr;
            m_neighbours[k] = nullptr;
        }
}

void MarchingSquares::SamplingCell::CalcField()
{
    for (Sample& sample : m_samples)
        sample.value = 0;
    AddField(m_points);
    // One ring is enough: the field radius equals the cell size, so a point two cells away adds
    // nothing.
    for (SamplingCell* neighbour : m_neighbours)
        if (neighbour)
            AddField(neighbour->m_points);
}

// f(d) rises from 0 at the field radius R to 1 at R / 4 and stays 1 inside.
void MarchingSquares::SamplingCell::AddField(const Vec2List& points)
{
    if (points.empty())
        return;
    const real invR2 = 1 / (m_fieldRadius * m_fieldRadius);
    const real quarter = m_fieldRadius / 4;
    const real invScale = 1 / (1 / (quarter * quarter) - invR2);
    for (Sample& sample : m_samples)
    {
        real value = sample.value;
        for (const Vec2& p : points)
        {
            // With R = 4 the scale is 16/15, and a point at distance 2 gives (1/4 - 1/16) * 16/15
            // = 0.2. A point exactly on the sample gives infinity, which is clamped to 1.
            const real f = (1 / (sample.position - p).SqrLength() - invR2) * invScale;
            value += std::min<real>(1, std::max<real>(0, f));
        }
        sample.value = value;
    }
}

MarchingSquares::MarchingSquares(real sampleSpacing, real radius, real isoLevel)
    : m_isoLevel(isoLevel), m_radius(radius), m_samplesPerSide(0), m_cellSize(0), m_invCellSize(0)
{
    // A zero, negative or non-finite ratio has no whole number of samples: the grid stays empty.
    const real perSide = std::ceil(radius / sampleSpacing);
    // Written as a negation because NaN fails both comparisons and must be refused too.
    if (!(perSide >= 2 && perSide <= 65536))
        return;
    m_samplesPerSide = int(perSide);
    // Radius 1 and spacing 0.3 give 4 samples per side and a cell size of 1.2: rounding up keeps a
    // cell at least as wide as the radius.
    m_cellSize = sampleSpacing * real(m_samplesPerSide);
    m_invCellSize = 1 / m_cellSize;
}

MarchingSquares::~MarchingSquares()
{
    for (auto& entry : m_cells)
        delete entry.second;
}

Vec2i MarchingSquares::GetCellID(const Vec2& point) const
{
    // The cast alone would put -0.5 and 0.5 both into cell 0; the subtraction moves -0.5 to -1.
    // Exactly -2 goes to -3, on whose upper border it lies.
    const int x = int(point.x * m_invCellSize) - (point.x < 0 ? 1 : 0);
    const int y = int(point.y * m_invCellSize) - (point.y < 0 ? 1 : 0);
    return Vec2i(x, y);
}

MarchingSquares::SamplingCell* MarchingSquares::FindOrCreateCell(const Vec2i& id)
{
    CellMap::iterator found = m_cells.find(id);
    if (found != m_cells.end())
        return found->second;
    // Frees the cell if the insertion throws; afterwards the map owns it.
    std::unique_ptr<SamplingCell> cell(new SamplingCell(id, m_cellSize, m_samplesPerSide));
    m_cells.insert(id, cell.get());
    SamplingCell* created = cell.release();
    for (int k = 0; k < SamplingCell::kNumNeighbours; ++k)
    {
        CellMap::iterator neighbour = m_cells.find(id + SamplingCell::s_neighbourOffsets[k]);
        if (neighbour != m_cells.end())
            created->LinkNeighbour(k, neighbour->second);
    }
    return created;
}

void MarchingSquares::AddPoint(const Vec2& point)
{
    if (IsInert())
        return;
    // A point far outside every sensible world (or not a number) has no cell id.
    if (!(std::fabs(point.x * m_invCellSize) < kMaxCellCoordinate &&
          std::fabs(point.y * m_invCellSize) < kMaxCellCoordinate))
        return;
    const Vec2i id = GetCellID(point);
    SamplingCell* cell = FindOrCreateCell(id);
    cell->m_points.push_back(point);
    // Each new cell fills its slot here through LinkNeighbour. Without these cells the surface
    // would be cut off at the border of the point's cell.
    for (int k = 0; k < SamplingCell::kNumNeighbours; ++k)
        if (!cell->m_neighbours[k])
            FindOrCreateCell(id + SamplingCell::s_neighbourOffsets[k]);
}

void MarchingSquares::AddPoints(const Vec2List& points)
{
    for (const Vec2& p : points)
        AddPoint(p);
}

// A cell may go once its idle neighbours cannot reach its samples any more.
static bool NeighboursAreEmpty(const MarchingSquares::SamplingCell& cell)
{
    for (const MarchingSquares::SamplingCell* neighbour : cell.m_neighbours)
        if (neighbour && !neighbour->m_points.empty())
            return false;
    return true;
}

void MarchingSquares::RemoveOldCells()
{
    CellMap::iterator it = m_cells.begin();
    while (it != m_cells.end())
    {
        SamplingCell* cell = it->second;
        const bool hadPoints = !cell->m_points.empty();
        cell->m_points.clear();
        // Losing points resets the age, so the earliest deletion is at the 21st clearing in a row
        // that finds the cell empty.
        if (hadPoints)
            cell->m_age = 0;
        else if (++cell->m_age > kMaxIdleClearings && NeighboursAreEmpty(*cell))
        {
            cell->Unlink();
            delete cell;
            it = m_cells.erase(it);
            continue;
        }
        ++it;
    }
    if (m_cells.size() == 0)
        m_cells.clear();
}

template <class Emit> void MarchingSquares::Extract(Emit emit)
{
    for (auto& entry : m_cells)
    {
        SamplingCell* cell = entry.second;
        cell->CalcField();
        for (Square& square : cell->m_squares)
        {
            // Must come before emit: caseIndex starts at -1 and is used as a table row. Both steps
            // need the same iso level.
            square.Classify(m_isoLevel);
            emit(square);
        }
    }
}

void MarchingSquares::GetLines(Vec2List& out)
{
    // Appends to out without emptying it; segments come square by square, not joined into
    // outlines.
    Extract([&](const Square& square) { square.AddLines(out, m_isoLevel); });
}

void MarchingSquares::GetTriangles(Vec2List& out)
{
    Extract([&](const Square& square) { square.AddTriangles(out, m_isoLevel); });
}

} // namespace util
