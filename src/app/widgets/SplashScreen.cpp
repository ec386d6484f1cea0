/*
 * Shows a stacked panel whose opacity follows the time since it was built. Draw scales the current
 * colour by GetFadeFactor, while Update watches the same clock. With auto-close on, both the
 * timeout and a click end in Close, which queues the removal so that the parent's children do not
 * change in the middle of an update or an event.
 */
#include "app/widgets/SplashScreen.h"

#include "app/base/Meta.h"
#include "core/Subsystem.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "input/Events.h"
#include "rendering/Renderer.h"
#include "util/Time.h"

#include <boost/bind/bind.hpp>

namespace app
{

namespace
{

// A column, its entries centred across it.
const int kColumnFlags = 11;
const math::Vec4 kWhite(1, 1, 1, 1);

// The parent may hold the last reference.
void RemoveFrom(const util::WeakPtr<gui::Component>& parent,
                const util::WeakPtr<gui::Component>& child)
{
    // Both pointers are weak because either component may be gone by the time the queued call
    // runs; then nothing is removed.
    const util::LockPtr<gui::Component> self(child);
    const util::LockPtr<gui::Component> locked(parent);
    if (self.Get() && locked.Get())
        locked->RemoveChild(gui::ComponentPtr(self.Get()));
}

} // namespace

SplashScreen::SplashScreen(bool autoClose)
    : gui::Component(gui::LayoutPtr()), m_startTime(util::GetTime()), m_autoClose(autoClose)
{
    SetListLayout(kColumnFlags);
    AddChild(gui::ComponentPtr(new gui::Icon("logos/tarnelo_vexo_edition_stacked")));
    AddChild(gui::ComponentPtr(new gui::Label(Meta::GetInstance()->GetVersion(), kWhite)));
    AddChild(gui::ComponentPtr(new gui::Icon("logos/orvanix")));
    AddChild(gui::ComponentPtr(new gui::Label("", kWhite)));
    // Loading the pictures takes time that the fade-in should not lose.
    m_startTime = util::GetTime();
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::OnKey(const input::KeyEvent& event)
{
    // Calls InputDelegator by name, so any handling in gui::Component is passed over. The drag and
    // click handlers do the same.
    input::InputDelegator::OnKey(event);
}

void SplashScreen::OnDragStart(const input::DragEvent& event)
{
    input::InputDelegator::OnDragStart(event);
}

void SplashScreen::OnDrag(const input::DragEvent& event)
{
    input::InputDelegator::OnDrag(event);
}

void SplashScreen::OnDragEnd(const input::DragEvent& event)
{
    input::InputDelegator::OnDragEnd(event);
}

void SplashScreen::OnClick(const input::ClickEvent& event)
{
    input::InputDelegator::OnClick(event);
    // The children see the click first, and one they have handled does not close the panel.
    if (m_autoClose && !event.handled && IsMouseOver())
    {
        Close();
        event.SetHandled(true);
    }
}

// The tests run in ascending time. With fades of 0.5 and a show time of 5, t = 0.25 gives 0.5, t
// from 0.5 up to 4.5 gives 1, and t = 4.75 gives 0.25 / 0.5 = 0.5.
math::real SplashScreen::GetFadeFactor() const
{
    const double t = util::GetTime() - m_startTime;
    if (t < GetFadeInTime())
        return math::real(t / GetFadeInTime());
    if (!m_autoClose)
        return 1;
    if (t < GetShowTime() - GetFadeOutTime())
        return 1;
    if (t < GetShowTime())
        return math::real((GetShowTime() - t) / GetFadeOutTime());
    // Covers frames drawn after the show time but before the queued removal.
    return 0;
}

void SplashScreen::Draw()
{
    const math::real factor = GetFadeFactor();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor keep;
    if (factor != 1)
    {
        math::TVector4<float> color = renderer.GetColor();
        // Multiplied, not set, so an opacity already in force still counts: 0.8 at factor 0.5
        // becomes 0.4.
        color.w *= factor;
        renderer.SetColor(color);
    }
    gui::Component::Draw();
}

void SplashScreen::Update(math::real dt)
{
    gui::Component::Update(dt);
    if (m_autoClose && util::GetTime() - m_startTime > GetShowTime())
        Close();
}

void SplashScreen::Close()
{
    const util::LockPtr<gui::Component> parent(GetParent());
    if (!parent.Get())
        return;
    const util::CallbackPtr remove(new util::Callback(
        boost::bind(&RemoveFrom, GetParent(), util::WeakPtr<gui::Component>(this)), parent.Get()));
    // Without a subsystem there is no queue, so the removal happens at once and may destroy this
    // object. The callers touch no member after Close.
    if (core::Subsystem::s_instance)
        core::Subsystem::GetInstance()->GetDoLater().Add(remove);
    else
        remove->Call();
}

void ShowSplashScreen()
{
    const util::SharedPtr<SplashScreen> splash(new SplashScreen(true));
    splash->SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    splash->OnResize();
    const gui::ComponentPtr root = gui::GUI::GetInstance()->GetRoot();
    // Border and resize come first because the outer size enters here: a 300 by 200 panel on an
    // 800 by 600 root lands at (250, 200).
    splash->SetPosition(root->GetSize() / 2 - splash->GetOuterSize() / 2);
    root->AddChild(gui::ComponentPtr(splash.Get()));
}

gui::ComponentPtr MakeAbout()
{
    return gui::ComponentPtr(new SplashScreen(false));
}

} // namespace app
