#pragma once

namespace app
{

// A new user group of the selected entities, one undo step "UndoGroupAssignment"; the water
// of the selection stays out of it. False, recording nothing, when no entity is selected.
bool GroupSelection();
// The selected entities and water taken out of every user group but the selection, an
// emptied group leaving the scene; one undo step "UndoGroupRemoval". False, recording
// nothing, when no group changed.
bool UngroupSelection();

} // namespace app
