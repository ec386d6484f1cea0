#include "app/widgets/WidgetToggleButton.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "app/widgets/Tooltip.h"
#include "app/widgets/Widget.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"

#include <algorithm>

namespace app
{

namespace
{

// A row, each entry centred across it and the row fitted to its content.
const int kRowFlags = 0x1a;
const math::Vec4 kWhite(1, 1, 1, 1);
const math::Vec2 kMaxIconSize(8, 16);

// Shrunk to fit the box, keeping the picture's proportions.
void FitIcon(gui::Icon& icon)
{
    const math::Vec2 size = icon.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const math::real scale = std::min({kMaxIconSize.x / size.x, kMaxIconSize.y / size.y, 1.0f});
    icon.SetMaxSize(kMaxIconSize);
    icon.SetSize(size * scale);
}

} // namespace

WidgetToggleButton::WidgetToggleButton(const util::String& titleKey, const util::String& widgetID,
                                       const util::String& buttonKey,
                                       const WidgetPlacement& placement, const util::String& icon)
    : m_titleKey(titleKey), m_widgetID(widgetID), m_placement(placement)
{
    SetListLayout(kRowFlags);
    AddChild(
        gui::ComponentPtr(new gui::Label(Language::GetInstance()->Translate(buttonKey), kWhite)));
    if (!icon.empty())
    {
        AddChild(gui::ComponentPtr(new gui::Label(" ", kWhite)));
        const gui::IconPtr picture(new gui::Icon(icon));
        FitIcon(*picture);
        AddChild(gui::ComponentPtr(picture.Get()));
    }
    SetTranslatedTooltip(*this, buttonKey);
}

WidgetToggleButton::~WidgetToggleButton() = default;

void WidgetToggleButton::Click()
{
    gui::AbstractButton::Click();
    Shell& shell = GetShell();
    if (const WidgetPtr open = shell.FindWidget(m_widgetID))
        shell.RemoveWindow(gui::ComponentPtr(open.Get()));
    else
        OpenWidget();
}

void WidgetToggleButton::OpenWidget()
{
    Shell& shell = GetShell();
    shell.CloseMenus();
    shell.SetWidgetsVisible(true);
    const WidgetPtr widget = Widget::CreateTranslated(m_titleKey, m_widgetID, GroupPtr());
    if (m_placement)
        m_placement(widget);
    shell.AddWindow(widget);
}

WidgetVisibilityButton::WidgetVisibilityButton()
    : m_label(new gui::Label(Language::GetInstance()->Translate("HideWindows"), kWhite))
{
    SetListLayout(kRowFlags);
    AddChild(gui::ComponentPtr(m_label.Get()));
    // Shown until the first frame tells otherwise: the bar is built while the application
    // itself is still being made.
    gui::AbstractToggleButton::ApplyState(On);
}

WidgetVisibilityButton::~WidgetVisibilityButton() = default;

void WidgetVisibilityButton::ApplyState(int state)
{
    gui::AbstractToggleButton::ApplyState(state);
    const bool visible = state == On;
    m_label->SetText(Language::GetInstance()->Translate(visible ? "HideWindows" : "ShowWindows"));
    DoLayout();
    GetShell().SetWidgetsVisible(visible);
}

void WidgetVisibilityButton::Update(math::real dt)
{
    gui::AbstractToggleButton::Update(dt);
    const int state = GetShell().AreWidgetsVisible() ? On : Off;
    if (state != GetState())
        SetState(state);
}

} // namespace app
