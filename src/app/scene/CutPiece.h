#pragma once

#include "geom/Poly.h"

#include <cstdint>
#include <vector>

namespace app
{

// One piece of a cut polygon. Side 0 lies left of the cutting path (inside a counter-clockwise
// closed path), side 1 right of it, and side 2 marks two contours joined into one by the path,
// which splits nothing.
struct CutPiece
{
    geom::SurfaceList surfaces;
    int32_t side;

    CutPiece() : side(0) {}
    CutPiece(const geom::SurfaceList& surfaces_, int32_t side_) : surfaces(surfaces_), side(side_)
    {
    }
};

using CutPieceList = std::vector<CutPiece>;

} // namespace app
