#pragma once

#include "ContextMenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/App.h"
#include "app/files/Serializer.h"
#include "app/scene/Group.h"
#include "app/undo/Undoer.h"
#include "gui/GUI.h"
#include "gui/components/Slider.h"
#include "gui/components/TextBox.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace apptest
{

// Notes each call as "name.Operation"; a step made to fail throws from its Undo.
class NotingAction : public app::Action
{
public:
    NotingAction(const util::String& name, util::StringList& calls) : Action(name), m_calls(calls)
    {
    }

    void Do() override { m_calls.push_back(GetName() + ".Do"); }
    void Undo() override
    {
        m_calls.push_back(GetName() + ".Undo");
        if (failsOnUndo)
            throw std::runtime_error(GetName() + " cannot be taken back");
    }
    void Redo() override { m_calls.push_back(GetName() + ".Redo"); }

    bool failsOnUndo = false;

private:
    util::StringList& m_calls;
};

using NotingActionPtr = util::SharedPtr<NotingAction>;

// The menus' fixture with the pictures of the history and simulation buttons, an undo history
// of the test's own, a panel outside the GUI tree for the controls under test, and "maxUndo",
// "running" and the pointer given back afterwards.
class UndoControlsTest : public ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        const util::String textures = WorkDir() + "data/textures/";
        for (const char* picture : {"backward", "forward", "play", "pause"})
            Files()->WriteTextFile(
                textures + picture + ".png",
                testsupport::ReadDiskFile(util::String(VEXO_SOURCE_DIR "/data/textures/") +
                                          picture + ".png"));
        renderingtest::ForgetService<app::Undoer>();
        m_mouse = input::Input::GetInstance()->GetMousePos();
        m_running = Sim().m_running.Get();
        m_panel = gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
        m_panel->SetSize(math::Vec2(400, 400));
    }
    void TearDown() override
    {
        m_panel = gui::ComponentPtr();
        renderingtest::ForgetService<app::Undoer>();
        app::App::GetInstance()->GetMaxUndoAttrib()->ResetToDefault();
        Sim().m_running->Set(m_running);
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(m_mouse, math::Vec2()));
        // The restores of snapshot steps leave the scene's entities in the reader's tables.
        app::Serializer::GetInstance()->BeginReading();
        ContextMenuTest::TearDown();
    }

    static app::Undoer& History() { return *app::Undoer::GetInstance(); }
    static physics::Simulation& Sim() { return *physics::Simulation::GetInstance(); }
    static util::StringList Names(const app::ActionStack& stack)
    {
        util::StringList names;
        for (const app::ActionPtr& action : stack)
            names.push_back(action->GetName());
        return names;
    }
    NotingActionPtr Done(const char* name)
    {
        const NotingActionPtr action(new NotingAction(name, m_calls));
        History().Do(action);
        return action;
    }
    // A group of the entities, in no scene's group list.
    static app::GroupPtr GroupOf(const std::vector<app::EntityPtr>& entities)
    {
        const app::GroupPtr group(new app::Group(util::String()));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    static util::String TooltipOf(const gui::Component& component)
    {
        const auto* box = dynamic_cast<const gui::TextBox*>(component.GetTooltip().Get());
        return box ? box->GetText() : "(none)";
    }
    // The component's content corner in GUI units.
    static math::Vec2 CornerOf(const gui::Component& component)
    {
        return math::TransformPointAffine(math::Inverted(component.GetTransform()),
                                          math::Vec2(0, 0));
    }
    static math::Vec2 MiddleOf(const gui::Component& component)
    {
        return CornerOf(component) + component.GetSize() / 2;
    }
    // The pointer at the GUI point, the panel's hover state after it.
    void PointAt(const math::Vec2& at)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, math::Vec2()));
        gui::UpdateHoverTree(*m_panel, true, at);
    }
    // A left press or release at the GUI point, handed to the panel; whether it was handled.
    bool Left(bool pressed, const math::Vec2& at)
    {
        PointAt(at);
        const input::KeyEvent event(input::Key::MOUSE_LEFT, 0, pressed, at);
        m_panel->OnKey(event);
        return event.handled;
    }
    bool PressAt(const math::Vec2& at) { return Left(true, at); }
    bool ReleaseAt(const math::Vec2& at) { return Left(false, at); }
    // A left click over the button as the GUI delivers it: press, release, click.
    void ClickOver(const gui::Component& button)
    {
        const math::Vec2 at = MiddleOf(button);
        PressAt(at);
        ReleaseAt(at);
        m_panel->OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
    }

    // A left drag along the slider's middle line, from one local x to another.
    void Drag(gui::Slider& slider, math::real fromX, math::real toX)
    {
        const math::Vec2 origin = CornerOf(slider);
        const math::real y = slider.GetSize().y / 2;
        const math::Vec2 start = origin + math::Vec2(fromX, y);
        const math::Vec2 end = origin + math::Vec2(toX, y);
        const int left = input::Key::MOUSE_LEFT;
        PointAt(start);
        slider.OnDragStart(input::DragEvent(start, math::Vec2(), start, left));
        PointAt(end);
        slider.OnDrag(input::DragEvent(start, end - start, end, left));
        slider.OnDragEnd(input::DragEvent(start, math::Vec2(), end, left));
    }

    // Snapshots write the scene as its text names it.
    PublishedSceneObjects m_published;
    util::StringList m_calls;
    gui::ComponentPtr m_panel;
    math::Vec2 m_mouse;
    bool m_running = true;
};

} // namespace apptest
