#include "app/tools/StrokeCrossing.h"

#include "geom/Intersection.h"

#include <algorithm>
#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

real ClampFraction(real t)
{
    if (!(t == t))
        return 0;
    return std::min<real>(1, std::max<real>(0, t));
}

// Solved from p0 + ta (p1 - p0) = q0 + tb (q1 - q0).
StrokeCrossing CrossingOf(const Line& a, size_t i, const Line& b, size_t j)
{
    const Vec2 d = a[i + 1] - a[i];
    const Vec2 e = b[j + 1] - b[j];
    const Vec2 w = b[j] - a[i];
    const real denominator = math::Cross(d, e);
    const real ta = ClampFraction(math::Cross(w, e) / denominator);
    const real tb = ClampFraction(math::Cross(w, d) / denominator);
    return StrokeCrossing{geom::LinePos(i, ta), geom::LinePos(j, tb), a[i] + ta * d};
}

void AddCrossing(const Line& a, size_t i, const Line& b, size_t j, StrokeCrossingList& crossings)
{
    if (geom::SegmentsCross(a[i], a[i + 1], b[j], b[j + 1]))
        crossings.push_back(CrossingOf(a, i, b, j));
}

StrokeCrossingList EveryCrossing(const Line& a, const Line& b)
{
    StrokeCrossingList crossings;
    for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = 0; j + 1 < b.size(); ++j)
            AddCrossing(a, i, b, j, crossings);
    return crossings;
}

// Far above the rounding of a coordinate, far below any distance between drawn points.
const real kExtentSlack = real(1e-5);

// A segment's extent along x.
struct Extent
{
    real min;
    real max;
    size_t segment;
};

bool AllFinite(const Line& stroke)
{
    return std::all_of(stroke.begin(), stroke.end(),
                       [](const Vec2& point) { return math::IsFinite(point); });
}

real LargestX(const Line& stroke)
{
    real largest = 0;
    for (const Vec2& point : stroke)
        largest = std::max(largest, std::fabs(point.x));
    return largest;
}

std::vector<Extent> SortedExtents(const Line& stroke)
{
    std::vector<Extent> extents;
    for (size_t i = 0; i + 1 < stroke.size(); ++i)
        extents.push_back(
            {std::min(stroke[i].x, stroke[i + 1].x), std::max(stroke[i].x, stroke[i + 1].x), i});
    std::sort(extents.begin(), extents.end(),
              [](const Extent& x, const Extent& y) { return x.min < y.min; });
    return extents;
}

// The extents that end before the sweep's position leave.
void DropEnded(std::vector<Extent>& open, real position)
{
    open.erase(std::remove_if(open.begin(), open.end(),
                              [position](const Extent& extent) { return extent.max < position; }),
               open.end());
}

// A's segments outer, B's inner.
bool InStrokeOrder(const StrokeCrossing& x, const StrokeCrossing& y)
{
    return x.onA.edge < y.onA.edge || (x.onA.edge == y.onA.edge && x.onB.edge < y.onB.edge);
}

real HalfLength(const Line& stroke)
{
    return AbstractSketchTool::StrokeLength(stroke) / 2;
}

} // namespace

// Segments the side test takes for crossing share a point, so only those whose extents
// along x overlap are tested, in a sweep; the extents are widened to stay clear of rounding.
// Points that are no numbers have no order to sweep in, and every pair is tested then.
StrokeCrossingList FindStrokeCrossings(const Line& a, const Line& b)
{
    if (!AllFinite(a) || !AllFinite(b))
        return EveryCrossing(a, b);
    const real slack = kExtentSlack * std::max(LargestX(a), LargestX(b));
    const std::vector<Extent> extentsA = SortedExtents(a);
    const std::vector<Extent> extentsB = SortedExtents(b);
    std::vector<Extent> openA;
    std::vector<Extent> openB;
    StrokeCrossingList crossings;
    size_t i = 0;
    size_t j = 0;
    while (i < extentsA.size() || j < extentsB.size())
        if (j == extentsB.size() || (i < extentsA.size() && extentsA[i].min <= extentsB[j].min))
        {
            const Extent& extent = extentsA[i++];
            DropEnded(openB, extent.min - slack);
            for (const Extent& other : openB)
                AddCrossing(a, extent.segment, b, other.segment, crossings);
            openA.push_back(extent);
        }
        else
        {
            const Extent& extent = extentsB[j++];
            DropEnded(openA, extent.min - slack);
            for (const Extent& other : openA)
                AddCrossing(a, other.segment, b, extent.segment, crossings);
            openB.push_back(extent);
        }
    std::sort(crossings.begin(), crossings.end(), InStrokeOrder);
    return crossings;
}

Line SpliceStrokes(const Line& a, const Line& b, const StrokeCrossing& crossing)
{
    Line spliced;
    if (geom::CalcLineDistance(a, crossing.onA) > HalfLength(a))
        geom::ExtractSegment(spliced, a, geom::LinePos(0, 0), crossing.onA);
    else
        geom::ExtractSegment(spliced, a, geom::LinePos(a.size() - 1, 0), crossing.onA);
    if (geom::CalcLineDistance(b, crossing.onB) <= HalfLength(b))
        geom::ExtractSegment(spliced, b, crossing.onB, geom::LinePos(b.size(), 0));
    else
    {
        geom::ExtractSegment(spliced, b, crossing.onB, geom::LinePos(0, 0));
        spliced.push_back(b.front());
    }
    return spliced;
}

} // namespace app
