#include "input/Input.h"

#include "input/Events.h"

#include <cstdlib>

namespace input
{

namespace
{

// Listeners are script objects whose destructors use static registries; the service must go
// before those do when the program ends without releasing it.
void ReleaseInputAtExit()
{
    Input::s_instance = nullptr;
}

// The keys IsModifierDown tests: the left and right shift, ctrl, alt and meta codes, then
// num lock and caps lock; 0 where a query has only one key.
const int kModifierKeys[14][2] = {
    {304, 303}, {304, 0}, {303, 0},   {306, 305}, {306, 0}, {305, 0}, {308, 307},
    {308, 0},   {307, 0}, {310, 309}, {310, 0},   {309, 0}, {300, 0}, {301, 0},
};

// The either-side queries of the generic ctrl, shift, alt and meta (324 to 327).
const int kGenericModifiers[4] = {3, 0, 6, 9};

} // namespace

Input::Input() : InputDelegator(50)
{
    std::atexit(ReleaseInputAtExit);
}

Input::~Input() = default;

void Input::OnMouseMove(const MouseMoveEvent& event)
{
    m_mousePos = event.position;
    InputDelegator::OnMouseMove(event);
}

void Input::OnKey(const KeyEvent& event)
{
    m_keysDown[event.key] = event.pressed;
    InputDelegator::OnKey(event);
}

bool Input::IsStateDown(int key) const
{
    const auto it = m_keysDown.find(key);
    return it != m_keysDown.end() && it->second;
}

bool Input::IsKeyDown(int key) const
{
    if (key >= 324 && key <= 327)
        return IsModifierDown(kGenericModifiers[key - 324]);
    return IsStateDown(key);
}

bool Input::IsModifierDown(int which) const
{
    if (which < 0 || which >= 14)
        return false;
    const int* keys = kModifierKeys[which];
    return IsStateDown(keys[0]) || (keys[1] != 0 && IsStateDown(keys[1]));
}

} // namespace input
