#pragma once

#include "input/Joystick.h"
#include "math/Vector2.h"
#include "util/String.h"

namespace input
{

// Which way the user pushes, from four keys, a joystick hat or two joystick axes; every
// reading is live. Each has a one-line text form that Create reads back.
class DirInput : public util::Pointee
{
public:
    ~DirInput() override;

    // Length at most 1; two neighbouring directions give a unit diagonal.
    virtual math::Vec2 GetDirection() const = 0;
    virtual util::String ToString() const = 0;

    // "keys up right down left" with key names, "joy j hat h" or "joy j axis x y". Null,
    // with a warning, for a text that names nothing usable; a joystick index that is not
    // open picks one of the open joysticks. A bad number or key name throws.
    static util::SharedPtr<DirInput> Create(const util::String& text);
};

using DirInputPtr = util::SharedPtr<DirInput>;

class KeyDirInput : public DirInput
{
public:
    KeyDirInput(int up, int right, int down, int left);

    math::Vec2 GetDirection() const override;
    util::String ToString() const override;

private:
    int m_up;
    int m_right;
    int m_down;
    int m_left;
};

// A hat read as the four keys of its directions.
class JoyHatInput : public KeyDirInput
{
public:
    JoyHatInput(const JoystickPtr& joystick, int hat);

    util::String ToString() const override;

private:
    JoystickPtr m_joystick;
    int m_hat;
};

// No sign is changed: the device's positive y is positive y.
class JoyAxisInput : public DirInput
{
public:
    JoyAxisInput(const JoystickPtr& joystick, int xAxis, int yAxis);

    math::Vec2 GetDirection() const override;
    util::String ToString() const override;

private:
    JoystickPtr m_joystick;
    int m_xAxis;
    int m_yAxis;
};

} // namespace input
