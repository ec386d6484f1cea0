#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The "Options" body: the program-wide settings in the tabs "Interface", "Simulation",
// "Rendering", "Visualization", "Layers" and "Defaults", each control bound both ways to its
// service's attribute. Which controls show follows the GUI level and whether a joystick is
// open when it is built. The group is not used; never null.
gui::ComponentPtr MakeOptions(const GroupPtr& group);

} // namespace app
