#pragma once

#include "input/GeneralEvent.h"

namespace input
{

// A key press or release; key codes are SDL's for keyboard keys (256 to 265 keypad 0 to 9).
// The profilers, below this layer, read its fields and mark it handled: those stay inline.
struct KeyEvent : GeneralEvent
{
    int key = 0;
    char character = 0;
    bool pressed = false;
};

} // namespace input
