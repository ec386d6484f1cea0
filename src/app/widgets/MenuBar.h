#pragma once

#include "app/widgets/WidgetToggleButton.h"
#include "gui/Component.h"

namespace gui
{
class Icon;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;
class LayerFilterWidget;

// The strip at the GUI's top-left corner whose entries open and close the main widget windows,
// hide or show them all, and show the logo with the version.
class MenuBar : public gui::Component
{
public:
    MenuBar();
    ~MenuBar() override;

    // Opens the context menu of the selection unless it is open.
    void ShowEntityOptions();
    // Every widget window removed, then the start windows opened at their places.
    void ResetWidgets();

private:
    WidgetToggleButtonPtr m_toolbarButton;
    WidgetToggleButtonPtr m_simControlButton;
    WidgetToggleButtonPtr m_entityOptionsButton;
};

using MenuBarPtr = util::SharedPtr<MenuBar>;

void SetWidgetPosition(const WidgetPtr& widget, const math::Vec2& position);
WidgetPlacement MakeFixedPlacement(const math::Vec2& position);
// Left of and above the screen's centre, never off its left or top edge.
void PlaceCentred(const WidgetPtr& widget);

// The texture's picture at the height, keeping its proportions; a picture without height keeps
// its own size.
util::SharedPtr<gui::Icon> MakeScaledIcon(const util::String& name, math::real height);

util::SharedPtr<LayerFilterWidget> MakeLayerFilterWidget();
gui::ComponentPtr MakeScriptMenu(const GroupPtr& group);

} // namespace app
