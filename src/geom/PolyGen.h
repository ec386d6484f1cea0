#pragma once

#include "geom/Poly.h"

#include <vector>

namespace rendering
{
class ImageRGBA32;
}

// Traces the opaque region of an image (alpha 253 and above) into polygons with holes, in
// normalised image coordinates: x and y run from 0 at the first pixel column and row to 1 at
// the last. The alpha is sampled on a fixed grid, each boundary crossing is refined against
// the image itself, and the crossings are walked into closed contours: outlines run
// counter-clockwise, holes clockwise.
class PolyGen
{
public:
    using ContourList = std::vector<math::Vec2List*>;

    // The grid has width x height samples inside the image and a border of one outside
    // sample on every side. The third argument is accepted and has no effect.
    PolyGen(int width, int height, int unused);
    ~PolyGen();
    PolyGen(const PolyGen&) = delete;
    PolyGen& operator=(const PolyGen&) = delete;

    // The contours live until the next run or the destruction of this object.
    const ContourList& Run(const rendering::ImageRGBA32& image);
    // One polygon with holes per outline (in no particular order); out is replaced.
    void Generate(const rendering::ImageRGBA32& image, std::vector<geom::SurfaceList>& out);

private:
    struct Sample
    {
        bool inside;
        math::Vec2 position;
    };

    // Corner k and corner k + 1 bound edge k; neighbour k lies across edge k.
    struct Cell
    {
        Sample* corners[4];
        int caseIndex;
        math::Vec2 edgePoints[4];
        int exits[4];
        bool visited;
        Cell* neighbours[4];
    };

    void SampleImage();
    void ClassifyCells();
    void FindContours();
    void TraceContour(Cell& start);
    math::Vec2 RefineEdgePoint(math::Vec2 inside, math::Vec2 outside, int axis,
                               int iterations) const;
    bool IsInside(const math::Vec2& point) const;
    void DeleteContours();

    const rendering::ImageRGBA32* m_image;
    int m_width, m_height;
    int m_gridWidth, m_gridHeight;
    math::real m_stepX, m_stepY;
    std::vector<Sample> m_samples;
    std::vector<Cell> m_cells;
    ContourList m_contours;
};
