#include "app/widgets/ContextMenu.h"

#include "app/scene/Scene.h"
#include "app/widgets/EntityMenu.h"

namespace app
{

namespace
{

// A column exactly as large as its menu.
const int kColumnFitted = gui::Layout::Vertical | gui::Layout::FitContent;

} // namespace

util::WeakPtr<ContextMenu> ContextMenu::s_current;

// Owned by the menu, the callback leaves the scene's set when the menu dies.
ContextMenu::ContextMenu() : gui::Component(gui::LayoutPtr())
{
    Scene::GetInstance()->m_selectionChangedCallbacks.Add(
        util::MakeCallback(&ContextMenu::Rebuild, this));
    Rebuild();
    SetLayout(gui::LayoutPtr(new gui::ListLayout(kColumnFitted, 0)));
    DoLayout();
    s_current = util::WeakPtr<ContextMenu>(this);
}

ContextMenu::~ContextMenu() = default;

void ContextMenu::Rebuild()
{
    MakeEntityMenu(this, Scene::GetInstance()->m_selection);
}

gui::ComponentPtr MakeContextMenu()
{
    return gui::ComponentPtr(new ContextMenu);
}

} // namespace app
