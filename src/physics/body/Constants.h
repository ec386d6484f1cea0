#pragma once

#include "math/Math.h"

namespace physics
{

// Below this a length counts as zero and a direction as undefined.
constexpr math::real kLengthEpsilon = 1e-7f;

// The single-precision values every angle and area of the shapes is computed with.
constexpr math::real kPi = 3.1415927f;
constexpr math::real kTwoPi = 6.2831855f;

} // namespace physics
