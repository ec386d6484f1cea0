/*
 * Holds a column of menus and keeps at most the one just opened showing. AddMenu gives each menu a
 * way back to the manager, through which Menu::Open calls OpenOnly.
 */
#include "app/widgets/MenuManager.h"

#include "app/base/Language.h"
#include "app/scene/Group.h"
#include "app/widgets/Widget.h"

#include <boost/bind/bind.hpp>

namespace app
{

MenuManager::MenuManager() : gui::Component(gui::LayoutPtr()) {}

MenuManager::~MenuManager()
{
    m_menus.clear();
}

void MenuManager::AddMenu(const MenuPtr& menu)
{
    m_menus.push_back(menu);
    AddChild(gui::ComponentPtr(menu.Get()));
    menu->SetMenuManager(this);
}

void MenuManager::OpenOnly(Menu* menu)
{
    // The calling menu is already open, so its SetOpen(true) changes nothing.
    for (const MenuPtr& entry : m_menus)
        entry->SetOpen(entry.Get() == menu);
}

MenuManagerPtr CreateMenuManager()
{
    const MenuManagerPtr manager(new MenuManager);
    manager->SetLayout(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0)));
    manager->DoLayout();
    return manager;
}

void AddSubmenu(const MenuManagerPtr& manager, const util::String& icon,
                const util::String& buttonKey, const util::String& titleKey,
                const util::String& widgetID, const GroupPtr& group)
{
    // The label is translated now, but the popup is null and made by the bound function on first
    // opening. The bind's copies keep the group alive as long as the menu.
    const MenuPtr menu(new Menu(icon, Language::GetInstance()->Translate(buttonKey) + "...",
                                gui::ComponentPtr(),
                                boost::bind(&CreateSubmenuWidget, titleKey, widgetID, group)));
    manager->AddMenu(menu);
}

gui::ComponentPtr CreateSubmenuWidget(const util::String& titleKey, const util::String& widgetID,
                                      const GroupPtr& group)
{
    return gui::ComponentPtr(Widget::CreateTranslated(titleKey, widgetID, group).Get());
}

} // namespace app
