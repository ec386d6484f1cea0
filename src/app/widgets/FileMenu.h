#pragma once

#include "gui/Forward.h"
#include "util/String.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The "File" body: a column of commands on the scene and the program, those of a higher
// "level" and those "trapUser" hides left out as the settings stand when it is made. Every
// icon entry removes the File window after its own action; the language entry opens its list
// beside itself and leaves the window open. The group is ignored.
gui::ComponentPtr MakeFileMenu(const GroupPtr& group);
// A flag and the name of every language file, in the directory's order, and a note on more
// translations; a choice sets "language" of "App" and closes the menus.
gui::ComponentPtr MakeLanguageMenu();

// "?os=", "&version=" and "&language=" with the platform, the version and the language last
// loaded, each percent-encoded but for letters, digits and "-._~".
util::String MakeWebQuery();
util::String PercentEncode(const util::String& text);
// The page with the query in the browser, then the menus close; a browser that cannot start
// is logged.
void OpenFindMoreScenesPage();
void OpenUpdatePage();
void OpenProductPage();

// An open "SimInfo" goes at once, else one opens at (0, 92).
void ToggleSimInfo();
// An open "File" goes at once, without fading.
void CloseFileWidget();
// The about text, read-only.
util::SharedPtr<gui::TextBox> MakeAboutTextBox();

} // namespace app
