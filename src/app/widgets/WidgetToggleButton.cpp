/*
 * Builds two buttons that steer the widget windows through the shell. The first keeps no pointer
 * to its window but looks it up by identifier at each draw and each click, so its brightness and
 * its action follow the window however it was opened or closed. The second asks the shell every
 * frame whether the windows are shown and passes the answer to its own SetState, which brings
 * label, colour and layout into line.
 */
#include "app/widgets/WidgetToggleButton.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "app/widgets/Tooltip.h"
#include "app/widgets/Widget.h"
#include "gui/Layout.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Profiler2.h"

#include <GL/gl.h>

#include <algorithm>

namespace app
{

namespace
{

// A row, each entry centred across it and the row fitted to its content.
const int kRowFlags = 0x1a;
// The visibility button takes exactly its label's size, shrinking too.
const int kFittedRowFlags = gui::Layout::FitContent;
const math::Vec4 kWhite(1, 1, 1, 1);
const math::Vec4 kHiddenRed(1, 0.1f, 0.1f, 1);
const math::Vec2 kMaxIconSize(8, 16);

// Shrunk to fit the box, keeping the picture's proportions.
void FitIcon(gui::Icon& icon)
{
    const math::Vec2 size = icon.GetSize();
    // A picture without a size keeps it, since the divisions below need both sides above zero.
    if (size.x <= 0 || size.y <= 0)
        return;
    // The tighter side decides: a 32 x 32 picture gives min(0.25, 0.5, 1) = 0.25 and becomes 8 x
    // 8. The 1 keeps a small picture from being enlarged.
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

void WidgetToggleButton::Draw()
{
    const rendering::KeepColor kept;
    const rendering::AttribScope current(GL_CURRENT_BIT);
    const float t = GetShell().FindWidget(m_widgetID) ? 0.5f : 1.0f;
    const math::Vec4& c = kept.Get();
    // Scales the colour in force rather than setting a fixed one, and leaves alpha alone, so a
    // fade applied further up still shows.
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(c.x * t, c.y * t, c.z * t, c.w));
    gui::Button::Draw();
}

void WidgetToggleButton::Click()
{
    // The callbacks run before the lookup, so a window they open or close already counts in the
    // choice below.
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
    // A hidden layer is shown first, or the new window would join it unseen.
    shell.SetWidgetsVisible(true);
    const WidgetPtr widget = Widget::CreateTranslated(m_titleKey, m_widgetID, GroupPtr());
    m_placement(widget);
    shell.AddWindow(widget);
}

WidgetVisibilityButton::WidgetVisibilityButton()
    : m_label(new gui::Label(Language::GetInstance()->Translate("HideWindows"), kWhite))
{
    SetListLayout(kFittedRowFlags);
    AddChild(gui::ComponentPtr(m_label.Get()));
    // Shown until the first frame tells otherwise: the bar is built while the application
    // itself is still being made, and a hide before that frame must still change the label.
    gui::AbstractToggleButton::ApplyState(On);
}

WidgetVisibilityButton::~WidgetVisibilityButton() = default;

void WidgetVisibilityButton::Draw()
{
    const rendering::KeepColor kept;
    gui::AbstractToggleButton::Draw();
}

void WidgetVisibilityButton::Update(math::real dt)
{
    PROFILE2_SECTION("WidgetVisibilityButton::Update");
    gui::AbstractToggleButton::Update(dt);
    // Polled each frame; an unchanged state returns at once in SetState, so the label and layout
    // are touched on a change alone.
    SetState(GetShell().AreWidgetsVisible() ? On : Off);
}

void WidgetVisibilityButton::SetState(int state)
{
    if (state == GetState())
        return;
    const bool visible = state == On;
    // After a change seen by Update the shell already has this value and the call repeats it; for
    // another caller this is what switches the layer.
    GetShell().SetWidgetsVisible(visible);
    m_label->SetText(Language::GetInstance()->Translate(visible ? "HideWindows" : "ShowWindows"));
    gui::TextStyle style = m_label->GetTextStyle();
    style.color = visible ? kWhite : kHiddenRed;
    m_label->SetTextStyle(style);
    // The two texts can differ in width, and the button is fitted to its label.
    DoLayout();
    gui::AbstractToggleButton::SetState(state);
}

} // namespace app
