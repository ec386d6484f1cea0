#pragma once

#include "HeldKeys.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/base/Defaults.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/tools/Tool.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "script/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace apptest
{

// World units per pixel in the tool tests: a minimum shape area of 0.01.
constexpr float kToolPixel = 0.01f;

// The scene seen 100 GUI units to the world unit, world y up, GUI (0, 0) on the origin; the
// settings the tools read back at their defaults afterwards, the pointer at (0, 0).
class ToolTest : public SceneTest
{
protected:
    ToolTest() { UseView(); }
    ~ToolTest() override
    {
        // The reader's tables hold the entities a restore brought back until the next reading.
        app::Serializer::GetInstance()->BeginReading();
        SetMouse(math::Vec2(0, 0));
        app::Defaults::GetInstance()->FindVariable("glueToWorld")->ResetToDefault();
        app::App::GetInstance()->GetGUI().FindVariable("allowDrawSelect")->ResetToDefault();
        m_scene.GetCamera().Reset();
    }

    // A clear resets the camera: the next row of a table starts on an empty scene in the
    // tests' view, with no new steps.
    void Restart()
    {
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        UseView();
    }
    void UseView()
    {
        testsupport::CameraView::Show(math::Mat3(100, 0, 0, 0, -100, 0, 0, 0, 1));
        MarkSteps();
    }
    // The steps recorded from now on are the new ones.
    void MarkSteps() { m_topBefore = app::Undoer::GetInstance()->GetUndoTop(); }

    static void Set(script::Reflected& object, const char* name, const char* code)
    {
        object.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    static void SetGlueToWorld(bool on)
    {
        Set(*app::Defaults::GetInstance(), "glueToWorld", on ? "true" : "false");
    }
    static void SetMouse(const math::Vec2& guiPoint)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(guiPoint, math::Vec2()));
    }
    static math::Vec2 ToGUI(const math::Vec2& world) { return math::Vec2(world.x, -world.y) * 100; }

    static input::DragEvent DragAt(const math::Vec2& start, const math::Vec2& position,
                                   int key = input::Key::MOUSE_LEFT)
    {
        return input::DragEvent(start, math::Vec2(0, 0), position, key, apptest::Held());
    }
    // A left drag in GUI units: the start, one step to the end, the end.
    static void Drag(app::Tool& tool, const math::Vec2& from, const math::Vec2& to)
    {
        tool.OnDragStart(DragAt(from, from));
        tool.OnDrag(input::DragEvent(from, to - from, to, input::Key::MOUSE_LEFT, apptest::Held()));
        tool.OnDragEnd(DragAt(from, to));
    }

    // The names of the undo steps recorded since the mark, oldest first.
    std::string NewSteps() const
    {
        const app::ActionStack& stack = app::Undoer::GetInstance()->GetUndoStack();
        std::string steps;
        for (auto step = stack.rbegin(); step != stack.rend() && *step != m_topBefore; ++step)
            steps = (*step)->GetName() + (steps.empty() ? "" : " ") + steps;
        return steps;
    }
    static bool InWorldBody(const physics::GeomPtr& geom)
    {
        const physics::GeomSet& world =
            physics::Simulation::GetInstance()->GetWorldBody()->GetGeoms();
        return world.find(geom) != world.end();
    }
    // The entities added since the scene was cleared, the four default planes aside.
    template <class Kind> std::vector<util::SharedPtr<Kind>> EntitiesOf() const
    {
        std::vector<util::SharedPtr<Kind>> found;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (Kind* kind = dynamic_cast<Kind*>(entity.Get()))
                found.push_back(util::SharedPtr<Kind>(kind));
        return found;
    }

    // The snapshots write the settings of the objects scene text names.
    PublishedSceneObjects m_published;
    testsupport::LogCapture m_log;
    app::ActionPtr m_topBefore;
};

} // namespace apptest
