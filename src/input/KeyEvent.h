#pragma once

#include "input/GeneralEvent.h"
#include "math/Vector2.h"

namespace input
{

// A key press or release of any key code (keyboard, generic modifier, mouse or joystick).
struct KeyEvent : GeneralEvent, ModifierKeys
{
    KeyEvent() = default;
    // Reads the generic alt, ctrl and shift states from the input service, creating it.
    KeyEvent(int key, char character, bool pressed, const math::Vec2& mousePos);

    int key = 0;
    // The key's Unicode translation when it fits 8 bits, else 0.
    char character = 0;
    bool pressed = false;
    // GUI units.
    math::Vec2 mousePos;
};

} // namespace input
