#pragma once

#include "geom/Poly.h"

namespace app
{

// The first crossing of the segment a->b with an edge of the contour, at t >= minT along the
// segment. Direction 0 takes only edges the segment enters (the solid lies left of every edge),
// 1 only those it leaves. Only proper crossings count; an edge ending at a or starting at b is
// passed over, as is the skipped edge (-1 for none). Ties keep the lower edge. t and u (along
// the edge) are clamped to [0, 1]; any output may be null.
bool FindFirstCrossing(bool closed, const math::Vec2List& contour, math::Vec2 a, math::Vec2 b,
                       math::real minT, math::real* tOut, math::real* uOut, int* edgeOut,
                       int direction, int skipEdge);

// The same over every contour of the list, each closed; the skipped edge applies to the
// skipped contour only. Ties keep the lower contour.
bool FindFirstSurfaceCrossing(const geom::SurfaceList& surfaces, math::Vec2 a, math::Vec2 b,
                              math::real minT, math::real* tOut, int* contourOut, int* edgeOut,
                              int direction, int skipContour, int skipEdge);

// Boolean operations on polygons with holes. Every contour must keep the solid on its left
// (outer contours counter-clockwise, holes clockwise, y up).
class CSG
{
public:
    // The crossing search as the cutter asks it: inside false looks for entering crossings.
    static bool FindNearestCrossing(const geom::SurfaceList& surfaces, math::Vec2 p, math::Vec2 q,
                                    math::real tmin, math::real* t, int* contour, int* edge,
                                    bool inside, int skipContour, int skipEdge)
    {
        return FindFirstSurfaceCrossing(surfaces, p, q, tmin, t, contour, edge, inside ? 1 : 0,
                                        skipContour, skipEdge);
    }
};

} // namespace app
