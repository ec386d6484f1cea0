#include "gui/components/AbstractButton.h"

#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "input/Events.h"
#include "input/Key.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"

#include <GL/gl.h>

namespace gui
{

namespace
{

const math::real kFrameWidth = 2;

// Colour times t, alpha kept.
math::Vec4 Scaled(const math::Vec4& color, float t)
{
    return math::Vec4(color.x * t, color.y * t, color.z * t, color.w);
}

} // namespace

AbstractButton::AbstractButton()
    : Component(LayoutPtr()), m_clickOnPress(false), m_enabled(true), m_pressed(false)
{
    SetBorder(LookAndFeel::GetInstance()->GetButtonBorder());
    OnResize();
    SetListLayout(0);
}

AbstractButton::~AbstractButton() = default;

void AbstractButton::AddCallback(const util::CallbackPtr& c)
{
    CODE_ASSERT(c);
    m_clickCallbacks.Add(c);
}

// Held, with the parent, while the callbacks run: one of them may drop the last reference to
// either, as a menu entry does that closes the menu holding it.
void AbstractButton::Click()
{
    const util::LockPtr<AbstractButton> hold(util::WeakPtr<AbstractButton>(this));
    const util::LockPtr<Component> parentHold(GetParent());
    BringToFront();
    m_clickCallbacks.CallAll();
}

void AbstractButton::OnKey(const input::KeyEvent& event)
{
    Component::OnKey(event);
    if (event.handled)
        return;
    const bool modified = event.alt || event.ctrl || event.shift;
    if (event.pressed && !modified && m_enabled && m_hotKeys.count(event.key))
    {
        Click();
        event.SetHandled(true);
    }
    if (event.key != input::Key::MOUSE_LEFT)
        return;
    if (!event.pressed)
    {
        m_pressed = false;
        return;
    }
    if (m_enabled && IsMouseOver())
    {
        m_pressed = true;
        if (m_clickOnPress)
        {
            Click();
            event.SetHandled(true);
        }
    }
}

void AbstractButton::OnClick(const input::ClickEvent& event)
{
    Component::OnClick(event);
    if (event.handled || event.key != input::Key::MOUSE_LEFT || m_clickOnPress || !m_enabled ||
        !IsMouseOver())
        return;
    Click();
    event.SetHandled(true);
}

void AbstractButton::Draw()
{
    {
        const rendering::KeepColor kept;
        if (!m_enabled)
            rendering::Renderer::GetInstance()->SetColor(Scaled(kept.Get(), 0.5f));
        Component::Draw();
    }
    if (m_enabled && IsMouseOver() && GUI::GetInstance()->IsCursorOn())
        DrawHoverFrame();
}

// Around the outer box, light while the button is held down.
void AbstractButton::DrawHoverFrame()
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor kept;
    const float grey = m_pressed ? 0.9f : 0.4f;
    renderer.SetColor(math::Vec4(grey, grey, grey, kept.Get().w));
    // The plain colour, whatever the children left bound.
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
    const math::Vec2 topLeft = GetTopLeftInset();
    const math::Vec2 outer = GetOuterSize();
    renderer.DrawRectOutline(-topLeft.x, -topLeft.y, outer.x, outer.y, kFrameWidth);
}

} // namespace gui
