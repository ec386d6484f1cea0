#pragma once

#include "math/Math.h"

namespace physics
{

// Below this a length counts as zero and a direction as undefined.
constexpr math::real kLengthEpsilon = 1e-7f;

// The single-precision values every angle and area of the shapes is computed with.
using math::kPi;
using math::kTwoPi;

} // namespace physics
