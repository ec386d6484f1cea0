#pragma once

#include "math/Vector4.h"
#include "util/VectorPOD.h"

namespace math
{

using Vec4List = util::VectorPOD<Vec4>;

} // namespace math
