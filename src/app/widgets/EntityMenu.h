#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// Fills the context menu for the group: the background menu when the group holds nothing;
// until the entries of a selection are built, nothing otherwise.
void MakeEntityMenu(gui::Component* menu, const GroupPtr& group);

} // namespace app
