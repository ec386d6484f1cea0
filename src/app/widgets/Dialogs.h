#pragma once

#include "gui/Forward.h"
#include "util/String.h"

namespace app
{

// The body in a window titled with the key's translation, beside the pointer and inside the
// application, as the one pop-up (the menus close first).
void ShowDialogWindow(const util::String& titleKey, const gui::ComponentPtr& body,
                      bool closeButton);
// The scene browser in such a window, with a close button.
void ShowLoadSceneDialog();

} // namespace app
