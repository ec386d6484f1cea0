#pragma once

#include "gui/Component.h"

namespace app
{

// The body of the "EntityOptions" window: the menu of the scene's selection, the background
// menu while nothing is selected. It builds itself anew at every change of the selection,
// at most once a frame, and is built anew when the menus close after an action; a tool may
// show its option panel in it until then.
class ContextMenu : public gui::Component
{
public:
    // Built for the present selection, then the newest context menu.
    ContextMenu();
    ~ContextMenu() override;

    // The children replaced by the menu of the present selection.
    void Rebuild();

    // The most recently made context menu while it lives.
    static util::WeakPtr<ContextMenu> s_current;
};

using ContextMenuPtr = util::SharedPtr<ContextMenu>;

// The body maker of "EntityOptions".
gui::ComponentPtr MakeContextMenu();

} // namespace app
