#pragma once

#include "gui/Forward.h"
#include "gui/components/AbstractButton.h"
#include "util/String.h"

#include <boost/function.hpp>

namespace app
{

class MenuManager;

// Makes a menu's popup on its first opening.
using PopupMaker = boost::function<gui::ComponentPtr()>;

// A menu entry: an icon, a text and an arrow pointing right, which on a click or after a
// short hover shows its popup beside itself. The popup is a child of the button, so it moves,
// draws and hears input with it; the menu is open exactly while the popup is its child.
// Opening one menu of a manager closes the manager's others.
class Menu : public gui::AbstractButton
{
public:
    // The popup may be null and the maker empty, not both.
    Menu(const util::String& icon, const util::String& label, const gui::ComponentPtr& popup,
         const PopupMaker& maker);
    ~Menu() override;

    bool IsOpen() const;
    // The popup made on the first opening only, placed beside the button; the manager's
    // other menus close and the button comes to the front. Nothing when open.
    void Open();
    // The popup stays the menu's own.
    void Close();
    void SetOpen(bool open);
    // Right of the button level with its top, or left of it at the application's right edge
    // and bottom-aligned with it at the bottom edge; never left of GUI x 0 or above y 32.
    void PlacePopup();
    void SetMenuManager(MenuManager* manager);

    // Darkened while open.
    void DrawComp() override;
    // An armed hover of a quarter second opens the menu.
    void Update(math::real dt) override;
    // The open popup follows the button.
    void OnResize() override;
    // Closes an opaque popup shown for longer than the click tolerance, and disarms the hover
    // until the pointer has left; else opens. No click callbacks.
    void Click() override;

    const gui::ComponentPtr& GetPopup() const { return m_popup; }
    bool IsHoverArmed() const { return m_hoverArmed; }

private:
    util::WeakPtr<MenuManager> m_menuManager;
    PopupMaker m_maker;
    gui::ComponentPtr m_popup;
    bool m_hovered;
    bool m_hoverArmed;
    // Seconds, by util::GetTime.
    double m_lastOffTime;
    double m_openTime;
};

using MenuPtr = util::SharedPtr<Menu>;

} // namespace app
