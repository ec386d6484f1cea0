#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The bodies the widget factory makes by widget ID that no window has filled in yet: each
// gives null, so its window shows only its title bar. Those without a group never see one.
gui::ComponentPtr MakeEntityInfo(const GroupPtr& group);
gui::ComponentPtr MakeToolbar();
gui::ComponentPtr MakeFileMenu(const GroupPtr& group);
gui::ComponentPtr MakeHelp(const GroupPtr& group);
gui::ComponentPtr MakeSimControl(const GroupPtr& group);
gui::ComponentPtr MakeSimInfo(const GroupPtr& group);

} // namespace app
