#pragma once

#include "app/CutPiece.h"
#include "geom/Poly.h"
#include "util/String.h"

#include <vector>

namespace app
{

// The results of a boolean operation, each a polygon with holes.
using Surfaces = std::vector<geom::SurfaceList>;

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
// (outer contours counter-clockwise, holes clockwise, y up), and the results keep that rule.
// Each operation appends to its output and never clears it; an operation that throws leaves
// what it already appended.
class CSG
{
public:
    enum Operation : int
    {
        CUT = 1,
        INTERSECT = 2,
        DIFFERENCE = 3,
        UNION = 4
    };

    // True when a has changed; its replacement (possibly nothing) is in outPolys then.
    static bool Operate(Operation op, const geom::SurfaceList& a, const geom::SurfaceList& b,
                        Surfaces& outPolys);
    // a split along every contour of b; true when some contour cut it.
    static bool Cut(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    static bool Intersect(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    static bool Subtract_s_s(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    // Every piece of a cut by the line, whatever its side.
    static bool CutWithLine(const geom::SurfaceList& a, const math::Vec2List& line, bool closed,
                            Surfaces& out);

    // Afterwards side 0 marks the parts of a inside b and side 1 those outside.
    static bool Cut_s_s(const geom::SurfaceList& a, const geom::SurfaceList& b, CutPieceList& out);
    static bool Cut_s_v(const geom::SurfaceList& a, const math::Vec2List& line, bool closed,
                        CutPieceList& out);
    static bool RecursiveCut(const geom::SurfaceList& a, const math::Vec2List& line, bool closed,
                             CutPieceList& out);
    // Drops the pieces below 1e-5 of the reference's area; the order of the rest changes.
    static void RemoveSmallPolygons(const geom::SurfaceList& reference, CutPieceList& pieces);

    // Throws BadCoderException with the message when ok is false.
    static void Fail(bool ok, const util::String& message);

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
