/*
 * Turns text forms into live direction readers and delivers their readings as vectors no longer
 * than 1. The first word of the text picks the kind of device, and the parsed numbers or key names
 * go to a reader that asks for the state anew at each call. Keys and hats are read from the key
 * states the Input service records, axes from the joystick object; both then pass through the same
 * length limit.
 */
#include "input/DirInput.h"

#include "input/Input.h"
#include "input/Key.h"
#include "logging/Log.h"
#include "util/LexCast.h"

#include <cmath>

namespace input
{

namespace
{

// Longer than 1 is cut to 1, keeping the direction.
math::Vec2 LimitToUnitLength(float x, float y)
{
    // Testing the square first keeps a vector at rest out of the division by its length. Two keys
    // giving (1, 1) have the square 2, so each part becomes 1 / 1.414 = 0.707; (0.3, 0.4) has 0.25
    // and stays as it is.
    const float squared = x * x + y * y;
    if (squared <= 1)
        return math::Vec2(x, y);
    const float length = std::sqrt(squared);
    return math::Vec2(x / length, y / length);
}

float Pushed(int key)
{
    return Input::GetInstance()->IsKeyDown(key) ? 1.0f : 0.0f;
}

int HatKey(const JoystickPtr& joystick, int hat, int mask)
{
    return Key::GetJoystickHatKey(joystick->GetIndex(), hat, mask);
}

DirInputPtr NotFound(const util::String& text)
{
    LogWarning("Failed to find DirInput \"" + text + "\"");
    return DirInputPtr();
}

// The joystick a text names: the open one with its index, else one of the open ones, so
// that a text written with other devices attached still finds a joystick.
JoystickPtr FindJoystick(int index)
{
    const Input* input = Input::GetInstance();
    if (JoystickPtr joystick = input->GetJoystick(index))
        return joystick;
    const std::vector<JoystickPtr>& joysticks = input->GetJoysticks();
    if (joysticks.empty())
        return JoystickPtr();
    // The remainder stays below the count: index 5 with two joysticks open gives 5 % 2, position
    // 1. A negative index becomes a large positive one and so lands in the list too.
    return joysticks[unsigned(index) % joysticks.size()];
}

DirInputPtr CreateJoystickInput(const util::String& text, const util::StringList& words)
{
    if (words.size() < 2)
        return NotFound(text);
    const JoystickPtr joystick = FindJoystick(util::FromString<int>(words[1]));
    if (!joystick)
    {
        LogWarning("No joystick connected, cannot find DirInput \"" + text + "\"");
        return DirInputPtr();
    }
    // The joystick is settled before the kind is looked at, so with no device open even a
    // misspelled kind gets the no-joystick warning.
    const util::String kind = words.size() > 2 ? words[2] : util::String();
    if (kind == "axis" && words.size() >= 5)
        return DirInputPtr(new JoyAxisInput(joystick, util::FromString<int>(words[3]),
                                            util::FromString<int>(words[4])));
    if (kind == "hat" && words.size() >= 4)
        return DirInputPtr(new JoyHatInput(joystick, util::FromString<int>(words[3])));
    return NotFound(text);
}

} // namespace

DirInput::~DirInput() = default;

DirInputPtr DirInput::Create(const util::String& text)
{
    const util::StringList words = util::Split(text, ' ');
    if (words[0] == "joy")
        return CreateJoystickInput(text, words);
    if (words[0] == "keys" && words.size() >= 5)
        return DirInputPtr(
            new KeyDirInput(Key::GetKeyFromName(words[1]), Key::GetKeyFromName(words[2]),
                            Key::GetKeyFromName(words[3]), Key::GetKeyFromName(words[4])));
    return NotFound(text);
}

KeyDirInput::KeyDirInput(int up, int right, int down, int left)
    : m_up(up), m_right(right), m_down(down), m_left(left)
{
}

math::Vec2 KeyDirInput::GetDirection() const
{
    // Opposite keys cancel: left and right together give 0. Up is positive y.
    return LimitToUnitLength(Pushed(m_right) - Pushed(m_left), Pushed(m_up) - Pushed(m_down));
}

util::String KeyDirInput::ToString() const
{
    util::String text = "keys";
    for (int key : {m_up, m_right, m_down, m_left})
        text += " " + Key::GetKeyName(key);
    return text;
}

// The four key codes are fixed here from the joystick's index. They use the parameter because the
// base is built before m_joystick.
JoyHatInput::JoyHatInput(const JoystickPtr& joystick, int hat)
    : KeyDirInput(HatKey(joystick, hat, SDL_HAT_UP), HatKey(joystick, hat, SDL_HAT_RIGHT),
                  HatKey(joystick, hat, SDL_HAT_DOWN), HatKey(joystick, hat, SDL_HAT_LEFT)),
      m_joystick(joystick), m_hat(hat)
{
}

util::String JoyHatInput::ToString() const
{
    // Writes the index of the joystick in use: "joy 5 hat 0" served by the joystick with index 1
    // comes back as "joy 1 hat 0".
    return "joy " + std::to_string(m_joystick->GetIndex()) + " hat " + std::to_string(m_hat);
}

JoyAxisInput::JoyAxisInput(const JoystickPtr& joystick, int xAxis, int yAxis)
    : m_joystick(joystick), m_xAxis(xAxis), m_yAxis(yAxis)
{
}

math::Vec2 JoyAxisInput::GetDirection() const
{
    const float y = m_joystick->GetAxis(m_yAxis);
    const float x = m_joystick->GetAxis(m_xAxis);
    return LimitToUnitLength(x, y);
}

util::String JoyAxisInput::ToString() const
{
    return "joy " + std::to_string(m_joystick->GetIndex()) + " axis " + std::to_string(m_xAxis) +
           " " + std::to_string(m_yAxis);
}

} // namespace input
