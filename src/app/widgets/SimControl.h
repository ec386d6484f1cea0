#pragma once

#include "gui/Forward.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The standing controls and read-outs. The groups are ignored but by the entity information.

// One row, centred across: undo list, undo, redo, redo list, play/pause, the zoom slider,
// the zoom and pan handles, the gravity and air switches.
gui::ComponentPtr MakeSimControl(const GroupPtr& group);
// The simulation's information text in the fixed font, refreshed every frame.
gui::ComponentPtr MakeSimInfo(const GroupPtr& group);
// The sixteen tool icons in three groups; building it selects the move tool.
gui::ComponentPtr MakeToolbar();
// The help text of the current language, read-only.
gui::ComponentPtr MakeHelp(const GroupPtr& group);
gui::ComponentPtr MakeEntityInfo(const GroupPtr& group);

} // namespace app
