#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The bodies the widget factory makes by widget ID that no window has filled in yet: each
// gives null, so its window shows only its title bar. Those without a group never see one.
gui::ComponentPtr MakeOptions(const GroupPtr& group);
gui::ComponentPtr MakeColorOptions(const GroupPtr& group);
gui::ComponentPtr MakeFiniteGeomActions(const GroupPtr& group);
gui::ComponentPtr MakeCSGMenu(const GroupPtr& group);
gui::ComponentPtr MakeDirectCSGMenu(const GroupPtr& group);
gui::ComponentPtr MakeCSGToolOptions();
gui::ComponentPtr MakeCSGBrushToolOptions();

} // namespace app
