#pragma once

#include "util/Pointee.h"

namespace input
{

// An opened joystick of the window system. Joystick axis events point to it.
class Joystick : public util::Pointee
{
};

using JoystickPtr = util::SharedPtr<Joystick>;

} // namespace input
