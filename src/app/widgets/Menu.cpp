/*
 * Implements a button that opens a popup beside itself. Whether it is open is not stored but read
 * from the popup being a child. Clicks and hovers both lead to Open, which makes the popup if
 * needed, attaches and places it, and then tells the manager, which in turn calls SetOpen on its
 * menus. Update measures the hover against m_lastOffTime, while Click measures against m_openTime.
 */
#include "app/widgets/Menu.h"

#include "app/base/Shell.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/MenuManager.h"
#include "gui/LookAndFeel.h"
#include "gui/components/WobbleComponent.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/Time.h"

#include <algorithm>

namespace app
{

namespace
{

const math::Vec2 kIconOuterSize(16, 16);
const math::real kGlyphSize = 16;
const math::real kRowSpacing = 4;
const double kHoverDelay = 0.25;
// A click this soon after opening, as right after a hover opened the menu, keeps it open.
const double kClickTolerance = 0.4;
// The popup never covers the menu bar's strip.
const math::real kMinPopupY = 32;
const math::TVector4<float> kOpenShade(0.6f, 0.6f, 0.6f, 1);

gui::ComponentPtr MakeRow(const util::String& icon, const util::String& label)
{
    const gui::ComponentPtr row(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(0, kRowSpacing))));
    row->AddChild(MakeSizedIcon(icon, kIconOuterSize));
    row->AddChild(MakeSizedLabel(label, math::Vec4(1, 1, 1, 1), kGlyphSize));
    return row;
}

} // namespace

// m_openTime copies m_lastOffTime, which works because the latter is declared first. The OnResize
// call reaches PlacePopup, which returns at once as no popup is attached yet.
Menu::Menu(const util::String& icon, const util::String& label, const gui::ComponentPtr& popup,
           const PopupMaker& maker)
    : m_maker(maker), m_popup(popup), m_hovered(false), m_hoverArmed(true),
      m_lastOffTime(util::GetTime()), m_openTime(m_lastOffTime)
{
    CODE_ASSERT(popup || maker);
    AddChild(MakeRow(icon, label));
    AddChild(MakeSizedIcon("rightarrow", kIconOuterSize));
    SetBorder(gui::LookAndFeel::GetInstance()->GetButtonBorder());
    OnResize();
    SetLayout(gui::LayoutPtr(new gui::BorderLayout(0, 0)));
    DoLayout();
}

Menu::~Menu() = default;

bool Menu::IsOpen() const
{
    return m_popup && HasChild(m_popup);
}

void Menu::Open()
{
    if (IsOpen())
        return;
    if (!m_popup)
        m_popup = m_maker();
    CODE_ASSERT(m_popup);
    // Keeps the popup out of the button's BorderLayout. Its own layout is validated next because
    // PlacePopup needs its final size.
    m_popup->SetExcludeFromLayout(true);
    m_popup->ValidateLayout();
    AddChild(m_popup);
    PlacePopup();
    m_openTime = util::GetTime();
    // The popup must already be a child here: OpenOnly calls SetOpen(true) on this menu too, and
    // only the IsOpen test keeps that from calling Open again.
    const util::LockPtr<MenuManager> manager(m_menuManager);
    if (manager.Get())
        manager->OpenOnly(this);
    BringToFront();
}

void Menu::Close()
{
    if (IsOpen())
        RemoveChild(m_popup);
    // Restarts the hover delay, so a menu closed by its manager under a resting pointer does not
    // reopen at once.
    m_lastOffTime = util::GetTime();
}

void Menu::SetOpen(bool open)
{
    if (open && !IsOpen())
        Open();
    else if (!open && IsOpen())
        Close();
}

void Menu::SetMenuManager(MenuManager* manager)
{
    m_menuManager = util::WeakPtr<MenuManager>(manager);
}

// Both edge tests use the place beside the button; sizes are outer sizes.
void Menu::PlacePopup()
{
    if (!IsOpen())
        return;
    const math::Vec2 popupSize = m_popup->GetOuterSize();
    const math::Vec2 area = GetShell().GetGUIComponent().GetOuterSize();
    const math::Vec2 buttonSize = GetOuterSize();
    const math::Mat3 toLocal = GetTransform();
    const math::Mat3 toGUI = math::Inverted(toLocal);
    // With a 100x20 button at GUI (700, 500), a 150x200 popup and an 800x600 area, the right end
    // would be 950 and the bottom 700. The local place becomes (-150, -180), which is GUI (550,
    // 320).
    math::Vec2 place(buttonSize.x, 0);
    const math::Vec2 beside = math::TransformPoint(toGUI, place);
    if (beside.x + popupSize.x > area.x)
        place.x = -popupSize.x;
    if (beside.y + popupSize.y > area.y)
        place.y = buttonSize.y - popupSize.y;
    math::Vec2 guiPlace = math::TransformPoint(toGUI, place);
    // Applied last and in GUI coordinates, so these limits win over the edge tests when the popup
    // fits on neither side.
    guiPlace.x = std::max<math::real>(guiPlace.x, 0);
    guiPlace.y = std::max(guiPlace.y, kMinPopupY);
    // Jumps to the place instead of swinging there.
    gui::WobbleComponent* wobble = dynamic_cast<gui::WobbleComponent*>(m_popup.Get());
    if (wobble)
        wobble->SetWobble(false);
    m_popup->SetPosition(math::TransformPoint(toLocal, guiPlace));
    if (wobble)
        wobble->SetWobble(true);
}

void Menu::DrawComp()
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor kept;
    if (IsOpen())
        renderer.SetColor(math::Multiply(kept.Get(), kOpenShade));
    gui::Component::DrawComp();
}

void Menu::Update(math::real dt)
{
    gui::AbstractButton::Update(dt);
    const double now = util::GetTime();
    m_hovered = IsMouseOver();
    // The time is renewed in each update without the pointer, so the difference below is the
    // length of the current hover.
    if (!m_hovered)
    {
        m_hoverArmed = true;
        m_lastOffTime = now;
    }
    if (!IsOpen() && m_hoverArmed && m_hovered && now - m_lastOffTime >= kHoverDelay)
        Open();
}

void Menu::OnResize()
{
    gui::AbstractButton::OnResize();
    PlacePopup();
}

void Menu::Click()
{
    // When a hover opened the menu and a click follows 0.2 s later, the test fails and Open
    // returns without effect, leaving the popup shown.
    if (IsOpen() && m_popup->GetColor().w == 1 && util::GetTime() - m_openTime > kClickTolerance)
    {
        // Otherwise the pointer, still on the button, would reopen the menu after the hover delay.
        m_hoverArmed = false;
        Close();
        return;
    }
    Open();
}

} // namespace app
