/*
 * Pins the numbering of keys in both directions, code to name and name to code, and the arithmetic
 * that builds and splits joystick codes. Mouse buttons are 328 plus the button number. Joystick
 * codes start at 584 with 384 for each device: 256 buttons, then 32 hats of four directions. The
 * codes are written out as plain numbers, so a shifted range fails here.
 */
#include "input/Key.h"

#include "support/FailureText.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using input::Key;

struct NameCase
{
    int code;
    const char* name;
};

TEST(Key, NamesOfTheCodeRanges)
{
    const NameCase cases[] = {
        {8, "backspace"},
        {13, "return"},
        {33, "!"},
        {36, "$"},
        {38, "&"},
        {48, "0"},
        {64, "@"},
        {91, "["},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world_0"},
        {255, "world_95"},
        {256, "[0]"},
        {265, "[9]"},
        {271, "enter"},
        {272, "equals"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {301, "caps_lock"},
        {322, "undo"},
        {324, "ctrl"},
        {327, "meta"},
        {329, "mouse_left"},
        {331, "mouse_right"},
        {333, "mouse_wheel_down"},
        {334, "mouse_6"},
        {583, "mouse_255"},
        {584, "joy_0_b0"},
        {839, "joy_0_b255"},
        {840, "joy_0_h0_up"},
        {843, "joy_0_h0_left"},
        {968, "joy_1_b0"},
        {1614, "joy_2_h1_down"},
        {12871, "joy_31_h31_left"},
    };
    for (const NameCase& c : cases)
    {
        EXPECT_EQ(Key::GetKeyName(c.code), c.name) << c.code;
        EXPECT_EQ(Key::GetKeyFromName(c.name), c.code) << c.name;
    }
}

TEST(Key, CodesWithoutANameThrow)
{
    // Several are gaps between named codes: 65 and 90 are capital letters, and 328 would be mouse
    // button 0. 12872 is one past the last hat direction.
    for (int code : {-1, 0, 7, 10, 14, 28, 37, 65, 90, 123, 128, 159, 297, 299, 323, 328, 12872})
    {
        const std::string text =
            testsupport::FailureText<BadDataException>([code] { Key::GetKeyName(code); });
        EXPECT_EQ(text, "Unknown key") << code;
    }
}

TEST(Key, NamesAreFoundInAnyCase)
{
    const NameCase cases[] = {
        {32, "SPACE"}, {1614, "JOY_2_H1_DOWN"}, {282, "F1"}, {329, "Mouse_Left"}};
    for (const NameCase& c : cases)
        EXPECT_EQ(Key::GetKeyFromName(c.name), c.code) << c.name;
    // Button 5 is called mouse_wheel_down, so there is no mouse_5; joysticks end at 31, and a
    // trailing space is not trimmed.
    for (const char* name : {"NoKey", "", "mouse_5", "joy_32_b0", "A "})
    {
        const std::string text =
            testsupport::FailureText<BadDataException>([name] { Key::GetKeyFromName(name); });
        std::string lower = name;
        // The message quotes the name in lower case, so the expected text is folded the same way.
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(text, "Unknown name of key \"" + lower + "\"") << name;
    }
}

// Every name leads back to its code, and no name is used twice.
TEST(Key, EveryNamedCodeRoundTrips)
{
    testsupport::LogCapture capture;
    int named = 0;
    for (int code = 0; code < Key::KEYBUFFERSIZE; ++code)
    {
        std::string name;
        try
        {
            name = Key::GetKeyName(code);
        }
        catch (const BadDataException&)
        {
            continue;
        }
        ++named;
        // If two codes shared a name, the lookup could return only one of them, and the other
        // would fail here.
        ASSERT_EQ(Key::GetKeyFromName(name), code) << name;
    }
    // 231 keyboard, 4 generic, 255 mouse and 32 x 384 joystick names.
    EXPECT_EQ(named, 231 + 4 + 255 + 32 * 384);
}

TEST(Key, JoystickAndMouseCodes)
{
    EXPECT_EQ(Key::GetJoystickButtonKey(0, 0), 584);
    EXPECT_EQ(Key::GetJoystickButtonKey(1, 0), 968);
    EXPECT_EQ(Key::GetJoystickHatKey(0, 0, 1), 840);
    // Mask 4 is down, the third direction, so the code is 584 + 2 * 384 + 256 + 1 * 4 + 2 = 1614.
    EXPECT_EQ(Key::GetJoystickHatKey(2, 1, 4), 1614);
    EXPECT_EQ(Key::GetJoystickHatKey(31, 31, 8), 12871);
    EXPECT_EQ(Key::GetJoystickIndex(1614), 2);
    // Hat directions count on after the 256 buttons: 256 + 1 * 4 + 2 = 262.
    EXPECT_EQ(Key::GetJoystickButton(1614), 262);
    // The name field holds the expected hat number as text here, -1 for a code that is no hat.
    const NameCase hats[] = {{840, "0"},  {967, "31"}, {839, "-1"},   {584, "-1"},
                             {300, "-1"}, {1614, "1"}, {12872, "-1"}, {583, "-1"}};
    for (const NameCase& c : hats)
    {
        EXPECT_EQ(std::to_string(Key::GetJoystickHat(c.code)), c.name) << c.code;
        EXPECT_EQ(Key::IsJoystickHatKey(c.code), c.name[0] != '-') << c.code;
    }
    // 328 counts as a mouse key although it has no name.
    for (int code : {327, 328, 583, 584})
        EXPECT_EQ(Key::IsMouseKey(code), code == 328 || code == 583) << code;
}

TEST(Key, BadHatMaskIsLoggedAndGivesZero)
{
    // A mask must be exactly one direction bit, 1, 2, 4 or 8: 3 and 5 set two at once, and 16 lies
    // above them.
    for (int mask : {0, 3, 5, 16, -1})
    {
        testsupport::LogCapture capture;
        EXPECT_EQ(Key::GetJoystickHatKey(0, 0, mask), 0) << mask;
        ASSERT_EQ(capture.Entries().size(), 1u) << mask;
        EXPECT_EQ(capture.Entries()[0].level, logging::LOG_ERROR);
        EXPECT_EQ(capture.Entries()[0].text, "Bad hat-mask in Key::GetJoystickHatKey");
    }
}

} // namespace
