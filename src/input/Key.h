#pragma once

#include "util/String.h"

namespace input
{

// The one scheme of key codes: 0 to 323 SDL's keyboard symbols, 324 to 327 the generic ctrl,
// shift, alt and meta, 328 + n mouse button n, and from 584 one block of 384 codes per
// joystick (256 buttons, then 32 hats of four directions). Names are lower case.
class Key
{
public:
    static constexpr int KEYBUFFERSIZE = 584 + 32 * 384;
    static constexpr int MOUSE_BUTTON_BASE = 328;
    static constexpr int MOUSE_LEFT = MOUSE_BUTTON_BASE + 1;
    static constexpr int MOUSE_MIDDLE = MOUSE_BUTTON_BASE + 2;
    static constexpr int MOUSE_RIGHT = MOUSE_BUTTON_BASE + 3;

    // Builds the name table and its reverse map; later calls return at once.
    static void Init();

    // BadDataException "Unknown key" for a code without a name.
    static const util::String& GetKeyName(int code);
    // Any letter case; BadDataException naming the lower-cased name when it is unknown.
    static int GetKeyFromName(const util::String& name);

    static int GetJoystickButtonKey(int joystick, int button);
    // Mask 1 up, 2 right, 4 down, 8 left; any other mask is logged and gives 0.
    static int GetJoystickHatKey(int joystick, int hat, int mask);
    // The hat index of a hat code, -1 for any other code.
    static int GetJoystickHat(int code);
    static bool IsJoystickHatKey(int code);
    // Meaningful for joystick codes only.
    static int GetJoystickIndex(int code);
    static int GetJoystickButton(int code);
    static bool IsMouseKey(int code);
};

// A side-specific modifier code (303 to 310) as its generic one (324 to 327); every other
// code as it is.
int ToGenericModifier(int code);

} // namespace input
