#pragma once

#include "ComponentFixture.h"
#include "TextFixture.h"
#include "gui/components/TextBox.h"
#include "input/Events.h"
#include "input/Input.h"

#include <SDL_keysym.h>

namespace guitest
{

const int kMouseLeft = 329;
const int kMouseRight = 331;

// Boxes in the GUI font "unit", whose glyphs are one text unit wide (16 GUI units at the
// default glyph size), under a fake clock, with a fresh input service.
class TextBoxFixture : public ComponentFixture
{
protected:
    void SetUp() override
    {
        ComponentFixture::SetUp();
        WriteFont("unit", Sheet(256), Bytes(256, 16));
        Set("font", util::String("unit"));
    }

    // Without a border, so that GUI points and text units line up at the origin.
    template <class Box = gui::TextBox, class... Args>
    static util::SharedPtr<Box> Make(Args... args)
    {
        util::SharedPtr<Box> box(new Box(args...));
        box->SetBorder(gui::BorderPtr());
        box->OnResize();
        return box;
    }

    // The middle of the row, on the boundary before the column.
    static math::Vec2 At(const gui::TextBox& box, unsigned line, unsigned column)
    {
        return box.CursorToGuiPos(line, column) + math::Vec2(0, 8);
    }

    static void MoveMouse(const math::Vec2& position)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(position, math::Vec2(0, 0)));
    }

    // Held or let go on the input service; the boxes read the modifiers from the events.
    static void Hold(int key, bool down = true)
    {
        input::KeyEvent event;
        event.key = key;
        event.pressed = down;
        input::Input::GetInstance()->OnKey(event);
    }

    testsupport::FakeClock m_clock;
};

// Drops the box it holds when called: a callback that closes a window.
struct BoxDropper : util::Pointee
{
    gui::TextBoxPtr box;
    void Drop() { box = gui::TextBoxPtr(); }
};

} // namespace guitest
