/*
 * Checks the tool that pulls a body about by pinning the grabbed point to an anchor moved by the
 * pointer. The fixture's helpers take world points, turn them into GUI positions and feed the tool
 * the press, move and release it would get from the mouse. The tests look at which bodies can be
 * taken, the pin's softness, the undo step a drag leaves and the motion itself. A press must come
 * first, as it creates the anchor and the hinge that the rest inspects.
 */
#include "app/tools/DragTool.h"
#include "HeldKeys.h"
#include "ToolFixture.h"
#include "app/undo/Snapshot.h"
#include "input/KeyEvent.h"
#include "physics/body/Box.h"
#include "physics/constraint/Hinge.h"

#include <gtest/gtest.h>

namespace
{

using math::Vec2;

const int kLeft = input::Key::MOUSE_LEFT;
const int kEscape = 27;

class DragToolTest : public apptest::ToolTest
{
protected:
    // The variables and simulation flags outlive a test, so they are put back here, where it
    // happens even after an ASSERT has ended the test early.
    ~DragToolTest() override
    {
        app::App& app = *app::App::GetInstance();
        app.FindVariable("dragToolStrength")->ResetToDefault();
        app.GetGUI().FindVariable("dragUndo")->ResetToDefault();
        m_sim.m_gravitySwitch = true;
        m_sim.m_running = false;
    }

    // Start and current position are the same, as in a press without movement. The result tells
    // whether the tool claimed the event.
    static bool Start(app::Tool& tool, const Vec2& at)
    {
        const input::DragEvent event = DragAt(ToGUI(at), ToGUI(at));
        tool.OnDragStart(event);
        return event.handled;
    }
    static void Step(app::Tool& tool, const Vec2& start, const Vec2& to)
    {
        tool.OnDrag(DragAt(ToGUI(start), ToGUI(to)));
    }
    static void End(app::Tool& tool, const Vec2& start, const Vec2& at)
    {
        tool.OnDragEnd(DragAt(ToGUI(start), ToGUI(at)));
    }
    // The pointer there and the tool's frame update.
    static void PointAt(app::Tool& tool, const Vec2& world)
    {
        // The pointer is moved first, so that the update that follows already sees the new place.
        SetMouse(ToGUI(world));
        tool.Update(0.01f);
    }
    static void SetStrength(const char* value)
    {
        Set(*app::App::GetInstance(), "dragToolStrength", value);
    }
    // The hinge is tested for null before its use. Both it and the anchor must be in the
    // simulation, so one missing part is enough for false.
    bool Holds(const app::DragTool& tool) const
    {
        return tool.GetHinge() && m_sim.HasConstraint(tool.GetHinge()) &&
               m_sim.HasBody(tool.GetAnchor());
    }
};

enum Target
{
    kMovableBox,
    kBackground,
    kPlane,
    kWorldGluedBox,
};

TEST_F(DragToolTest, OnlyAMovableBodyIsTaken)
{
    const struct
    {
        const char* name;
        Target target;
        bool ctrl;
        bool taken;
    } rows[] = {
        {"a box", kMovableBox, false, true},
        {"a box with Ctrl", kMovableBox, true, false},
        {"the background", kBackground, false, false},
        {"a plane", kPlane, false, false},
        {"a box glued to the world", kWorldGluedBox, false, false},
    };
    for (const auto& row : rows)
    {
        Restart();
        // Made for all rows but added to the scene only where the row needs it, so the background
        // row presses on empty space.
        const auto box = MakeBox(Vec2(0, 0));
        // The box's geom joins the immovable world body before it enters the scene, so the press
        // does hit a geom, but one that cannot be dragged.
        if (row.target == kWorldGluedBox)
            m_sim.GetWorldBody()->AddGeom(box->GetGeom());
        if (row.target != kBackground && row.target != kPlane)
            m_scene.AddEntity(box);
        if (row.target == kPlane)
        {
            const auto ground = MakeGround();
            m_sim.GetWorldBody()->AddGeom(ground->GetGeom());
            m_scene.AddEntity(ground);
        }
        app::DragTool tool;
        const apptest::HeldKeys ctrl(row.ctrl ? std::vector<int>{apptest::kCtrl}
                                              : std::vector<int>{});
        const Vec2 press = row.target == kPlane ? Vec2(0, -1) : Vec2(0.1f, 0.2f);
        EXPECT_EQ(row.taken, Start(tool, press)) << row.name;
        EXPECT_EQ(row.taken, tool.IsDragging()) << row.name;
        EXPECT_EQ(row.taken, Holds(tool)) << row.name;
        // Also called where nothing was taken, so cancelling an idle tool must do no harm.
        tool.Cancel();
        EXPECT_FALSE(Holds(tool)) << row.name;
        // Checked apart from Holds, which is already false once the hinge is gone and would not
        // reveal an anchor left behind.
        EXPECT_FALSE(m_sim.HasBody(tool.GetAnchor())) << row.name;
    }
}

// The pin carries the setting in both factors and never becomes a cable link; it ties the
// anchor and the box at the press.
TEST_F(DragToolTest, ThePinIsAsSoftAsTheSetting)
{
    const auto box = AddedBox(Vec2(0, 0));
    SetStrength("0.6");
    app::DragTool tool;
    const Vec2 press(0.1f, 0.2f);
    ASSERT_TRUE(Start(tool, press));
    const physics::Hinge& hinge = *tool.GetHinge();
    EXPECT_FLOAT_EQ(0.6f, hinge.m_positionCorrectionFactor);
    EXPECT_FLOAT_EQ(0.6f, hinge.m_warmStartFactor);
    EXPECT_FALSE(hinge.m_allowCable);
    EXPECT_EQ(box->GetGeom(), hinge.m_geoms[1]);
    // An inverse mass of 0 stands for infinite mass: the pin can pull the box but never the
    // anchor.
    EXPECT_EQ(0, tool.GetAnchor()->m_massInv) << "the anchor is immovable";
    // End 0 belongs to the anchor, which must touch neither bodies nor water, or it would push
    // things aside as it follows the pointer.
    EXPECT_EQ(0u, hinge.m_geoms[0]->GetCollideSet());
    EXPECT_FALSE(hinge.m_geoms[0]->GetCollideWater());
    // Both ends start at the press point, so the pin has no stretch at first and the grab itself
    // does not jerk the box.
    for (int end = 0; end < 2; ++end)
    {
        EXPECT_NEAR(press.x, hinge.GetWorldAnchor(end).x, 1e-4f) << end;
        EXPECT_NEAR(press.y, hinge.GetWorldAnchor(end).y, 1e-4f) << end;
    }
    tool.Cancel();
}

// A drag that moved is one step while "dragUndo" is on, whether released or escaped; with it
// off no before-state is even taken.
TEST_F(DragToolTest, ADragThatMovedIsOneStep)
{
    const struct
    {
        const char* name;
        bool dragUndo;
        // Number of moves sent between press and release. With 0 the release still comes at (0.2,
        // 0), yet no step is recorded: the moves count, not the place of release.
        int steps;
        bool escape;
        bool snapshot;
        const char* recorded;
    } rows[] = {
        {"a press and a release", true, 0, false, true, ""},
        {"a drag", true, 2, false, true, "UndoDrag"},
        {"a drag ended by Escape", true, 1, true, true, "UndoDrag"},
        {"a drag with the undo off", false, 2, false, false, ""},
    };
    for (const auto& row : rows)
    {
        Restart();
        AddedBox(Vec2(0, 0));
        Set(app::App::GetInstance()->GetGUI(), "dragUndo", row.dragUndo ? "true" : "false");
        app::DragTool tool;
        // Other snapshots may be alive already, so the test looks at the growth caused by the
        // press.
        const size_t snapshots = app::Snapshot::CountLive();
        ASSERT_TRUE(Start(tool, Vec2(0, 0))) << row.name;
        EXPECT_EQ(snapshots + (row.snapshot ? 1 : 0), app::Snapshot::CountLive()) << row.name;
        for (int i = 0; i < row.steps; ++i)
            Step(tool, Vec2(0, 0), Vec2(0.1f * float(i + 1), 0));
        if (row.escape)
            tool.OnKey(input::KeyEvent(kEscape, 0, true, Vec2()));
        else
            End(tool, Vec2(0, 0), Vec2(0.2f, 0));
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(Holds(tool)) << row.name;
        EXPECT_EQ(row.recorded, NewSteps()) << row.name;
    }
}

// While paused the anchor follows the pointer and the line is there, but the body stays; the
// release still records the drag.
TEST_F(DragToolTest, PausedTheBodyStaysAndTheDragIsStillRecorded)
{
    const auto box = AddedBox(Vec2(0, 0));
    app::DragTool tool;
    ASSERT_TRUE(Start(tool, Vec2(0, 0)));
    Step(tool, Vec2(0, 0), Vec2(2, 1));
    PointAt(tool, Vec2(2, 1));
    EXPECT_NEAR(2, tool.GetAnchor()->m_pos.x, 1e-4f);
    EXPECT_NEAR(1, tool.GetAnchor()->m_pos.y, 1e-4f);
    // The anchor is placed, not thrown: a velocity left on it would carry it past the pointer once
    // the simulation runs.
    EXPECT_EQ(Vec2(0, 0), tool.GetAnchor()->m_vel);
    EXPECT_NEAR(2, tool.GetHinge()->GetWorldAnchor(0).x, 1e-4f) << "the line's pointer end";
    // Time passes but the simulation is not running, so the stretched pin must not move the box
    // yet.
    m_sim.Update(0.1f);
    EXPECT_EQ(Vec2(0, 0), box->GetGeom()->m_pos);
    End(tool, Vec2(0, 0), Vec2(2, 1));
    EXPECT_EQ("UndoDrag", NewSteps());
}

// Stepping pulls the grabbed point to the pointer, the stiffer pin faster.
TEST_F(DragToolTest, SteppingPullsTheBodyToThePointerFasterWhenStiffer)
{
    const struct
    {
        const char* name;
        const char* strength;
    } rows[] = {{"soft", "0.05"}, {"stiff", "0.5"}};
    float distances[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
        Restart();
        // Without gravity the pin is all that moves the box, so the distances depend on its
        // strength alone.
        m_sim.m_gravitySwitch = false;
        const auto box = AddedBox(Vec2(0, 0));
        SetStrength(rows[i].strength);
        app::DragTool tool;
        ASSERT_TRUE(Start(tool, Vec2(0, 0))) << rows[i].name;
        Step(tool, Vec2(0, 0), Vec2(1, 0));
        PointAt(tool, Vec2(1, 0));
        // Twenty steps are few enough for the two strengths to differ; the box starts at distance
        // 1 from the pointer.
        for (int step = 0; step < 20; ++step)
            m_sim.SingleStep();
        distances[i] = (box->GetGeom()->m_pos - Vec2(1, 0)).Length();
        EXPECT_LT(distances[i], 1) << rows[i].name << ": it came nearer";
        // Given 500 more steps even the soft pin must bring the box within 0.05, so softness costs
        // time and not accuracy.
        for (int step = 0; step < 500; ++step)
            m_sim.SingleStep();
        EXPECT_LT((box->GetGeom()->m_pos - Vec2(1, 0)).Length(), 0.05f) << rows[i].name;
        End(tool, Vec2(0, 0), Vec2(1, 0));
    }
    // Uses the distances after twenty steps, because by the end both boxes are almost at the
    // pointer.
    EXPECT_LT(distances[1], distances[0]);
}

} // namespace
