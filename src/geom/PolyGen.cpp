/*
 * Turns the opaque part of an image into polygons with holes by marching squares. The constructor
 * builds a fixed grid of samples and linked cells, which later runs reuse. Run then has a strict
 * order: sampling sets the inside flags, classification turns them into crossed edges with refined
 * points, and tracing follows those edges from cell to cell into closed contours. Generate calls
 * Run and uses the sign of each contour's area to tell outlines from holes, giving each hole to an
 * outline.
 */
#include "geom/PolyGen.h"

#include "logging/Log.h"
#include "math/BoundingBox2.h"
#include "rendering/Image.h"
#include "util/Assert.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>

using math::real;
using math::Vec2;
using math::Vec2List;

namespace
{

// Each step halves the interval, so ten narrow it to 1/1024 of the distance between two samples.
constexpr int kRefineIterations = 10;

// The edge through which a contour starts in a cell of each case; saddles never start one.
const int kStartEdge[16] = {-1, 0, 1, 1, 2, -1, 2, 2, 3, 0, -1, 1, 3, 0, 3, -1};

// Up to two pairs of crossed edges per case; entering by either edge leaves by the other.
// Saddle 5 keeps its inside corners apart, saddle 10 joins them.
const int kEdgePairs[16][4] = {
    {-1, -1, -1, -1}, {0, 3, -1, -1}, {0, 1, -1, -1}, {1, 3, -1, -1},
    {1, 2, -1, -1},   {0, 3, 1, 2},   {0, 2, -1, -1}, {2, 3, -1, -1},
    {2, 3, -1, -1},   {0, 2, -1, -1}, {0, 3, 1, 2},   {1, 2, -1, -1},
    {1, 3, -1, -1},   {0, 1, -1, -1}, {0, 3, -1, -1}, {-1, -1, -1, -1},
};

// Rounded to the nearest whole alpha value.
real Quantize(real value)
{
    // The input is a weighted mean of alpha values, so it is not negative and only the upper end
    // needs a limit.
    return std::min<real>(255, std::floor(value + 0.5f));
}

} // namespace

PolyGen::PolyGen(int width, int height, int)
    : m_image(nullptr), m_width(width), m_height(height), m_gridWidth(width + 2),
      m_gridHeight(height + 2), m_stepX(0), m_stepY(0)
{
    // The sample positions divide by width - 1 and height - 1, so a size of 1 would divide by
    // zero.
    CODE_ASSERT(width > 1 && height > 1);
    m_samples.resize(size_t(m_gridWidth) * m_gridHeight);
    for (int row = 0; row < m_gridHeight; ++row)
        for (int column = 0; column < m_gridWidth; ++column)
        {
            Sample& sample = m_samples[column + row * m_gridWidth];
            sample.inside = false;
            // With width 5, columns 0 to 6 land at -0.25, 0, 0.25, 0.5, 0.75, 1 and 1.25. The
            // first and last fall outside the image, and IsInside rejects them.
            sample.position =
                Vec2(real(column - 1) / real(width - 1), real(row - 1) / real(height - 1));
        }

    const int cellsWide = m_gridWidth - 1;
    const int cellsHigh = m_gridHeight - 1;
    // Cells hold raw pointers into m_samples and into this vector, so both get their full size
    // before any address is taken, and neither may be resized afterwards.
    m_cells.resize(size_t(cellsWide) * cellsHigh);
    for (int row = 0; row < cellsHigh; ++row)
        for (int column = 0; column < cellsWide; ++column)
        {
            Cell& cell = m_cells[column + row * cellsWide];
            Sample* s = &m_samples[column + row * m_gridWidth];
            // The corners go round the cell, so edge 0 is the low y side, 1 the high x side, 2 the
            // high y side and 3 the low x side. Opposite edges differ by 2, which TraceContour
            // relies on.
            cell.corners[0] = s;
            cell.corners[1] = s + 1;
            cell.corners[2] = s + 1 + m_gridWidth;
            cell.corners[3] = s + m_gridWidth;
            cell.caseIndex = 0;
            cell.visited = false;
            for (int k = 0; k < 4; ++k)
                cell.exits[k] = -1;
            Cell* c = &cell;
            cell.neighbours[0] = row > 0 ? c - cellsWide : nullptr;
            cell.neighbours[1] = column + 1 < cellsWide ? c + 1 : nullptr;
            cell.neighbours[2] = row + 1 < cellsHigh ? c + cellsWide : nullptr;
            cell.neighbours[3] = column > 0 ? c - 1 : nullptr;
        }
}

PolyGen::~PolyGen()
{
    DeleteContours();
}

void PolyGen::DeleteContours()
{
    for (Vec2List* contour : m_contours)
        delete contour;
    m_contours.clear();
}

const PolyGen::ContourList& PolyGen::Run(const rendering::ImageRGBA32& image)
{
    // IsInside reads the image through this pointer during sampling and again while edges are
    // refined, so it must be set before both.
    m_image = &image;
    m_stepX = 1 / real(m_width - 1);
    m_stepY = 1 / real(m_height - 1);
    // The list owns its contours, so those of the previous run are freed here and pointers to them
    // become invalid.
    DeleteContours();
    SampleImage();
    ClassifyCells();
    FindContours();
    return m_contours;
}

// Bilinear alpha at a normalised point, rounded per row and then between the rows.
bool PolyGen::IsInside(const Vec2& point) const
{
    // Written as a negated range test so that a NaN coordinate is rejected as well.
    if (!(point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1))
        return false;
    const int w = int(m_image->GetWidth());
    const int h = int(m_image->GetHeight());
    if (w == 0 || h == 0)
        return false;
    const real fx = point.x * real(w - 1);
    const real fy = point.y * real(h - 1);
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const real ax = fx - real(x0);
    const real ay = fy - real(y0);
    // At coordinate 1 the next pixel would be one past the last, so the indices are clamped to the
    // edge pixel.
    const int cx0 = std::min(x0, w - 1), cx1 = std::min(x0 + 1, w - 1);
    const int cy0 = std::min(y0, h - 1), cy1 = std::min(y0 + 1, h - 1);
    const rendering::ImageRGBA32::Pixel* pixels = m_image->GetPixels().GetData().data();
    const auto alpha = [&](int x, int y) { return real(pixels[x + size_t(y) * w].w); };
    const real a0 = Quantize(alpha(cx0, cy0) * (1 - ax) + alpha(cx1, cy0) * ax);
    const real a1 = Quantize(alpha(cx0, cy1) * (1 - ax) + alpha(cx1, cy1) * ax);
    const real a = Quantize(a0 * (1 - ay) + a1 * ay);
    // The rounding affects the result: alphas 255 and 250 mixed half and half give 252.5, which
    // rounds to 253, and 253 / 255 is about 0.992 and passes. 252 / 255 is about 0.988 and does
    // not.
    return a / 255 > 0.99f;
}

void PolyGen::SampleImage()
{
    for (Sample& sample : m_samples)
        sample.inside = IsInside(sample.position);
}

void PolyGen::ClassifyCells()
{
    for (Cell& cell : m_cells)
    {
        // Cells are reused between runs, so the visited flag, case and exits of the last image
        // must be cleared.
        cell.visited = false;
        cell.caseIndex = 0;
        for (int k = 0; k < 4; ++k)
        {
            // Bit k stands for corner k. Corners 0 and 1 inside give case 3, whose pair {1, 3}
            // makes edge 1 lead to edge 3 and back.
            if (cell.corners[k]->inside)
                cell.caseIndex |= 1 << k;
            cell.exits[k] = -1;
        }
        const int* pairs = kEdgePairs[cell.caseIndex];
        for (int p = 0; p < 4 && pairs[p] >= 0; p += 2)
        {
            cell.exits[pairs[p]] = pairs[p + 1];
            cell.exits[pairs[p + 1]] = pairs[p];
        }
        for (int k = 0; k < 4; ++k)
        {
            if (cell.exits[k] < 0)
                continue;
            const Sample* a = cell.corners[k];
            const Sample* b = cell.corners[(k + 1) % 4];
            // A crossed edge has exactly one inside end, and the refinement needs that one first.
            if (!a->inside)
                std::swap(a, b);
            // Even edges run along x and odd ones along y, so k % 2 is the axis to search. Points
            // of uncrossed edges keep old values and must not be read.
            cell.edgePoints[k] =
                RefineEdgePoint(a->position, b->position, k % 2, kRefineIterations);
        }
    }
}

// Bisection along one axis between an inside and an outside point; neighbouring cells share
// their samples, so both cells of an edge find the same point.
Vec2 PolyGen::RefineEdgePoint(Vec2 inside, Vec2 outside, int axis, int iterations) const
{
    // Copying an end point fixes the coordinate that is not searched; both ends share it.
    Vec2 middle = inside;
    for (int i = 0; i < iterations; ++i)
    {
        if (axis == 0)
            middle.x = (inside.x + outside.x) / 2;
        else
            middle.y = (inside.y + outside.y) / 2;
        if (IsInside(middle))
            inside = middle;
        else
            outside = middle;
    }
    // This is the last midpoint tested, so it may lie on either side of the boundary.
    return middle;
}

void PolyGen::FindContours()
{
    for (Cell& cell : m_cells)
        if (!cell.visited && kStartEdge[cell.caseIndex] >= 0)
            TraceContour(cell);
}

// Walks from cell to cell through the crossed edges until it is back at the start; the inside
// stays on the left. The outside border keeps the walk within the grid.
void PolyGen::TraceContour(Cell& start)
{
    m_contours.push_back(new Vec2List());
    Vec2List& contour = *m_contours.back();
    start.visited = true;
    const int edge = kStartEdge[start.caseIndex];
    // Each cell contributes only the point where the walk enters it. The last step back into the
    // start cell adds nothing, so the first point is not repeated.
    contour.push_back(start.edgePoints[edge]);
    int exit = start.exits[edge];
    Cell* next = start.neighbours[exit];
    while (next != &start)
    {
        // Both ends of an edge on the rim of the grid are outside samples, so the rim is not
        // crossed and a neighbour exists.
        CODE_ASSERT(next);
        next->visited = true;
        // The same edge has the opposite number in the next cell: leaving through edge 1 means
        // entering through edge 3.
        const int entry = (exit + 2) % 4;
        contour.push_back(next->edgePoints[entry]);
        exit = next->exits[entry];
        CODE_ASSERT(exit >= 0);
        next = next->neighbours[exit];
    }
}

void PolyGen::Generate(const rendering::ImageRGBA32& image, std::vector<geom::SurfaceList>& out)
{
    PROFILE2_SECTION("PolyGen");
    const ContourList& contours = Run(image);
    const size_t n = contours.size();
    std::vector<real> areas(n);
    std::vector<math::BoundingBox2> boxes(n);
    for (size_t i = 0; i < n; ++i)
    {
        areas[i] = geom::SignedArea(*contours[i]);
        boxes[i] = geom::CalcBoundingBox(*contours[i]);
    }

    // Clearing before the resize drops contours left from an earlier call, which resizing alone
    // would keep.
    out.clear();
    out.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (areas[i] > 0)
            out[i].push_back(*contours[i]);

    // A hole belongs to the smallest outline around its first point.
    for (size_t i = 0; i < n; ++i)
    {
        if (!(areas[i] < 0))
            continue;
        real bestArea = math::REAL_INFINITY;
        size_t home = 0;
        for (size_t j = 0; j < n; ++j)
            if (areas[j] > 0 && areas[j] < bestArea &&
                math::BoundingBox2::Intersects(boxes[j], boxes[i]) &&
                geom::PointInPolygon(*contours[j], (*contours[i])[0]) == 1)
            {
                bestArea = areas[j];
                home = j;
            }
        // Infinity marks that nothing was found, since home = 0 is also a valid index. Such a hole
        // is logged and left out.
        if (bestArea == math::REAL_INFINITY)
            logging::Log(logging::LOG_ERROR, "Failed to find a home for hole");
        else
            out[home].push_back(*contours[i]);
    }

    // The order of the polygons does not matter: fill each gap from the end.
    size_t k = 0;
    // This must follow the assignment of holes, which relies on the slot numbers. k stays put
    // after a swap because the element moved in may be empty too: A, empty, B, empty first loses
    // its last slot, then B moves into slot 1.
    while (k < out.size())
    {
        if (out[k].empty())
        {
            std::swap(out[k], out.back());
            out.pop_back();
        }
        else
            ++k;
    }
}
