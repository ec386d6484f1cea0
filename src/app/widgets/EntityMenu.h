#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// Fills the context menu for the group: the background menu when the group holds nothing,
// else the direct edits of the group and the option submenus that its kinds of entities and
// the interface level call for.
void MakeEntityMenu(gui::Component* menu, const GroupPtr& group);

} // namespace app
