#pragma once

#include "math/Vector2.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <functional>

namespace app
{

class JointEntity;
using JointEntityPtr = util::SharedPtr<JointEntity>;

// The hinge and fixed-joint tools' click: on the topmost entity at the world point, when it
// is a shape, a joint made by make with the size of a screen centimetre, both its ends at the
// point, joins the scene as one undo step under the key. False, changing nothing, elsewhere.
// Failures pass on; the scene is as before them.
bool PlaceJoint(const math::Vec2& point, const std::function<JointEntityPtr(math::real)>& make,
                const util::String& key);

} // namespace app
