#pragma once

#include "util/Pointee.h"

#include <SDL_joystick.h>

#include <vector>

namespace input
{

// The window system's joystick calls, in one table so that tests can give the service
// devices of their own.
struct JoystickCalls
{
    int (*count)();
    const char* (*name)(int index);
    SDL_Joystick* (*open)(int index);
    void (*close)(SDL_Joystick* joystick);
    int (*numAxes)(SDL_Joystick* joystick);
    int (*numButtons)(SDL_Joystick* joystick);
    int (*numBalls)(SDL_Joystick* joystick);
    int (*numHats)(SDL_Joystick* joystick);
    // -32768 to 32767.
    Sint16 (*getAxis)(SDL_Joystick* joystick, int axis);
    int (*eventState)(int state);
    // The text of the last failure.
    const char* (*error)();
};

// SDL's calls unless replaced. The table must outlive the joysticks opened through it.
const JoystickCalls& GetJoystickCalls();
// nullptr restores SDL's calls; joysticks already open keep the table that opened them.
void SetJoystickCalls(const JoystickCalls* calls);

// One opened joystick of the window system, with a rest offset per axis.
class Joystick : public util::Pointee
{
public:
    // BadDataException "Failed to open joystick i: " and the window system's reason.
    explicit Joystick(int index);
    ~Joystick() override;

    // Calibrated, in [-1, 1]; 0 for an index outside the joystick's axes.
    float GetAxis(int axis) const;
    // The current position of every axis becomes its rest.
    void Calibrate();

    // The window system's index, which key codes and text forms use.
    int GetIndex() const { return m_index; }
    const char* GetName() const;
    int GetNumAxes() const;
    int GetNumButtons() const;
    int GetNumBalls() const;
    int GetNumHats() const;

private:
    float ReadAxis(int axis) const;

    const JoystickCalls& m_calls;
    int m_index;
    SDL_Joystick* m_joystick;
    std::vector<float> m_rest;
};

using JoystickPtr = util::SharedPtr<Joystick>;

} // namespace input
