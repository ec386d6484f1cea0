#pragma once

#include "math/Math.h"
#include "script/Attributes.h"
#include "util/String.h"

namespace script
{
class ClassObject;
}

namespace physics
{

// A setting that divides or sizes something and so must be positive and finite: any other
// value is refused with a warning giving the reason, and the setting keeps its value.
script::AttribHandle<math::real> CreatePositiveAttrib(script::ClassObject* owner,
                                                      const util::String& name,
                                                      math::real defaultValue,
                                                      const util::String& reason);
// The same with 0 allowed, for a setting where 0 means no limit.
script::AttribHandle<math::real> CreateNonNegativeAttrib(script::ClassObject* owner,
                                                         const util::String& name,
                                                         math::real defaultValue,
                                                         const util::String& reason);

} // namespace physics
