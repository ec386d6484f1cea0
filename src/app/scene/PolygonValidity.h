#pragma once

#include "geom/Poly.h"

namespace app
{

// A polygon with holes that the boolean operations may hand on: every contour has three
// points or more and the solid on its left (outer counter-clockwise, holes clockwise), no two
// edges meet except neighbours at their shared point, and every hole lies inside the outer
// contour and outside the other holes. Repeated points count once. The tests are exact.
bool IsValidPolygon(const geom::SurfaceList& surfaces);

} // namespace app
