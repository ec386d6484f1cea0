/*
 * Stands in for the joystick calls with functions that answer from a static list of devices. The
 * constructor fills the list, zeroes the counters and installs the call table, after which a test
 * has the service open its joysticks. List and counters are static because the table holds plain
 * function pointers, which carry no object.
 */
#pragma once

#include "input/Input.h"
#include "input/Joystick.h"

#include <string>
#include <vector>

namespace fixture
{

// Devices of the test's own behind the joystick calls; only one set exists at a time.
struct FakeDevice
{
    std::string name;
    // Holds the value of each axis, and its size is the number of axes reported.
    std::vector<Sint16> axes;
    int buttons = 0;
    int balls = 0;
    int hats = 0;
    // When false, Open returns null and does not count the attempt.
    bool opens = true;
};

class FakeJoysticks
{
public:
    explicit FakeJoysticks(std::vector<FakeDevice> devices)
    {
        s_devices = std::move(devices);
        s_axisReads = s_opened = s_closed = 0;
        input::SetJoystickCalls(&kCalls);
    }
    // The service's joysticks go first: they were opened through these calls.
    ~FakeJoysticks()
    {
        // With the list empty Count returns 0, so the service finds nothing new to open. The table
        // must stay installed until that call is over.
        s_devices.clear();
        input::Input::GetInstance()->OpenJoysticks();
        input::SetJoystickCalls(nullptr);
    }

    static FakeDevice& Device(int index) { return s_devices[size_t(index)]; }
    static int AxisReads() { return s_axisReads; }
    static int Opened() { return s_opened; }
    static int Closed() { return s_closed; }

private:
    static FakeDevice& Of(SDL_Joystick* joystick)
    {
        return *reinterpret_cast<FakeDevice*>(joystick);
    }
    static int Count() { return int(s_devices.size()); }
    static const char* Name(int index) { return s_devices[size_t(index)].name.c_str(); }
    static SDL_Joystick* Open(int index)
    {
        FakeDevice& device = s_devices[size_t(index)];
        if (!device.opens)
            return nullptr;
        ++s_opened;
        // The handle is the address of the list's element, so the list must not be resized while a
        // joystick is open.
        return reinterpret_cast<SDL_Joystick*>(&device);
    }
    // Leaves the handle alone, because the destructor has already destroyed the devices when their
    // joysticks are closed.
    static void Close(SDL_Joystick*) { ++s_closed; }
    static int Axes(SDL_Joystick* joystick) { return int(Of(joystick).axes.size()); }
    static int Buttons(SDL_Joystick* joystick) { return Of(joystick).buttons; }
    static int Balls(SDL_Joystick* joystick) { return Of(joystick).balls; }
    static int Hats(SDL_Joystick* joystick) { return Of(joystick).hats; }
    static Sint16 Axis(SDL_Joystick* joystick, int axis)
    {
        ++s_axisReads;
        // An axis the device lacks throws std::out_of_range, after the read has been counted.
        return Of(joystick).axes.at(size_t(axis));
    }
    static int EventState(int) { return 1; }
    static const char* Error() { return "No such device"; }

    // Filled by position, so the order must match the members of JoystickCalls.
    static constexpr input::JoystickCalls kCalls = {
        &Count, &Name, &Open, &Close, &Axes, &Buttons, &Balls, &Hats, &Axis, &EventState, &Error,
    };
    static inline std::vector<FakeDevice> s_devices;
    static inline int s_axisReads = 0;
    static inline int s_opened = 0;
    static inline int s_closed = 0;
};

} // namespace fixture
