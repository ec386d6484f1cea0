#pragma once

#include "math/Vector2.h"
#include "util/VectorPOD.h"

namespace math
{

// An open polyline or a closed contour; a contour does not repeat its first point.
using Vec2List = util::VectorPOD<Vec2>;

} // namespace math
