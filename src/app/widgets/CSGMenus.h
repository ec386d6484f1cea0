#pragma once

#include "app/scene/CSG.h"
#include "gui/Forward.h"
#include "util/String.h"

namespace gui
{
class RadioGroup;
using RadioGroupPtr = util::SharedPtr<RadioGroup>;
} // namespace gui

namespace app
{

class CSGOpRadioButton;
class CSGTool;

// The boolean operations of a group's shapes on the scene, and the options of the two boolean
// tools. Every body lists the operations in one order: cut, intersect, difference, union.

// "CSGMenu": each button applies its operation with the group, then arms the boolean tool with
// it and a copy of the group, selects the tool and closes the menus. The group owns the
// buttons' callbacks, so it must not be null.
gui::ComponentPtr MakeCSGMenu(const GroupPtr& group);
// "DirectCSGMenu": each button applies its operation with the group and nothing more.
gui::ComponentPtr MakeDirectCSGMenu(const GroupPtr& group);
// "CSGToolOptions": the operation of the switcher's boolean tool and its "scale", in a range
// about the scale it has now.
gui::ComponentPtr MakeCSGToolOptions();
// "CSGBrushToolOptions": the brush's radius and eraser, from GUI level 2 its overdraw and from
// level 3 its calligraphy; null when the switcher has no boolean brush.
gui::ComponentPtr MakeCSGBrushToolOptions();

// The click of a "CSGMenu" button: one step "UndoCSGTool" where the scene changed, then the
// tool armed, selected and the menus closed whatever changed. Nothing without a boolean tool.
void ApplyCSGAndSelectTool(CSG::Operation op, GroupPtr group);
// The click of a "DirectCSGMenu" button: one step of the name where the scene changed.
void ApplyCSGWithGroup(util::String undoName, CSG::Operation op, GroupPtr group);
// One "DirectCSGMenu" button, its callback owned by the parent, added to the parent.
void AddCSGButton(const gui::ComponentPtr& parent, const util::String& icon,
                  const util::String& key, CSG::Operation op, const GroupPtr& group);
// A radio button of the operation for the tool, labelled by the key's translation.
util::SharedPtr<CSGOpRadioButton> MakeCSGOpRadioButton(const gui::RadioGroupPtr& group,
                                                       const util::String& icon,
                                                       const util::String& key, CSGTool& tool,
                                                       CSG::Operation op);

} // namespace app
