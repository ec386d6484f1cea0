#pragma once

#include "gui/Component.h"

namespace app
{

// The bar along the top of the application GUI. Until the menus are built it is an empty
// component as wide as its parent; its windows' operations do nothing.
class MenuBar : public gui::Component
{
public:
    MenuBar() : gui::Component(gui::LayoutPtr()) {}

    void OnParentResized() override;
    // Opens the context menu of the selection.
    void ShowEntityOptions() {}
    // The start layout of its windows.
    void ResetWidgets() {}
};

using MenuBarPtr = util::SharedPtr<MenuBar>;

} // namespace app
