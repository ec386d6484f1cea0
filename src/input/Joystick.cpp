/*
 * Wraps one opened SDL joystick and reports its axes relative to a rest position. The device calls
 * go through a replaceable table, which a joystick keeps by reference from construction on, so it
 * is closed through the table that opened it.
 */
#include "input/Joystick.h"

#include "util/Assert.h"

#include <SDL_error.h>

#include <algorithm>

namespace input
{

namespace
{

const char* SDLError()
{
    return SDL_GetError();
}

const JoystickCalls s_sdlCalls = {
    &SDL_NumJoysticks,
    &SDL_JoystickName,
    &SDL_JoystickOpen,
    &SDL_JoystickClose,
    &SDL_JoystickNumAxes,
    &SDL_JoystickNumButtons,
    &SDL_JoystickNumBalls,
    &SDL_JoystickNumHats,
    &SDL_JoystickGetAxis,
    &SDL_JoystickEventState,
    &SDLError,
};

const JoystickCalls* s_calls = &s_sdlCalls;

} // namespace

const JoystickCalls& GetJoystickCalls()
{
    return *s_calls;
}

void SetJoystickCalls(const JoystickCalls* calls)
{
    s_calls = calls ? calls : &s_sdlCalls;
}

Joystick::Joystick(int index) : m_calls(GetJoystickCalls()), m_index(index), m_joystick(nullptr)
{
    m_joystick = m_calls.open(index);
    if (!m_joystick)
    {
        const char* reason = m_calls.error();
        THROW(BadDataException,
              "Failed to open joystick " + std::to_string(index) + ": " + (reason ? reason : ""));
    }
    // A negative axis count becomes an empty list, and GetAxis then gives 0 for every index.
    m_rest.assign(std::max(0, GetNumAxes()), 0.0f);
}

Joystick::~Joystick()
{
    try
    {
        m_calls.close(m_joystick);
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownSwallowed(WHERE);
    }
}

float Joystick::ReadAxis(int axis) const
{
    const float raw = m_calls.getAxis(m_joystick, axis);
    // Maps -32768 to -1 and 32767 to 1; a raw 0 gives about 0.000015, not exactly 0.
    return (raw + 32768.0f) / 65535.0f * 2.0f - 1.0f;
}

float Joystick::GetAxis(int axis) const
{
    if (axis < 0 || size_t(axis) >= m_rest.size())
        return 0;
    // With a rest of 0.2, a full push reads 0.8, and a full pull, -1.2 before the clamp, reads -1.
    return std::clamp(ReadAxis(axis) - m_rest[axis], -1.0f, 1.0f);
}

// Reads every axis with the rest still 0, as the rest is meant to be the raw position.
void Joystick::Calibrate()
{
    // Without this reset, calibrating twice with the stick unmoved at 0.2 would store 0.2 - 0.2 =
    // 0 the second time.
    m_rest.assign(std::max(0, GetNumAxes()), 0.0f);
    for (size_t axis = 0; axis < m_rest.size(); ++axis)
        m_rest[axis] = GetAxis(int(axis));
}

const char* Joystick::GetName() const
{
    const char* name = m_calls.name(m_index);
    return name ? name : "";
}

int Joystick::GetNumAxes() const
{
    return m_calls.numAxes(m_joystick);
}

int Joystick::GetNumButtons() const
{
    return m_calls.numButtons(m_joystick);
}

int Joystick::GetNumBalls() const
{
    return m_calls.numBalls(m_joystick);
}

int Joystick::GetNumHats() const
{
    return m_calls.numHats(m_joystick);
}

} // namespace input
