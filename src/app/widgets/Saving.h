#pragma once

#include "gui/Forward.h"
#include "util/String.h"

#include <functional>

namespace gui
{
class Button;
class TextBox;
} // namespace gui

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The save dialogs of scenes and Vexolets: a name, an author and a description typed into
// one dialog body, a path made from the name in the kind's directory, a question before an
// existing file is replaced, then the save, whose outcome goes to the log.

// What a dialog's Save does with the name, author and description as they are typed.
using SaveFunction = std::function<void(util::String, util::String, util::String)>;

// Ends in ".vxn" or ".vxz", either in any case.
bool HasSceneFileEnding(const util::String& name);
// A name without '/' lies in the directory (a backslash is no separator); ".vxz" is added
// without a scene ending. The name is cut in place to what a title shows: without the
// directory in front (any case), then without its scene ending.
util::String GetSaveFilePath(util::String& name, const util::String& directory);

// Fields for the name, author and description, shown with the file information's texts, and
// Cancel and Save; Save, or Enter in the name or author field, hands the texts to the
// function. Tab moves on through the three fields, Shift+Tab back. The name field edits.
gui::ComponentPtr MakeSaveDialog(const SaveFunction& save);
// "Cancel" in red; it closes the menus.
util::SharedPtr<gui::Button> MakeCancelButton();
// Tab in a field: with Shift the previous one edits, else the next, its cursor at the end.
void SwitchTextBoxFocus(gui::TextBox* previous, gui::TextBox* next);

// The dialogs' Save functions: the menus close, the name becomes a path in the scene (or
// Vexolet) directory, and the save runs once an existing file may be replaced.
void OnSaveSceneDialog(util::String name, util::String author, util::String description);
void OnSaveVexoletDialog(GroupPtr group, util::String name, util::String author,
                         util::String description);
// The action at once when no file of the path is on disk; else a question centred in the
// application whose "yes" (y) runs it and whose "no" (n) closes the question.
void AskOverwrite(const util::String& path, const std::function<void()>& action);

// The scene's title, author and description and the file information take the texts and
// the path, then the scene is written and the menus close. A failure is logged, and the
// steps after it are skipped: an open question stays for another try.
void DoSaveScene(const util::String& title, const util::String& author,
                 const util::String& description, const util::String& path);
// The same for a group: only the file information's texts change before the write.
void DoSaveVexolet(const GroupPtr& group, const util::String& title, const util::String& author,
                   const util::String& description, const util::String& path);

// The Vexolet dialog for the group, beside the pointer, without a close button.
void MakeSaveVexoletMenu(const GroupPtr& group);
// The scene dialog beside the pointer, with a close button.
void ShowSaveDialog();

} // namespace app
