/*
 * Builds a table from key code to name with its reverse map, and does the arithmetic between codes
 * and joystick buttons or hats. GetKeyName and GetKeyFromName build the table on first use, so no
 * caller has to run Init first; the arithmetic works without it. In a joystick's block the buttons
 * come first and each hat takes four codes after them, and the encoding and decoding functions
 * must keep agreeing on that.
 */
#include "input/Key.h"

#include "util/Assert.h"
#include "util/LexCast.h"

#include <SDL_keysym.h>

#include <map>
#include <vector>

namespace input
{

// Keyboard codes are SDL 1.2's key symbols themselves.
static_assert(SDLK_RETURN == 13, "key codes follow SDL's key symbols");
static_assert(SDLK_KP_ENTER == 271, "key codes follow SDL's key symbols");
static_assert(SDLK_F11 == 292, "key codes follow SDL's key symbols");
static_assert(SDLK_NUMLOCK == 300, "key codes follow SDL's key symbols");
static_assert(SDLK_LAST == 323, "the generic modifiers follow SDL's last key symbol");

namespace
{

const int kFirstMouseKey = 328;
const int kLastMouseKey = 583;
const int kFirstJoystickKey = 584;
const int kJoystickCount = 32;
const int kJoystickButtons = 256;
const int kJoystickHats = 32;
const int kCodesPerJoystick = kJoystickButtons + 4 * kJoystickHats;

struct NamedKey
{
    int code;
    const char* name;
};

// The names that follow no pattern.
const NamedKey kFixedNames[] = {
    {8, "backspace"},
    {9, "tab"},
    {12, "clear"},
    {13, "return"},
    {19, "pause"},
    {27, "escape"},
    {32, "space"},
    {127, "delete"},
    {266, "[.]"},
    {267, "[/]"},
    {268, "[*]"},
    {269, "[-]"},
    {270, "[+]"},
    {271, "enter"},
    {272, "equals"},
    {273, "up"},
    {274, "down"},
    {275, "right"},
    {276, "left"},
    {277, "insert"},
    {278, "home"},
    {279, "end"},
    {280, "page_up"},
    {281, "page_down"},
    {300, "numlock"},
    {301, "caps_lock"},
    {302, "scroll_lock"},
    {303, "right_shift"},
    {304, "left_shift"},
    {305, "right_ctrl"},
    {306, "left_ctrl"},
    {307, "right_alt"},
    {308, "left_alt"},
    {309, "right_meta"},
    {310, "left_meta"},
    {311, "left_super"},
    {312, "right_super"},
    {313, "alt_graph"},
    {314, "compose"},
    {315, "help"},
    {316, "print_screen"},
    {317, "sys_req"},
    {318, "break"},
    {319, "menu"},
    {320, "power"},
    {321, "euro"},
    {322, "undo"},
    {324, "ctrl"},
    {325, "shift"},
    {326, "alt"},
    {327, "meta"},
    {329, "mouse_left"},
    {330, "mouse_middle"},
    {331, "mouse_right"},
    {332, "mouse_wheel_up"},
    {333, "mouse_wheel_down"},
};

// Keys named by their own character: punctuation, digits and lower-case letters.
struct CharacterRange
{
    char first;
    char last;
};
// The gaps leave '%' (37) and the capitals (65 to 90) without a name, so GetKeyName throws for
// them.
const CharacterRange kCharacterRanges[] = {{'!', '$'}, {'&', '@'}, {'[', '`'}, {'a', 'z'}};

// Indexed by the direction number that GetJoystickHatKey derives from a mask; a different order
// here would give hat codes the wrong names.
const char* const kHatDirections[4] = {"_up", "_right", "_down", "_left"};

// Kept to the end of the process: key names may be written while the program shuts down.
struct KeyTable
{
    bool initialised = false;
    std::vector<util::String> names;
    std::map<util::String, int> codes;
};

KeyTable& Table()
{
    static KeyTable& table = *new KeyTable;
    return table;
}

void FillCharacterNames(std::vector<util::String>& names)
{
    for (const CharacterRange& range : kCharacterRanges)
        for (int code = range.first; code <= range.last; ++code)
            names[code] = util::String(1, char(code));
}

void FillPatternNames(std::vector<util::String>& names)
{
    for (int code = 160; code <= 255; ++code)
        names[code] = "world_" + util::ToString(code - 160);
    for (int digit = 0; digit <= 9; ++digit)
        names[256 + digit] = "[" + util::ToString(digit) + "]";
    for (int f = 1; f <= 15; ++f)
        names[281 + f] = "f" + util::ToString(f);
    // Buttons 1 to 5 have their own names in kFixedNames, at 329 to 333; button 0 (328) stays
    // unnamed.
    for (int button = 6; button <= 255; ++button)
        names[kFirstMouseKey + button] = "mouse_" + util::ToString(button);
}

// Returns the index after the last joystick code written.
int FillJoystickNames(std::vector<util::String>& names)
{
    int destIndex = kFirstJoystickKey;
    // Codes are written in sequence, so the nesting of these loops is the layout that
    // GetJoystickButtonKey and GetJoystickHatKey compute.
    for (int j = 0; j < kJoystickCount; ++j)
    {
        const util::String joystick = "joy_" + util::ToString(j);
        for (int b = 0; b < kJoystickButtons; ++b)
            names[destIndex++] = joystick + "_b" + util::ToString(b);
        for (int h = 0; h < kJoystickHats; ++h)
            for (const char* direction : kHatDirections)
                names[destIndex++] = joystick + "_h" + util::ToString(h) + direction;
    }
    return destIndex;
}

} // namespace

void Key::Init()
{
    KeyTable& table = Table();
    if (table.initialised)
        return;
    // Built in locals and swapped into the table at the end, so an exception on the way leaves the
    // table unbuilt and the next call starts again.
    std::vector<util::String> names(KEYBUFFERSIZE);
    for (const NamedKey& key : kFixedNames)
        names[key.code] = key.name;
    FillCharacterNames(names);
    FillPatternNames(names);
    const int destIndex = FillJoystickNames(names);
    // Ties the constants above to the header's size: 584 + 32 * 384 = 12872 codes, the last being
    // 12871.
    CODE_ASSERT(destIndex == KEYBUFFERSIZE);
    std::map<util::String, int> codes;
    // Codes without a name stay out of the map; otherwise an empty name would find one of them
    // instead of throwing.
    for (int code = 0; code < KEYBUFFERSIZE; ++code)
        if (!names[code].empty())
            codes[util::ToLower(names[code])] = code;
    table.names.swap(names);
    table.codes.swap(codes);
    table.initialised = true;
}

const util::String& Key::GetKeyName(int code)
{
    Init();
    const KeyTable& table = Table();
    if (code < 0 || code >= KEYBUFFERSIZE || table.names[code].empty())
        THROW(BadDataException, "Unknown key");
    return table.names[code];
}

int Key::GetKeyFromName(const util::String& name)
{
    Init();
    const util::String lower = util::ToLower(name);
    const KeyTable& table = Table();
    const auto it = table.codes.find(lower);
    if (it == table.codes.end())
        THROW(BadDataException, "Unknown name of key \"" + lower + "\"");
    return it->second;
}

int Key::GetJoystickButtonKey(int joystick, int button)
{
    // Joystick 1, button 3 gives 584 + 384 + 3 = 971. The caller keeps both in range: button 384
    // of joystick 0 would be button 0 of joystick 1.
    return kFirstJoystickKey + kCodesPerJoystick * joystick + button;
}

int Key::GetJoystickHatKey(int joystick, int hat, int mask)
{
    int direction;
    switch (mask)
    {
    case 1:
        direction = 0;
        break;
    case 2:
        direction = 1;
        break;
    case 4:
        direction = 2;
        break;
    case 8:
        direction = 3;
        break;
    default:
        // Two directions at once, such as 1 + 2 = 3, end up here too. The 0 returned is a code
        // without a name.
        logging::Log(logging::LOG_ERROR, "Bad hat-mask in Key::GetJoystickHatKey");
        return 0;
    }
    // Joystick 0, hat 1, mask 4 gives 256 + 4 + 2 = 262 within the block, so code 584 + 262 = 846.
    return GetJoystickButtonKey(joystick, kJoystickButtons + 4 * hat + direction);
}

int Key::GetJoystickHat(int code)
{
    const int offset = code - kFirstJoystickKey;
    if (offset < 0 || offset >= kJoystickCount * kCodesPerJoystick)
        return -1;
    const int n = offset % kCodesPerJoystick;
    // Undoes GetJoystickHatKey: code 846 has n = 262, and (262 - 256) / 4 = 1. The division drops
    // the direction.
    return n >= kJoystickButtons ? (n - kJoystickButtons) / 4 : -1;
}

bool Key::IsJoystickHatKey(int code)
{
    return GetJoystickHat(code) >= 0;
}

int Key::GetJoystickIndex(int code)
{
    // Integer division rounds towards zero, so codes 201 to 583 give 0 as well; establish first
    // that the code is a joystick's.
    return (code - kFirstJoystickKey) / kCodesPerJoystick;
}

int Key::GetJoystickButton(int code)
{
    return (code - kFirstJoystickKey) % kCodesPerJoystick;
}

bool Key::IsMouseKey(int code)
{
    return code >= kFirstMouseKey && code <= kLastMouseKey;
}

// Right and left shift (303, 304), ctrl (305, 306), alt (307, 308) and meta (309, 310).
int ToGenericModifier(int code)
{
    static const int generic[4] = {325, 324, 326, 327};
    // Halving gives both sides of a pair one index: 305 and 306 both give 1 and so ctrl, 324.
    // Shift leads the table because its codes come first.
    return code >= 303 && code <= 310 ? generic[(code - 303) / 2] : code;
}

} // namespace input
