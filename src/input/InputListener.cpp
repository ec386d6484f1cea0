/*
 * Supplies handlers that do nothing until overridden, except that OnKey remembers the last
 * unhandled state of a key, which IsKeyDown combines with the input service's own.
 */
#include "input/InputListener.h"

#include "input/Input.h"
#include "input/KeyEvent.h"

namespace input
{

InputListener::InputListener(int priority)
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()), m_priority(priority)
{
}

InputListener::~InputListener() = default;

void InputListener::OnMouseMove(const MouseMoveEvent&) {}

void InputListener::OnKey(const KeyEvent& event)
{
    if (!event.handled)
        m_keyStates[event.key] = event.pressed;
}

void InputListener::OnInputEvent(const InputEvent&) {}
void InputListener::OnDragStart(const DragEvent&) {}
void InputListener::OnDrag(const DragEvent&) {}
void InputListener::OnDragEnd(const DragEvent&) {}
void InputListener::OnClick(const ClickEvent&) {}
void InputListener::OnJoyAxis(const JoyAxisEvent&) {}

void InputListener::SetPriority(int priority)
{
    m_priority = priority;
    // The new priority is stored first, so callbacks that re-sort by it read the right value.
    m_priorityCallbacks.CallAll();
}

bool InputListener::IsKeyDown(int key) const
{
    const auto it = m_keyStates.find(key);
    // Both must agree: a release that arrives already handled leaves the recorded state true, and
    // the service's answer then corrects it.
    return it != m_keyStates.end() && it->second && Input::GetInstance()->IsKeyDown(key);
}

} // namespace input
