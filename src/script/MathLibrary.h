#pragma once

#include "math/Vector3.h"
#include "script/Objects.h"

namespace script
{

using RealFunction = Float (*)(Float);
using ColorConversion = math::Vec3 (*)(const math::Vec3&);

// The function on a number, or element by element on a (nested) list; results are reals.
ObjectPtr ApplyRealFunction(RealFunction function, const ObjectPtr& x);

// Pi in single precision.
Float PI();

// A colour of three components, or four whose last (alpha) passes through unchanged.
ObjectPtr ColorConverter(const ObjectPtr& color, const Settings& settings,
                         ColorConversion conversion, const util::String& name);

} // namespace script
