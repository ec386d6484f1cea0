#pragma once

#include "math/Vec2List.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Pointee.h"

#include <vector>

namespace util
{

// Metaball surface of a point cloud: every point spreads a field over a sparse grid of cells
// that exist only near the points, and marching squares extracts the iso line as segments or
// filled triangles. Per frame: RemoveOldCells, AddPoints, then GetLines or GetTriangles.
class MarchingSquares : public Pointee
{
public:
    struct Sample
    {
        math::real value;
        math::Vec2 position;
    };

    // One grid square: corners 0 to 3 are lower left, lower right, upper right, upper left.
    struct Square
    {
        int caseIndex = -1;
        const Sample* corners[4] = {};

        void Classify(math::real iso);
        // Two points per segment, the region above the iso level on their left.
        void AddLines(math::Vec2List& out, math::real iso) const;
        // Three points per counter-clockwise triangle of the region above the iso level.
        void AddTriangles(math::Vec2List& out, math::real iso) const;
    };

    class SamplingCell;

    // A radius below two sample spacings leaves no squares in a cell: nothing is produced.
    MarchingSquares(math::real sampleSpacing, math::real radius, math::real isoLevel);
    ~MarchingSquares() override;
    MarchingSquares(const MarchingSquares&) = delete;
    MarchingSquares& operator=(const MarchingSquares&) = delete;

    void AddPoint(const math::Vec2& point);
    void AddPoints(const math::Vec2List& points);
    // Clears every cell's points and deletes cells idle through more than 20 clearings.
    void RemoveOldCells();
    void GetLines(math::Vec2List& out);
    void GetTriangles(math::Vec2List& out);

    // Truncated toward zero, then one lower for a negative coordinate.
    math::Vec2i GetCellID(const math::Vec2& point) const;
    int GetSamplesPerSide() const { return m_samplesPerSide; }
    math::real GetCellSize() const { return m_cellSize; }
    size_t GetNumCells() const { return m_cells.size(); }

    // Read at every extraction; the water drawing sets it before each use.
    math::real m_isoLevel;

private:
    using CellMap = HashMap_Closed<math::Vec2i, SamplingCell*, CellIDHashFunctor>;

    bool IsInert() const { return m_samplesPerSide < 2; }
    SamplingCell* FindOrCreateCell(const math::Vec2i& id);
    template <class Emit> void Extract(Emit emit);

    CellMap m_cells;
    math::real m_radius;
    int m_samplesPerSide;
    math::real m_cellSize;
    math::real m_invCellSize;
};

// One square cell of the grid with its samples, squares and links to its eight neighbours.
class MarchingSquares::SamplingCell
{
public:
    static constexpr int kNumNeighbours = 8;
    // Offsets of the neighbour slots; the neighbour across slot k sees this cell in slot 7 - k.
    static const math::Vec2i s_neighbourOffsets[kNumNeighbours];

    SamplingCell(const math::Vec2i& id, math::real cellSize, int samplesPerSide);
    SamplingCell(const SamplingCell&) = delete;
    SamplingCell& operator=(const SamplingCell&) = delete;

    void LinkNeighbour(int slot, SamplingCell* neighbour);
    void Unlink();
    // Every sample becomes the summed field of the points here and in the neighbours.
    void CalcField();

    math::Vec2i m_id;
    math::Vec2 m_origin;
    math::real m_fieldRadius;
    SamplingCell* m_neighbours[kNumNeighbours] = {};
    math::Vec2List m_points;
    std::vector<Sample> m_samples;
    std::vector<Square> m_squares;
    int m_age = 0;
    int m_samplesPerSide;

private:
    void AddField(const math::Vec2List& points);
};

} // namespace util
