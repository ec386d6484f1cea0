#include "app/tools/StrokeCrossing.h"

#include "geom/Intersection.h"

#include <algorithm>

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

real HalfLength(const Line& stroke)
{
    return AbstractSketchTool::StrokeLength(stroke) / 2;
}

} // namespace

StrokeCrossingList FindStrokeCrossings(const Line& a, const Line& b)
{
    StrokeCrossingList crossings;
    for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = 0; j + 1 < b.size(); ++j)
            if (geom::SegmentsCross(a[i], a[i + 1], b[j], b[j + 1]))
                crossings.push_back(CrossingOf(a, i, b, j));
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
