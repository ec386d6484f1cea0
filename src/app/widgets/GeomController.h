#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The keyboard or joystick control of the group's boxes, circles and polygons: the direction
// input, the acceleration and the axis switches, each set for all of them at once. Null for a
// group without one; the shapes are those of the group when built.
gui::ComponentPtr MakeFiniteGeomController(const GroupPtr& group);

} // namespace app
