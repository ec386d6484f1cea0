#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The collision groups of the group's shapes and laser pens, whether they meet water and
// whether the shapes collide with the other scene; null for a group of neither. The entities
// are those of the group when built.
gui::ComponentPtr MakeCollisionOptions(const GroupPtr& group);
// The sky's colour and the clouds switch.
gui::ComponentPtr MakeBackgroundOptions();
// Erasing all water and the water's colour; the same for any group.
gui::ComponentPtr MakeWaterMenu(const GroupPtr& group);

} // namespace app
