/*
 * Wraps a component in a titled window, places it at the mouse and hands it to the shell as a
 * pop-up; the load dialog is such a window around a scene browser.
 */
#include "app/widgets/Dialogs.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/widgets/PopupPlacement.h"
#include "app/widgets/SceneFinder.h"
#include "app/widgets/Window.h"

namespace app
{

void ShowDialogWindow(const util::String& titleKey, const gui::ComponentPtr& body, bool closeButton)
{
    const WindowPtr window(new Window(Language::GetInstance()->Translate(titleKey), 0));
    window->AddChild(body);
    if (closeButton)
        window->AddCloseButton();
    Shell& shell = GetShell();
    // Placed once the body and button are in, as both count towards its size.
    PlaceAtMouse(util::SharedPtr<const gui::Component>(&shell.GetGUIComponent()),
                 gui::ComponentPtr(window.Get()));
    shell.AddPopup(gui::ComponentPtr(window.Get()));
}

void ShowLoadSceneDialog()
{
    ShowDialogWindow("LoadSceneMenu", gui::ComponentPtr(new SceneFinder(false)), true);
}

} // namespace app
