#include "gui/components/AbstractToggleButton.h"

#include "input/Events.h"
#include "input/Key.h"

namespace gui
{

AbstractToggleButton::AbstractToggleButton() : m_state(Off) {}

AbstractToggleButton::~AbstractToggleButton() = default;

void AbstractToggleButton::Click()
{
    SetState(m_state == On ? Off : On);
}

// A disabled button ignores the middle click too: a bound check box would otherwise write its
// default into values its owner has locked.
void AbstractToggleButton::OnKey(const input::KeyEvent& event)
{
    AbstractButton::OnKey(event);
    if (event.handled || !event.pressed || event.key != input::Key::MOUSE_MIDDLE ||
        !m_middleClickState || !m_enabled || !IsMouseOver())
        return;
    SetState(*m_middleClickState ? On : Off);
    event.SetHandled(true);
}

// Held while the callbacks run, which may drop the last reference to the button.
void AbstractToggleButton::SetState(int state)
{
    if (state == m_state)
        return;
    const util::LockPtr<AbstractButton> hold(util::WeakPtr<AbstractButton>(this));
    ApplyState(state);
    m_clickCallbacks.CallAll();
}

void AbstractToggleButton::ApplyState(int state)
{
    m_state = state;
}

} // namespace gui
