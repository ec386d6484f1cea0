#pragma once

#include "LookFixture.h"
#include "gui/Border.h"
#include "gui/Component.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "input/Events.h"
#include "input/Input.h"
#include "util/Callback.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace guitest
{

// A border of fixed insets that draws nothing.
class InsetBorder : public gui::Border
{
public:
    InsetBorder(math::real left, math::real right, math::real top, math::real bottom)
        : m_left(left), m_right(right), m_top(top), m_bottom(bottom)
    {
    }

    void Draw(math::real, math::real) override {}
    math::real GetLeft() const override { return m_left; }
    math::real GetRight() const override { return m_right; }
    math::real GetTop() const override { return m_top; }
    math::real GetBottom() const override { return m_bottom; }

private:
    math::real m_left;
    math::real m_right;
    math::real m_top;
    math::real m_bottom;
};

// Counts the calls of the callback it makes.
class Counter : public util::Pointee
{
public:
    void Bump() { ++count; }
    util::CallbackPtr MakeCallback() { return util::MakeCallback(&Counter::Bump, this); }

    int count = 0;
};

inline std::string Text(const math::Vec2& v)
{
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ")";
    return out.str();
}

inline gui::ComponentPtr MakeComponent(const math::Vec2& size = math::Vec2(0, 0),
                                       const gui::LayoutPtr& layout = gui::LayoutPtr())
{
    gui::ComponentPtr component(new gui::Component(layout));
    component->SetSize(size);
    return component;
}

// The look fixture; the pointer goes back to (0, 0) after each test. The input service
// stays, since the GUI root listens to it for the rest of the process.
class ComponentFixture : public LookFixture
{
protected:
    void TearDown() override
    {
        MoveMouse(math::Vec2(0, 0));
        LookFixture::TearDown();
    }

    static void MoveMouse(const math::Vec2& position)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(position, math::Vec2(0, 0)));
    }
};

} // namespace guitest
