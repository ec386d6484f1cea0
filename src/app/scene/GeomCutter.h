#pragma once

#include "app/scene/CrossingIndex.h"
#include "app/scene/CutPiece.h"
#include "geom/Poly.h"

namespace app
{

// One step of cutting a polygon with holes along a polyline: the walk enters the polygon and
// leaves it again, then splits it in two (both crossings on one contour) or joins the two
// contours into one. Built on the stack for a single cut.
class GeomCutter
{
public:
    explicit GeomCutter(const geom::SurfaceList& surfaces);
    // The index points into the cutter's own copy.
    GeomCutter(const GeomCutter&) = delete;
    GeomCutter& operator=(const GeomCutter&) = delete;

    // True when the line entered and left the piece: then the pieces are appended to out and
    // rest holds the exit point and the line's points after it. A closed line is unrolled by
    // appending to cutVecs the part walked before the entry and the entry point, so callers pass
    // a copy.
    bool cut(math::Vec2List& cutVecs, bool closed, CutPieceList& out, math::Vec2List& rest);

    const geom::SurfaceList& GetSurfaces() const { return m_surfaces; }
    // The path of the last cut: before the entry the points walked outside, from the entry on
    // the entry point, the line's points inside and, last, the exit point.
    const math::Vec2List& GetCutPoints() const { return m_cutPoints; }

private:
    void surfaceCut(int s, int entryEdge, int exitEdge, CutPieceList& out);
    void connectSurfaces(int entryContour, int entryEdge, int exitContour, int exitEdge,
                         CutPieceList& out);

    geom::SurfaceList m_surfaces;
    // The crossing search walks the line's segments one by one against the same piece.
    CrossingIndex m_index;
    math::Vec2List m_cutPoints;
};

} // namespace app
