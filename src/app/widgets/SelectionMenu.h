#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The body of the "Selection" window for the group: saving it as a Vexolet, narrowing the
// selection to one kind, selecting alike or the rest, the drawing order, grouping, and whether
// the camera and gravity follow it, as far as the group and the interface level call for.
// Built once; its callbacks act on the group object as handed over.
gui::ComponentPtr MakeSelectionMenu(const GroupPtr& group);

} // namespace app
