/*
 * Drives the scale tool the way the application does and checks what becomes of the scene, the
 * preview, the undo steps and the cursor. Points are given in world units and turned into GUI
 * coordinates; a test then runs a frame of the tool, presses, moves with more frames, and releases
 * or cancels. The frame comes before the press because the tool picks its target and handles in
 * Update. The expected boxes follow from the factors, which are the pointer's distance from the
 * pivot over the handle's distance from it. The application, its scene drawer and the undoer are
 * reached through singletons, so the tests put back what they change there.
 */
#include "app/tools/ScaleTool.h"
#include "HeldKeys.h"
#include "ToolFixture.h"
#include "app/entities/HingeEntity.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "input/KeyEvent.h"
#include "math/Matrix3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using math::Vec2;

const int kEscape = 27;

// Handles of the 2 x 1 box around the origin.
const Vec2 kNW(-1, 0.5f), kN(0, 0.5f), kNE(1, 0.5f), kW(-1, 0), kE(1, 0), kSW(-1, -0.5f),
    kS(0, -0.5f), kSE(1, -0.5f);

// Wraps the tool's calls so that a test reads as a list of world points. Start, PointAt and End
// are meant to run in that order on one tool; modifier keys come from a HeldKeys object that has
// to be made before Start and live until after End.
class ScaleToolTest : public apptest::ToolTest
{
protected:
    // The preview belongs to the application's scene drawer and not to the tool, so a test that
    // stops at a failed ASSERT in the middle of a drag would leave it there for the next one.
    ~ScaleToolTest() override { m_app.GetSceneDrawer().m_transformPreview.reset(); }

    // The held keys are read as the event is built, so a HeldKeys object made afterwards does not
    // reach it.
    static input::DragEvent Event(const Vec2& start, const Vec2& point)
    {
        return input::DragEvent(ToGUI(start), Vec2(0, 0), ToGUI(point), input::Key::MOUSE_LEFT,
                                apptest::Held());
    }
    // The pointer to the world point, and a frame of the tool.
    static void PointAt(app::Tool& tool, const Vec2& point)
    {
        SetMouse(ToGUI(point));
        tool.Update(0.02f);
    }
    // The frame comes before the press, since a tool that has not yet looked at the pointer has no
    // target to grab. The result tells whether the tool took the press: the tool gets the event as
    // const and answers through its handled flag.
    static bool Start(app::Tool& tool, const Vec2& at)
    {
        PointAt(tool, at);
        const input::DragEvent event = Event(at, at);
        tool.OnDragStart(event);
        return event.handled;
    }
    // Runs no frame of its own: the last Update was at the point given to PointAt, and the mouse
    // is set again so that its position agrees with the release event.
    static bool End(app::Tool& tool, const Vec2& start, const Vec2& point)
    {
        SetMouse(ToGUI(point));
        const input::DragEvent event = Event(start, point);
        tool.OnDragEnd(event);
        return event.handled;
    }
    // Hands the key straight to the tool, without the way through Tools that the hot key test
    // takes.
    static void PressEscape(app::Tool& tool)
    {
        tool.OnKey(input::KeyEvent(kEscape, 0, true, Vec2()));
    }
    // A 2 x 1 box around the origin, selected.
    util::SharedPtr<app::BoxEntity> SelectedBox()
    {
        const auto box = AddedBox(Vec2(0, 0), Vec2(2, 1));
        m_scene.m_selection->Add(box);
        // Scaling replaces the entity by a copy, so the pointer handed back goes on meaning the
        // unscaled box; tests use it to see that the box has left the scene and that undo brings
        // the same object back.
        return box;
    }
    // Both sides of the hinge are attached by position, so the box has to be in the scene already.
    // The hinge itself is not added to the selection, which therefore still measures 2 x 1.
    void AddHinge(const Vec2& at)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
        hinge->AttachToGeoms(at, at);
        m_scene.AddEntity(hinge);
    }
    // The expected corners come first, the measured box after them. The tolerance of 1e-3 leaves
    // room for the rounding on the way from world to GUI coordinates and back.
    static void ExpectBox(const Vec2& min, const Vec2& max, const math::BoundingBox2& box,
                          const std::string& name)
    {
        EXPECT_NEAR(min.x, box.min.x, 1e-3f) << name;
        EXPECT_NEAR(min.y, box.min.y, 1e-3f) << name;
        EXPECT_NEAR(max.x, box.max.x, 1e-3f) << name;
        EXPECT_NEAR(max.y, box.max.y, 1e-3f) << name;
    }
    // Measured over the selection and not over a remembered entity, because after a scaling the
    // selection holds the copies.
    math::BoundingBox2 SelectionBox() const { return m_scene.m_selection->CalcAABB(); }
    // Returns a reference to the drawer's own optional, so a call after the release or a cancel
    // sees that it has been emptied.
    static const std::optional<app::TransformPreview>& Preview()
    {
        return app::App::GetInstance()->GetSceneDrawer().m_transformPreview;
    }
    static float Centimeter() { return app::App::GetInstance()->GetCentimeter(); }

    app::App& m_app = *app::App::GetInstance();
};

// The 2 x 1 box around the origin, without joints, dragged by a handle from a point to
// another with modifiers held throughout; its pivot is the opposite handle.
TEST_F(ScaleToolTest, TheGrabbedHandleFollowsThePointerWithTheModifiersRules)
{
    // The factor on an axis is (to - pivot) / (handle - pivot). East to x = 4 with the pivot at -1
    // gives 5 / 2 = 2.5, and the width 2 becomes 5. Ctrl rounds that to 3; below 1 it rounds the
    // inverse, so 0.8 / 2 = 0.4 is 1 / 2.5 and becomes 1/3. The south-west corner dragged to (3,
    // -1.5) about (1, 0.5) gives (-1, 2): Shift makes both sizes sqrt(2) and leaves x negative.
    // The last row divides by the handle's distance and not the press point's: 2.1 / 2 = 1.05.
    const struct
    {
        const char* name;
        Vec2 from;
        Vec2 to;
        std::vector<int> keys;
        Vec2 min;
        Vec2 max;
    } rows[] = {
        {"east three to the right: (2.5, 1)", kE, Vec2(4, 0), {}, Vec2(-1, -0.5f), Vec2(4, 0.5f)},
        {"with Ctrl a whole number: (3, 1)",
         kE,
         Vec2(4, 0),
         {apptest::kCtrl},
         Vec2(-1, -0.5f),
         Vec2(5, 0.5f)},
        {"with Ctrl a unit fraction: 0.4 gives 1/3",
         kE,
         Vec2(-0.2f, 0),
         {apptest::kCtrl},
         Vec2(-1, -0.5f),
         Vec2(-1 + 2.0f / 3, 0.5f)},
        {"with Ctrl a mirrored whole number: -1.6 gives -2",
         kE,
         Vec2(-4.2f, 0),
         {apptest::kCtrl},
         Vec2(-5, -0.5f),
         Vec2(-1, 0.5f)},
        {"past the pivot a mirror", kE, Vec2(-3, 0), {}, Vec2(-3, -0.5f), Vec2(-1, 0.5f)},
        {"north one up", kN, Vec2(0, 1.5f), {}, Vec2(-1, -0.5f), Vec2(1, 1.5f)},
        {"a corner with Shift: the geometric mean of (1.5, 2.5)",
         kNE,
         Vec2(2, 2),
         {apptest::kShift},
         Vec2(-1, -0.5f),
         Vec2(-1 + 2 * 1.9364917f, -0.5f + 1.9364917f)},
        {"a corner mirrored across with Shift keeps each axis's sign",
         kSW,
         Vec2(3, -1.5f),
         {apptest::kShift},
         Vec2(1, 0.5f - 1.4142135f),
         Vec2(1 + 2 * 1.4142135f, 0.5f)},
        {"a press off the centre scales at once",
         Vec2(1.1f, 0),
         Vec2(1.1f, 0),
         {},
         Vec2(-1, -0.5f),
         Vec2(1.1f, 0.5f)},
    };
    for (const auto& row : rows)
    {
        // Every row starts over, as the row before it leaves an entity in the scene and a step
        // with the undoer.
        Restart();
        const auto box = SelectedBox();
        app::ScaleTool tool;
        // Lives to the end of the row, so the press, the frame and the release see the same keys.
        const apptest::HeldKeys keys(row.keys);
        ASSERT_TRUE(Start(tool, row.from)) << row.name;
        ASSERT_TRUE(tool.IsDragging()) << row.name;
        PointAt(tool, row.to);
        ExpectBox(Vec2(-1, -0.5f), Vec2(1, 0.5f), box->CalcAABB(),
                  std::string(row.name) + ": the entity stays put until the release");
        EXPECT_TRUE(End(tool, row.from, row.to)) << row.name;
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(Preview()) << row.name;
        EXPECT_FALSE(m_scene.HasEntity(box)) << row.name << ": replaced by its scaled copy";
        ASSERT_EQ(1u, m_scene.m_selection->m_entities.size()) << row.name;
        // The set's first element stands for the whole selection, which holds good because the
        // size was asserted to be 1 just before.
        const app::EntityPtr scaled = *m_scene.m_selection->m_entities.begin();
        EXPECT_TRUE(m_scene.HasEntity(scaled)) << row.name << ": the selection is the scaled group";
        ExpectBox(row.min, row.max, SelectionBox(), row.name);
        EXPECT_EQ("UndoScale", NewSteps()) << row.name;
        // Undone after the step's name was read. The box must come back as the very entity that
        // was replaced, not as an equal one, since HasEntity is asked with the old pointer.
        app::Undoer::GetInstance()->Undo();
        EXPECT_TRUE(m_scene.HasEntity(box)) << row.name << ": undone";
    }
}

// Drags that end with every factor 1 change nothing and record nothing.
TEST_F(ScaleToolTest, FactorsOfOneScaleNothing)
{
    // A factor of 0 would flatten the box, so with Ctrl it becomes 1: east dragged to x = -1 gives
    // 0 / 2 = 0. Shift on an edge handle leaves the box alone however far the pointer goes. The
    // north handle reads y alone, so a move from (0, 0.5) to (3, 0.5) keeps its factor at 1 / 1.
    const struct
    {
        const char* name;
        Vec2 from;
        Vec2 to;
        std::vector<int> keys;
    } rows[] = {
        {"released on the handle's centre", kE, kE, {}},
        {"an edge with Shift", kE, Vec2(4, 1), {apptest::kShift}},
        {"Ctrl on the pivot line: 0 counts as 1", kE, Vec2(-1, 0), {apptest::kCtrl}},
        {"a corner with Ctrl on the pivot's corner", kNE, kSW, {apptest::kCtrl}},
        {"along the edge the north handle does not scale", kN, Vec2(3, 0.5f), {}},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = SelectedBox();
        app::ScaleTool tool;
        const apptest::HeldKeys keys(row.keys);
        ASSERT_TRUE(Start(tool, row.from)) << row.name;
        PointAt(tool, row.to);
        EXPECT_EQ(Vec2(1, 1), tool.CalcFactors()) << row.name;
        // The preview is there even when there is nothing to scale; the drag is told apart by its
        // identity transform, not by a missing preview.
        ASSERT_TRUE(Preview()) << row.name;
        EXPECT_EQ(math::Mat3(), Preview()->transform) << row.name << ": the identity";
        EXPECT_TRUE(End(tool, row.from, row.to)) << row.name;
        // Unlike after a real scaling, the entity itself stays in the scene and no copy takes its
        // place.
        EXPECT_TRUE(m_scene.HasEntity(box)) << row.name;
        ExpectBox(Vec2(-1, -0.5f), Vec2(1, 0.5f), box->CalcAABB(), row.name);
        EXPECT_EQ("", NewSteps()) << row.name;
    }
}

// A hinge that pins the box to the background gives the pivot unless it lies within 0.45 of
// the box's size from the grabbed handle on an axis the handle scales.
TEST_F(ScaleToolTest, TheHingeIsThePivotWhenItLiesAwayFromTheHandle)
{
    // The distance is measured against the box's size on the handle's axis. For east, a hinge at x
    // = 0 is 1 / 2 = 0.5 away and becomes the pivot, so the factor is 2 / 1 and both sides move.
    // At x = 0.3 it is 0.7 / 2 = 0.35, too near, and the west handle serves: 3 / 2 = 1.5. Seen
    // from the west handle the same hinge is 1.3 / 2 = 0.65 away, and the factor is 2.3 / 1.3. For
    // north the height 1 counts, so 0.5 passes and 0.2 does not.
    const struct
    {
        const char* name;
        Vec2 hinge;
        Vec2 from;
        Vec2 to;
        Vec2 min;
        Vec2 max;
    } rows[] = {
        {"a hinge in the middle", Vec2(0, 0), kE, Vec2(2, 0), Vec2(-2, -0.5f), Vec2(2, 0.5f)},
        {"a hinge 0.7 from the east handle", Vec2(0.3f, 0), kE, Vec2(2, 0), Vec2(-1, -0.5f),
         Vec2(2, 0.5f)},
        {"a hinge 1.3 from the west handle", Vec2(0.3f, 0), kW, Vec2(-2, 0),
         Vec2(0.3f - 1.3f * 2.3f / 1.3f, -0.5f), Vec2(0.3f + 0.7f * 2.3f / 1.3f, 0.5f)},
        {"a hinge 0.5 from the north handle", Vec2(0, 0), kN, Vec2(0, 1.5f), Vec2(-1, -1.5f),
         Vec2(1, 1.5f)},
        {"a hinge 0.2 from the north handle", Vec2(0, 0.3f), kN, Vec2(0, 1.5f), Vec2(-1, -0.5f),
         Vec2(1, 1.5f)},
    };
    for (const auto& row : rows)
    {
        Restart();
        SelectedBox();
        // Added after the box, and before the tool's first frame so that the hinge is there when
        // the handle is grabbed.
        AddHinge(row.hinge);
        app::ScaleTool tool;
        ASSERT_TRUE(Start(tool, row.from)) << row.name;
        PointAt(tool, row.to);
        EXPECT_TRUE(End(tool, row.from, row.to)) << row.name;
        ExpectBox(row.min, row.max, SelectionBox(), row.name);
    }
}

// With Alt the group follows the pointer every frame, and the drag is still one step; the
// preview shows what the present factors still add.
TEST_F(ScaleToolTest, WithAltEveryFrameScalesAndTheDragIsOneStep)
{
    const auto box = SelectedBox();
    app::ScaleTool tool;
    const apptest::HeldKeys alt({apptest::kAlt});
    ASSERT_TRUE(Start(tool, kE));
    // The factor is 3 / 2 = 1.5 about x = -1, applied to the scene within this frame.
    PointAt(tool, Vec2(2, 0));
    ExpectBox(Vec2(-1, -0.5f), Vec2(2, 0.5f), SelectionBox(), "the first frame");
    // With Alt the scaling has already been carried out, so the group is where the pointer wants
    // it and there is nothing left to preview. Without Alt the same move would show a factor of
    // 1.5 here.
    ASSERT_TRUE(Preview());
    EXPECT_EQ(math::Mat3(), Preview()->transform);
    // The entity has been replaced by now, yet the drag goes on with the copies: the width goes
    // from 3 to 4 and the west side stays at -1.
    PointAt(tool, Vec2(3, 0));
    ExpectBox(Vec2(-1, -0.5f), Vec2(3, 0.5f), SelectionBox(), "the second frame");
    // A second frame that added its copy without removing the first would leave two entities here.
    EXPECT_EQ(1u, m_scene.m_selection->m_entities.size());
    EXPECT_EQ("", NewSteps()) << "recorded at the end";
    EXPECT_TRUE(End(tool, kE, Vec2(3, 0)));
    EXPECT_EQ("UndoScale", NewSteps());
    // One undo has to pass over both frames and bring back the entity from before the drag, not
    // the copy of the first frame.
    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(m_scene.HasEntity(box));
    ExpectBox(Vec2(-1, -0.5f), Vec2(1, 0.5f), box->CalcAABB(), "undone");
}

// Escape records what Alt already scaled, and nothing where only the preview moved.
TEST_F(ScaleToolTest, EscapeKeepsAndRecordsOnlyWhatWasScaled)
{
    // Both rows drag east to x = 2. With Alt the frame has already widened the box, and Escape
    // leaves it so with a step to undo it; without Alt the box still ends at x = 1 and there is no
    // step.
    const struct
    {
        const char* name;
        std::vector<int> keys;
        Vec2 max;
        const char* steps;
    } rows[] = {
        {"with Alt", {apptest::kAlt}, Vec2(2, 0.5f), "UndoScale"},
        {"without Alt", {}, Vec2(1, 0.5f), ""},
    };
    for (const auto& row : rows)
    {
        Restart();
        SelectedBox();
        app::ScaleTool tool;
        const apptest::HeldKeys keys(row.keys);
        ASSERT_TRUE(Start(tool, kE)) << row.name;
        PointAt(tool, Vec2(2, 0));
        // A pointer of the test's own keeps the group alive after the tool lets go of it, so that
        // its registration can be looked up once the drag is over.
        const app::GroupPtr dragged = tool.GetActiveGroup();
        EXPECT_TRUE(IsRegistered(dragged)) << row.name << ": registered for the drag";
        EXPECT_FALSE(dragged->m_isUserGroup) << row.name << ": not saved with the scene";
        EXPECT_EQ("selected_", dragged->m_name) << row.name;
        PressEscape(tool);
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(tool.GetActiveGroup()) << row.name;
        EXPECT_FALSE(IsRegistered(dragged)) << row.name;
        EXPECT_FALSE(Preview()) << row.name;
        ExpectBox(Vec2(-1, -0.5f), row.max, SelectionBox(), row.name);
        EXPECT_EQ(row.steps, NewSteps()) << row.name;
        // No drag is running any more, so Cancel has nothing to close. NewSteps gives the same
        // answer as before, which shows that asking for the steps does not use them up.
        tool.Cancel();
        EXPECT_EQ(row.steps, NewSteps()) << row.name << ": a second cancel records nothing";
    }
}

// Without a selection the preview is drawn about the pivot, and the group whose entities all
// go during the drag ends it at the next frame.
TEST_F(ScaleToolTest, APreviewShowsTheScaleAndAnEmptiedGroupEndsTheDrag)
{
    const auto box = AddedBox(Vec2(0, 0), Vec2(2, 1));
    app::ScaleTool tool;
    // With nothing selected the box becomes the target when the pointer is on it; this frame sets
    // it before the pointer goes to the handle on its edge.
    PointAt(tool, Vec2(0, 0));
    ASSERT_TRUE(Start(tool, kE));
    PointAt(tool, Vec2(4, 0));
    ASSERT_TRUE(Preview());
    EXPECT_EQ(tool.GetActiveGroup(), Preview()->group);
    // The transform is checked at two points. With the factor 5 / 2 = 2.5 about x = -1, the handle
    // at 1 goes to -1 + 2 * 2.5 = 4 and the pivot maps to itself.
    const Vec2 east = math::TransformPointAffine(Preview()->transform, kE);
    const Vec2 west = math::TransformPointAffine(Preview()->transform, kW);
    EXPECT_NEAR(4, east.x, 1e-4f);
    EXPECT_NEAR(-1, west.x, 1e-4f) << "the pivot stays";
    // Takes the group's one entity away behind the tool's back. The frame that follows has to
    // notice it without a release or a cancel, and leave neither a preview nor a step.
    m_scene.RemoveEntity(box);
    m_scene.Flush();
    tool.Update(0.02f);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_FALSE(tool.GetActiveGroup());
    EXPECT_FALSE(Preview());
    EXPECT_EQ("", NewSteps());
}

// The handle radius is a quarter of the smaller side less a tenth, at most half a screen
// centimetre; an empty box or one wholly off screen has none.
TEST_F(ScaleToolTest, TheHandlesFollowTheBoxAndTheView)
{
    const math::BoundingBox2 view = m_scene.GetCamera().GetVisibleBox();
    // Derived from the visible box, so the row stays off screen whatever the camera shows.
    const Vec2 far = view.max + Vec2(100, 100);
    // The small box gives 0.2 / 4 = 0.05, less a tenth 0.045. The large one would give 0.45 from
    // its side of 2, so the limit of half a centimetre decides. A box that is partly visible keeps
    // all eight handles, even those outside the view. With crossed corners min.x is greater than
    // max.x, and the layout gives no handles instead of a negative size.
    const struct
    {
        const char* name;
        math::BoundingBox2 box;
        size_t count;
        float radius;
    } rows[] = {
        {"a small box", math::BoundingBox2(Vec2(0, 0), Vec2(0.4f, 0.2f)), 8, 0.045f},
        {"a large box", math::BoundingBox2(Vec2(0, -2), Vec2(4, 0)), 8, 0.5f * Centimeter()},
        {"partly on screen", math::BoundingBox2(view.min - Vec2(1, 1), view.min + Vec2(1, 1)), 8,
         0.5f * Centimeter()},
        {"off screen", math::BoundingBox2(far, far + Vec2(1, 1)), 0, 0},
        {"the empty box", math::BoundingBox2(), 0, 0},
        {"crossed corners", math::BoundingBox2(Vec2(1, 0), Vec2(0, 1)), 0, 0},
    };
    for (const auto& row : rows)
    {
        // Called without a tool or a selection: the layout depends on the box and on the
        // application's view alone.
        const app::ScaleTool::HandleSet handles = app::ScaleTool::LayoutHandles(row.box);
        ASSERT_EQ(row.count, handles.count) << row.name;
        for (const app::ScaleTool::Handle& handle : handles)
            EXPECT_NEAR(row.radius, handle.radius, 1e-6f) << row.name;
    }
}

// Each handle's arrow while the pointer is on it, none beside the handles; while dragging the
// grabbed handle's arrow wherever the pointer goes.
TEST_F(ScaleToolTest, TheCursorIsTheArrowOfTheHandle)
{
    SelectedBox();
    app::ScaleTool tool;
    // Opposite corners share an arrow, as they move along the same diagonal, and so do opposite
    // edges. Four names therefore cover the eight handles.
    const struct
    {
        const char* name;
        Vec2 pointer;
        const char* cursor;
    } rows[] = {
        {"north-west", kNW, "arrow_north-west"}, {"north", kN, "arrow_north-south"},
        {"north-east", kNE, "arrow_north-east"}, {"west", kW, "arrow_west-east"},
        {"east", kE, "arrow_west-east"},         {"south-west", kSW, "arrow_north-east"},
        {"south", kS, "arrow_north-south"},      {"south-east", kSE, "arrow_north-west"},
        {"the middle", Vec2(0, 0), ""},          {"beside the box", Vec2(3, 0), ""},
    };
    for (const auto& row : rows)
    {
        PointAt(tool, row.pointer);
        EXPECT_EQ(row.cursor, tool.GetCursorName()) << row.name;
    }
    EXPECT_FALSE(Start(tool, Vec2(0, 0))) << "a press off the handles is left to others";
    ASSERT_TRUE(Start(tool, kN));
    // The pointer is now off the box and off its handles, where the loop above found no arrow; the
    // handle grabbed at the press decides instead.
    PointAt(tool, Vec2(3, 3));
    EXPECT_EQ("arrow_north-south", tool.GetCursorName());
    tool.Cancel();
    EXPECT_FALSE(tool.GetActiveGroup()) << "no target until the next frame";
    EXPECT_EQ("", tool.GetCursorName());
}

// Without a selection the target follows the pointer, stays while the pointer is near its
// box (within 1.75 times its size, or on a handle of that), and gives way to an entity that
// lies within that reach. A 2 x 1 box a at the origin, a small box c at (1.5, 0) within its
// reach, a box d at (5, 0) beyond it.
TEST_F(ScaleToolTest, WithoutASelectionTheTargetFollowsThePointerWithSomeReach)
{
    // The three stay unselected, because a selection would win over whatever the pointer is on.
    const auto a = AddedBox(Vec2(0, 0), Vec2(2, 1));
    const auto c = AddedBox(Vec2(1.5f, 0), Vec2(0.2f, 0.2f));
    const auto d = AddedBox(Vec2(5, 0), Vec2(1, 1));
    app::ScaleTool tool;
    // The steps build on each other, since the target is carried from one frame to the next. The
    // reach of a goes to 1.75 in x and 0.875 in y, so (1.2, 0.6) keeps it, and (1.85, 0) does too
    // by the handle centred at x = 1.75. The box c spans 1.4 to 1.6 and its own reach ends 0.175
    // from its centre, so the origin gives the target back to a.
    const struct
    {
        const char* name;
        Vec2 pointer;
        app::EntityPtr target;
    } steps[] = {
        {"on a", Vec2(0, 0), a},
        {"beside a within its reach", Vec2(1.2f, 0.6f), a},
        {"on a handle of the reach", Vec2(1.85f, 0), a},
        {"on c within a's reach", Vec2(1.5f, 0), c},
        {"back on a, beyond c's reach", Vec2(0, 0), a},
        {"beyond a's reach on nothing", Vec2(3, 0), app::EntityPtr()},
        {"on d", Vec2(5, 0), d},
    };
    for (const auto& step : steps)
    {
        PointAt(tool, step.pointer);
        const app::GroupPtr target = tool.GetActiveGroup();
        if (!step.target)
        {
            EXPECT_FALSE(target) << step.name;
            continue;
        }
        ASSERT_TRUE(target) << step.name;
        EXPECT_EQ(1u, target->m_entities.size()) << step.name;
        EXPECT_TRUE(target->m_entities.find(step.target) != target->m_entities.end()) << step.name;
    }
    m_scene.m_selection->Add(d);
    // The pointer is on a, which would be the target if d were not selected.
    PointAt(tool, Vec2(0, 0));
    EXPECT_EQ(m_scene.m_selection, tool.GetActiveGroup()) << "the selection wins";
    // The entities are taken out of the selection directly, and a is removed as well; otherwise a,
    // under the pointer, would be the next target and the last check would prove nothing.
    m_scene.m_selection->m_entities.clear();
    m_scene.RemoveEntity(a);
    PointAt(tool, Vec2(0, 0));
    EXPECT_FALSE(tool.GetActiveGroup()) << "an emptied selection is no target";
}

// A scaling that fails is logged and ends the drag; what Alt scaled before it is recorded.
TEST_F(ScaleToolTest, AFailureIsLoggedAndEndsTheDragKeepingWhatWasScaled)
{
    SelectedBox();
    app::ScaleTool tool;
    const apptest::HeldKeys alt({apptest::kAlt});
    ASSERT_TRUE(Start(tool, kNE));
    // Both factors are 1.5 here: 3 / 2 in x and 1.5 / 1 in y about the south-west corner.
    PointAt(tool, Vec2(2, 1));
    ExpectBox(Vec2(-1, -0.5f), Vec2(2, 1), SelectionBox(), "the first frame");
    const app::GroupPtr dragged = tool.GetActiveGroup();
    // Factors whose product overflows single precision: a matrix the scene refuses.
    PointAt(tool, Vec2(1e36f, 1e36f));
    // About 3e35 and 7e35 still fit a float, whose range ends near 3.4e38, but their product is
    // about 2e71. The error must not leave PointAt as an exception; the tool ends the drag by
    // itself, with no release or Escape.
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_FALSE(tool.GetActiveGroup());
    EXPECT_FALSE(IsRegistered(dragged));
    const util::StringList errors = m_log.Texts({logging::LOG_ERROR});
    ASSERT_EQ(1u, errors.size()) << testing::PrintToString(m_log.Texts());
    EXPECT_EQ(0u, errors.front().find("Scale tool failed: ")) << errors.front();
    // The box of the first frame stands, so there is something to undo and the step below is
    // recorded although the drag failed.
    ExpectBox(Vec2(-1, -0.5f), Vec2(2, 1), SelectionBox(), "kept");
    EXPECT_EQ("UndoScale", NewSteps());
}

// The user's way in: the hot key r selects the tool, the application hands it the drag.
TEST_F(ScaleToolTest, TheHotKeySelectsTheToolAndTheApplicationHandsItTheDrag)
{
    SelectedBox();
    app::Tools& tools = *app::Tools::GetInstance();
    // Another tool is chosen first, so that finding the scale tool active can be put down to the
    // key.
    tools.SelectTool(tools.GetSketchTool());
    tools.OnKey(input::KeyEvent('r', 'r', true, Vec2()));
    tools.OnKey(input::KeyEvent('r', 'r', false, Vec2()));
    ASSERT_EQ(app::ToolPtr(tools.GetScaleTool()), tools.GetActiveTool());
    SetMouse(ToGUI(kE));
    tools.Update(0.02f);
    EXPECT_EQ("arrow_west-east", tools.GetActiveTool()->GetCursorName());
    app::AppGUI& gui = m_app.GetGUI();
    // From here the events go through the application's GUI and the frames through Tools, so the
    // test also covers the passing on of both to the active tool.
    gui.OnDragStart(Event(kE, kE));
    SetMouse(ToGUI(Vec2(4, 0)));
    tools.Update(0.02f);
    gui.OnDragEnd(Event(kE, Vec2(4, 0)));
    ExpectBox(Vec2(-1, -0.5f), Vec2(4, 0.5f), SelectionBox(), "scaled");
    EXPECT_EQ("UndoScale", NewSteps());
    // Tools is a singleton and would otherwise keep the scale tool selected for the tests that
    // follow.
    tools.SelectTool(tools.GetSketchTool());
}

} // namespace
