#pragma once

#include "app/widgets/Menu.h"
#include "gui/Component.h"
#include "util/String.h"

#include <vector>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A column of menu entries that knows its popup menus, so that opening one closes the
// others; its builder gives it its layout. Plain buttons are children but no menus of it.
class MenuManager : public gui::Component
{
public:
    MenuManager();
    // The menus go before the component.
    ~MenuManager() override;

    // Appended, added as a child and told of its manager.
    void AddMenu(const MenuPtr& menu);
    // That menu opens and every other closes, in list order.
    void OpenOnly(Menu* menu);

    const std::vector<MenuPtr>& GetMenus() const { return m_menus; }

private:
    std::vector<MenuPtr> m_menus;
};

using MenuManagerPtr = util::SharedPtr<MenuManager>;

// The builders' start: an empty manager laid out as one column without spacing.
MenuManagerPtr CreateMenuManager();

// A menu of the icon labelled with the translated button key and "...", whose popup, made on
// its first opening, is the widget window of the identifier for the group, titled by the
// title key.
void AddSubmenu(const MenuManagerPtr& manager, const util::String& icon,
                const util::String& buttonKey, const util::String& titleKey,
                const util::String& widgetID, const GroupPtr& group);
gui::ComponentPtr CreateSubmenuWidget(const util::String& titleKey, const util::String& widgetID,
                                      const GroupPtr& group);

} // namespace app
