#pragma once

#include "app/tools/AbstractSketchTool.h"
#include "geom/Poly.h"

#include <vector>

namespace app
{

// Where segment onA.edge of a stroke A crosses segment onB.edge of a stroke B, with the
// fractions along both; the point lies at A's fraction on A's segment.
struct StrokeCrossing
{
    geom::LinePos onA;
    geom::LinePos onB;
    math::Vec2 point;
};

using StrokeCrossingList = std::vector<StrokeCrossing>;

// Every crossing of two strokes, A's segments outer and B's inner. Two segments cross when
// the ends of each lie on different sides of the other's line, a point on the line counting
// with the negative side. Fractions are clamped to [0, 1]; one that is no number becomes 0.
StrokeCrossingList FindStrokeCrossings(const Line& a, const Line& b);

// One stroke from A and B at their crossing: the longer part of each, measured from the
// crossing, joined there, from the far end of A to the far end of B.
Line SpliceStrokes(const Line& a, const Line& b, const StrokeCrossing& crossing);

} // namespace app
