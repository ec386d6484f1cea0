#pragma once

#include "TextBoxFixture.h"
#include "gui/Component.h"
#include "input/Events.h"

namespace guitest
{

const int kMouseMiddle = 330;

// A press or release without modifiers.
inline input::KeyEvent Key(int key, bool pressed)
{
    input::KeyEvent event;
    event.key = key;
    event.pressed = pressed;
    return event;
}

// Buttons with labels in the font "unit" and the program's GUI images at hand.
class ButtonFixture : public TextBoxFixture
{
protected:
    // Hovered, with the pointer inside its content box or far away from it.
    static void PointAt(gui::Component& component, bool over)
    {
        component.SetHovered(true);
        const math::Vec2 inside = component.GetPosition() + component.GetTopLeftInset();
        MoveMouse(over ? inside + math::Vec2(1, 1) : math::Vec2(-500, -500));
    }
};

} // namespace guitest
