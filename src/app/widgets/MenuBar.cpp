/*
 * Fills the menu bar with the buttons of the main windows and provides the functions that place
 * those windows. Each button gets a window identifier and a placement callback, either a fixed
 * position bound by MakeFixedPlacement or PlaceCentred. Three of the buttons are kept as members
 * because ShowEntityOptions and ResetWidgets open their windows from code. The small factories at
 * the end build parts for other widgets.
 */
#include "app/widgets/MenuBar.h"

#include "app/base/FileNames.h"
#include "app/base/Meta.h"
#include "app/base/Shell.h"
#include "app/widgets/LayerFilterWidget.h"
#include "app/widgets/ScriptMenu.h"
#include "app/widgets/Widget.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"

#include <boost/bind/bind.hpp>

namespace app
{

namespace
{

// A row, its entries centred across it, the bar exactly as large as its content.
const int kBarFlags = 0x1a;
const math::real kBarSpacing = 6;
// A row, centred across, never smaller than its content.
const int kLogoFlags = 0x0a;
const int32_t kHelpKey = 282;
// Room kept right of and below a centred window, for the bar and the start windows.
const math::Vec2 kCentreOffset(100, 200);

} // namespace

MenuBar::MenuBar() : gui::Component(gui::LayoutPtr(new gui::ListLayout(kBarFlags, kBarSpacing)))
{
    SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    OnResize();
    DoLayout();
    // Returns the button it added, so that the calls below can also store it in a member.
    const auto add = [this](const WidgetToggleButtonPtr& button)
    {
        AddChild(gui::ComponentPtr(button.Get()));
        return button;
    };
    // Only builds the button, without adding it; the help entry needs this gap to get its hot key
    // first.
    const auto entry = [](const char* titleKey, const util::String& id, const char* buttonKey,
                          const WidgetPlacement& placement, const char* icon = "") {
        return WidgetToggleButtonPtr(
            new WidgetToggleButton(titleKey, id, buttonKey, placement, icon));
    };
    add(entry("FileTitle", WIDGET_FILE, "FileButton", MakeFixedPlacement(math::Vec2(0, 31)),
              "down_arrow"));
    m_toolbarButton =
        add(entry("", WIDGET_TOOLBAR, "ToolbarButton", MakeFixedPlacement(math::Vec2(0, 31))));
    m_simControlButton = add(entry("SimControlTitle", WIDGET_SIM_CONTROL, "SimControlButton",
                                   MakeFixedPlacement(math::Vec2(0, 70))));
    m_entityOptionsButton =
        add(entry("EntityOptionsTitle", WIDGET_ENTITY_OPTIONS, "EntityOptionsButton",
                  MakeFixedPlacement(math::Vec2(0, 117))));
    // Passed as a function, so the centre is worked out from the screen size at the time of
    // placing, not when the bar is built.
    add(entry("OptionsTitle", WIDGET_OPTIONS, "OptionsButton", &PlaceCentred));
    const WidgetToggleButtonPtr help =
        entry("HelpTitle", WIDGET_HELP, "HelpButton", MakeFixedPlacement(math::Vec2(32, 149)));
    help->m_hotKeys.insert(kHelpKey);
    add(help);
    add(entry("AboutTitle", WIDGET_ABOUT, "AboutButton", &PlaceCentred));
    AddChild(gui::ComponentPtr(new WidgetVisibilityButton));
    const gui::ComponentPtr logo(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(kLogoFlags, 0))));
    logo->AddChild(gui::ComponentPtr(MakeScaledIcon("logos/tarnelo_vexo_edition_16px", 16).Get()));
    logo->AddChild(gui::ComponentPtr(
        new gui::Label(" " + Meta::GetInstance()->GetVersion(), math::Vec4(1, 1, 1, 1))));
    AddChild(logo);
}

MenuBar::~MenuBar() = default;

void MenuBar::ShowEntityOptions()
{
    // A window that is already there is left as it is.
    if (!GetShell().FindWidget(WIDGET_ENTITY_OPTIONS))
        m_entityOptionsButton->OpenWidget();
}

void MenuBar::ResetWidgets()
{
    Shell& shell = GetShell();
    // Removes windows while iterating, so it relies on GetWidgets giving a list that RemoveWindow
    // does not alter.
    for (const WidgetPtr& widget : shell.GetWidgets())
        shell.RemoveWindow(gui::ComponentPtr(widget.Get()));
    // Comes after the removal, so that these three open anew; the file, options, help and about
    // windows stay closed.
    m_toolbarButton->OpenWidget();
    m_simControlButton->OpenWidget();
    m_entityOptionsButton->OpenWidget();
}

void SetWidgetPosition(const WidgetPtr& widget, const math::Vec2& position)
{
    widget->SetPosition(position);
}

WidgetPlacement MakeFixedPlacement(const math::Vec2& position)
{
    // The position is copied into the callback, and the placeholder takes the widget when the
    // callback is run.
    return boost::bind(&SetWidgetPosition, boost::placeholders::_1, position);
}

void PlaceCentred(const WidgetPtr& widget)
{
    // Must precede the reading of the outer size, so that the restored window is what gets
    // centred.
    widget->Restore();
    const math::Vec2 screen = gui::GUI::GetInstance()->GetRoot()->GetSize();
    const math::Vec2 outer = widget->GetOuterSize();
    // A 400x300 window on an 800x600 screen gives x = 400 - 200 - 100 = 100 and y = 300 - 150 -
    // 200 = -50, which is then raised to 0.
    const math::Vec2 place = screen / 2 - outer / 2 - kCentreOffset;
    widget->SetPosition(
        math::Vec2(std::max<math::real>(place.x, 0), std::max<math::real>(place.y, 0)));
}

util::SharedPtr<gui::Icon> MakeScaledIcon(const util::String& name, math::real height)
{
    const util::SharedPtr<gui::Icon> icon(new gui::Icon(name));
    const math::Vec2 size = icon->GetSize();
    // Guards the division. A 64x32 picture at height 16 becomes 16 * 64 / 32 = 32 wide.
    if (size.y > 0)
        icon->SetSize(math::Vec2(height * size.x / size.y, height));
    return icon;
}

// Lets callers create the widget with only the forward declaration in the header.
util::SharedPtr<LayerFilterWidget> MakeLayerFilterWidget()
{
    return util::SharedPtr<LayerFilterWidget>(new LayerFilterWidget);
}

gui::ComponentPtr MakeScriptMenu(const GroupPtr& group)
{
    return gui::ComponentPtr(new ScriptMenu(group));
}

} // namespace app
