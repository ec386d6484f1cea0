#pragma once

#include "input/GeneralEvent.h"
#include "input/Joystick.h"
#include "input/KeyEvent.h"
#include "math/Vector2.h"

#include <SDL_events.h>

// The event records that travel through the listener tree. Positions and movements are in
// GUI units; key codes are those of input::Key.
namespace input
{

struct MouseMoveEvent : GeneralEvent
{
    MouseMoveEvent(const math::Vec2& position_, const math::Vec2& motion_)
        : position(position_), motion(motion_)
    {
    }

    math::Vec2 position;
    // The relative movement reported with the move.
    math::Vec2 motion;
};

struct ClickEvent : GeneralEvent, ModifierKeys
{
    ClickEvent(const math::Vec2& position_, int key_, int count_,
               const ModifierKeys& modifiers = ModifierKeys())
        : ModifierKeys(modifiers), position(position_), key(key_), count(count_)
    {
    }

    // Where the button went down.
    math::Vec2 position;
    int key;
    // 1, 2 or 3 for a single, double or triple click.
    int count;
};

struct DragEvent : GeneralEvent, ModifierKeys
{
    DragEvent(const math::Vec2& start_, const math::Vec2& delta_, const math::Vec2& position_,
              int key_, const ModifierKeys& modifiers = ModifierKeys())
        : ModifierKeys(modifiers), start(start_), delta(delta_), position(position_), key(key_)
    {
    }

    // Where the button went down.
    math::Vec2 start;
    // Zero at the start and the end of a drag.
    math::Vec2 delta;
    math::Vec2 position;
    int key;
};

struct JoyAxisEvent : GeneralEvent
{
    JoyAxisEvent(const JoystickPtr& joystick_, int axis_) : joystick(joystick_), axis(axis_) {}

    // Null when no opened joystick has the event's index.
    JoystickPtr joystick;
    int axis;
};

// A window-system event without a record of its own (activation, quit, resize, expose, user
// events), kept whole.
struct InputEvent : GeneralEvent
{
    explicit InputEvent(const SDL_Event& event_) : event(event_) {}
    virtual ~InputEvent();

    SDL_Event event;
};

} // namespace input
