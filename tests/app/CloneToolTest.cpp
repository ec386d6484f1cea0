/*
 * Feeds drag and key events to the clone tool and checks the preview, the copies, the selection
 * and the undo steps. A drag goes from Start through Step, which brings up the preview, to End,
 * which makes the copies and leaves one undo step. The helpers take world positions and put the
 * keys currently held into the event, so the scope of a HeldKeys object decides which events carry
 * a modifier. All tests but the last use a local tool; the last one goes through the application's
 * GUI and its shared tools.
 */
#include "app/tools/CloneTool.h"
#include "HeldKeys.h"
#include "ToolFixture.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "app/undo/EraseEntities.h"
#include "input/KeyEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using math::Vec2;

const int kEscape = 27;
const int kBackspace = 8;
const int kDelete = 127;

class CloneToolTest : public apptest::ToolTest
{
protected:
    // Runs however the test ended, a failed assertion included, so a running simulation isn't left
    // to the next test.
    ~CloneToolTest() override { m_sim.m_running = false; }

    // Takes world positions and converts them for the event. The movement is the difference of two
    // converted points, so a caller has to pass the point of the preceding step as previous; equal
    // points give no movement.
    static input::DragEvent Event(const Vec2& start, const Vec2& previous, const Vec2& point)
    {
        return input::DragEvent(ToGUI(start), ToGUI(point) - ToGUI(previous), ToGUI(point),
                                input::Key::MOUSE_LEFT, apptest::Held());
    }
    // The helpers return the event's handled flag, which is how a test sees whether the tool took
    // the event or let it pass.
    static bool Start(app::Tool& tool, const Vec2& at)
    {
        const input::DragEvent event = Event(at, at, at);
        tool.OnDragStart(event);
        return event.handled;
    }
    static bool Step(app::Tool& tool, const Vec2& start, const Vec2& previous, const Vec2& point)
    {
        const input::DragEvent event = Event(start, previous, point);
        tool.OnDrag(event);
        return event.handled;
    }
    // Passing the point as its own predecessor makes the release carry no movement, so the steps
    // before it have to supply the whole offset.
    static bool End(app::Tool& tool, const Vec2& start, const Vec2& point)
    {
        const input::DragEvent event = Event(start, point, point);
        tool.OnDragEnd(event);
        return event.handled;
    }
    static bool Press(app::Tool& tool, int key, bool ctrl = false)
    {
        input::KeyEvent event(key, 0, true, Vec2());
        // The key event has a Ctrl flag of its own, set here directly; keys held through HeldKeys
        // don't enter it.
        event.ctrl = ctrl;
        tool.OnKey(event);
        return event.handled;
    }
    static Vec2 PositionOf(const app::GeomEntity& entity) { return entity.GetGeom()->m_pos; }
    static void ExpectNear(const Vec2& expected, const Vec2& actual, const std::string& name)
    {
        // The tolerance absorbs the rounding of single precision positions that went to GUI
        // coordinates and back.
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << name;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << name;
    }
    bool IsSelected(const app::EntityPtr& entity) const
    {
        const app::EntitySet& selected = m_scene.m_selection->m_entities;
        return selected.find(entity) != selected.end();
    }
    // The boxes' centres in the scene, sorted by x, then y.
    std::vector<Vec2> BoxPositions() const
    {
        std::vector<Vec2> positions;
        for (const auto& box : EntitiesOf<app::BoxEntity>())
            positions.push_back(PositionOf(*box));
        // Sorting frees the tests from the order in which the scene lists its entities, so a copy
        // further right can be addressed by index.
        std::sort(positions.begin(), positions.end(),
                  [](const Vec2& a, const Vec2& b)
                  { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        return positions;
    }
    static std::string Text(const std::vector<Vec2>& points)
    {
        std::string text;
        for (const Vec2& p : points)
            text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
        return text;
    }
    static const std::optional<app::ClonePreview>& Preview()
    {
        // The preview belongs to the application's scene drawer, not to the tool, so a local
        // tool's preview shows up here as well. It is empty while there is nothing to show.
        return app::App::GetInstance()->GetSceneDrawer().m_clonePreview;
    }
};

// Box a at the origin is selected, box b at (3, 0) is not. The drag starts on a or b, steps by
// (0.3, 0.2) to (0.7, 0.7) and is released there; the modifiers held at the release decide the
// offset's axis and the selection afterwards.
TEST_F(CloneToolTest, TheReleaseCopiesTheSelectionAtTheSnappedOffset)
{
    const struct
    {
        const char* name;
        Vec2 from;
        bool step;
        std::vector<int> releaseKeys;
        Vec2 offset;
        // The boxes besides a and b afterwards, and which of them are selected.
        std::vector<Vec2> copies;
        bool originalsSelected;
    } rows[] = {
        {"a plain release", Vec2(0, 0), true, {}, Vec2(0.7f, 0.7f), {Vec2(0.7f, 0.7f)}, false},
        {"no step puts the copy on its source",
         Vec2(0, 0),
         false,
         {},
         Vec2(0, 0),
         {Vec2(0, 0)},
         false},
        {"Shift with equal parts keeps x",
         Vec2(0, 0),
         true,
         {apptest::kShift},
         Vec2(0.7f, 0),
         {Vec2(0.7f, 0)},
         false},
        {"Ctrl keeps the originals selected",
         Vec2(0, 0),
         true,
         {apptest::kCtrl},
         Vec2(0.7f, 0.7f),
         {Vec2(0.7f, 0.7f)},
         true},
        {"on unselected b the Ctrl rule adds it",
         Vec2(3, 0),
         true,
         {},
         Vec2(0.7f, 0.7f),
         {Vec2(0.7f, 0.7f), Vec2(3.7f, 0.7f)},
         false},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto a = AddedBox(Vec2(0, 0));
        const auto b = AddedBox(Vec2(3, 0));
        m_scene.m_selection->Add(a);
        app::CloneTool tool;
        {
            // Ctrl is down for the start alone. It is up again when this block ends, so the steps
            // run without modifiers and the row's own keys decide at the release.
            const apptest::HeldKeys ctrl({apptest::kCtrl});
            ASSERT_TRUE(Start(tool, row.from)) << row.name;
        }
        EXPECT_TRUE(IsSelected(a)) << row.name;
        // One copy is expected per member of the cloned group, so the number of copies is also the
        // group's size: 1 for a, and 2 where the press on b adds b to a.
        const size_t cloned = row.copies.size();
        EXPECT_EQ(cloned, tool.GetActiveGroup()->m_entities.size()) << row.name;
        EXPECT_FALSE(Preview()) << row.name << ": the start shows nothing yet";
        if (row.step)
        {
            Step(tool, row.from, row.from, row.from + Vec2(0.3f, 0.2f));
            EXPECT_TRUE(
                Step(tool, row.from, row.from + Vec2(0.3f, 0.2f), row.from + Vec2(0.7f, 0.7f)))
                << row.name;
            ASSERT_TRUE(Preview()) << row.name;
            EXPECT_EQ(tool.GetActiveGroup(), Preview()->group) << row.name;
            EXPECT_EQ(cloned, Preview()->copies.size()) << row.name;
            // The offset is still free here, even in the Shift row, because no key is held during
            // the steps: (0.3, 0.2) and then (0.4, 0.5) add up to (0.7, 0.7).
            ExpectNear(Vec2(0.7f, 0.7f), Preview()->offset, row.name);
        }
        // Has to live until the release below has been sent; a narrower scope would let the keys
        // go too early.
        const apptest::HeldKeys held(row.releaseKeys);
        EXPECT_TRUE(End(tool, row.from, row.from + row.offset)) << row.name;
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(tool.GetActiveGroup()) << row.name;
        EXPECT_FALSE(Preview()) << row.name;
        // The offset can still be read after the drag is over, although the group and the preview
        // are gone.
        ExpectNear(row.offset, tool.GetOffset(), row.name);
        std::vector<Vec2> expected = row.copies;
        expected.push_back(Vec2(0, 0));
        expected.push_back(Vec2(3, 0));
        // Uses the same order as BoxPositions, so equal indices belong together. The row for b
        // gives (0, 0), (0.7, 0.7), (3, 0), (3.7, 0.7).
        std::sort(expected.begin(), expected.end(),
                  [](const Vec2& p, const Vec2& q)
                  { return p.x < q.x || (p.x == q.x && p.y < q.y); });
        const std::vector<Vec2> found = BoxPositions();
        ASSERT_EQ(expected.size(), found.size()) << row.name << ": " << Text(found);
        for (size_t i = 0; i < expected.size(); ++i)
            ExpectNear(expected[i], found[i], row.name);
        const size_t selected = m_scene.m_selection->m_entities.size();
        // With Ctrl the sources stay selected beside their copies, which doubles the count: one
        // cloned box gives 2.
        EXPECT_EQ(row.originalsSelected ? 2 * cloned : cloned, selected) << row.name;
        EXPECT_EQ(row.originalsSelected, IsSelected(a)) << row.name;
        EXPECT_EQ("UndoClone", NewSteps()) << row.name;
    }
}

// The copies are made from the scene at the release, and its undo goes back to that moment.
TEST_F(CloneToolTest, UndoReturnsToTheSceneAtTheRelease)
{
    const auto box = AddedBox(Vec2(0, 5));
    box->GetBody()->m_vel = Vec2(0, -1);
    box->GetBody()->Refresh();
    m_scene.m_selection->Add(box);
    app::CloneTool tool;
    {
        const apptest::HeldKeys ctrl({apptest::kCtrl});
        ASSERT_TRUE(Start(tool, Vec2(0, 5)));
    }
    // The whole offset of (2, 0) is dragged before the simulation moves the box, so the box leaves
    // the place where the drag began while the offset stays the same.
    Step(tool, Vec2(0, 5), Vec2(0, 5), Vec2(2, 5));
    for (int i = 0; i < 20; ++i)
        m_sim.SingleStep();
    const Vec2 atRelease = PositionOf(*box);
    // Without this movement the position at the start and at the release would be the same, and
    // the checks below could not tell them apart.
    ASSERT_LT(atRelease.y, 5.0f) << "the box moved during the drag";
    End(tool, Vec2(0, 5), Vec2(2, 5));
    ASSERT_EQ(2u, EntitiesOf<app::BoxEntity>().size());
    // The copy stands near x = 2 and the source near x = 0, so sorting puts the copy second. It
    // has to start from the fallen position, not from (2, 5).
    ExpectNear(atRelease + Vec2(2, 0), BoxPositions()[1], "the copy");
    // Lets the scene run on after the release, so that the undo has a later state to go back from.
    for (int i = 0; i < 20; ++i)
        m_sim.SingleStep();
    app::Undoer::GetInstance()->Undo();
    ASSERT_EQ(1u, EntitiesOf<app::BoxEntity>().size());
    ExpectNear(atRelease, PositionOf(*EntitiesOf<app::BoxEntity>()[0]), "undone");
}

// Escape, Delete and Backspace end a clone drag without copying; Escape keeps the selection,
// the erase keys empty it, and with the event's Ctrl they erase what was being cloned.
TEST_F(CloneToolTest, KeysDuringTheDragEndItWithoutCopies)
{
    const struct
    {
        const char* name;
        int key;
        bool ctrl;
        // The erase keys leave the box in the scene unless the event has Ctrl, and then it goes
        // too. An empty text in steps means that the key added nothing to the history.
        size_t boxesLeft;
        size_t selected;
        const char* steps;
    } rows[] = {
        {"Escape", kEscape, false, 1, 1, ""},
        {"Delete", kDelete, false, 1, 0, ""},
        {"Backspace", kBackspace, false, 1, 0, ""},
        {"Ctrl+Delete", kDelete, true, 0, 0, "UndoErase"},
        {"Ctrl+Backspace", kBackspace, true, 0, 0, "UndoErase"},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(Vec2(0, 0));
        m_scene.m_selection->Add(box);
        app::CloneTool tool;
        {
            const apptest::HeldKeys ctrl({apptest::kCtrl});
            ASSERT_TRUE(Start(tool, Vec2(0, 0))) << row.name;
        }
        // One step is needed to bring up the preview, so that its removal by the key can be seen.
        Step(tool, Vec2(0, 0), Vec2(0, 0), Vec2(1, 0));
        ASSERT_TRUE(Preview()) << row.name;
        EXPECT_TRUE(Press(tool, row.key, row.ctrl)) << row.name;
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(tool.GetActiveGroup()) << row.name;
        EXPECT_FALSE(Preview()) << row.name;
        EXPECT_EQ(row.boxesLeft, EntitiesOf<app::BoxEntity>().size()) << row.name;
        EXPECT_EQ(row.selected, m_scene.m_selection->m_entities.size()) << row.name;
        EXPECT_EQ(row.steps, NewSteps()) << row.name;
        // The button is still down when the key ends the drag, so a release follows in practice.
        // The tool must let it pass, and the count after it shows that no late copy appears.
        EXPECT_FALSE(End(tool, Vec2(0, 0), Vec2(1, 0))) << row.name << ": the drag is over";
        EXPECT_EQ(row.boxesLeft, EntitiesOf<app::BoxEntity>().size()) << row.name;
        // Just the Ctrl rows have an undo step to take back; the others left the scene as it was.
        if (row.ctrl)
        {
            app::Undoer::GetInstance()->Undo();
            EXPECT_EQ(1u, EntitiesOf<app::BoxEntity>().size()) << row.name << ": undone";
        }
    }
}

// Without Ctrl, with another button, on empty background or on unselected water nothing
// starts; on selected water it does. Idle, drag steps and ends and the erase keys do nothing.
TEST_F(CloneToolTest, OnlyACtrlLeftDragOnTheSelectionStarts)
{
    const struct
    {
        const char* name;
        bool ctrl;
        int button;
        Vec2 at;
        bool particleSelected;
        bool started;
    } rows[] = {
        {"on the box", true, input::Key::MOUSE_LEFT, Vec2(0, 0), false, true},
        {"without Ctrl", false, input::Key::MOUSE_LEFT, Vec2(0, 0), false, false},
        {"the right button", true, input::Key::MOUSE_RIGHT, Vec2(0, 0), false, false},
        {"empty background", true, input::Key::MOUSE_LEFT, Vec2(5, 5), false, false},
        {"unselected water", true, input::Key::MOUSE_LEFT, Vec2(-5, 0), false, false},
        {"selected water", true, input::Key::MOUSE_LEFT, Vec2(-5, 0), true, true},
    };
    for (const auto& row : rows)
    {
        Restart();
        // The test doesn't select the box: the Ctrl press itself adds it to the selection, and so
        // the first row starts. Water isn't added that way and has to be selected before.
        const auto box = AddedBox(Vec2(0, 0));
        const physics::ParticlePtr particle = MakeParticle(Vec2(-5, 0));
        m_sim.AddParticle(particle);
        if (row.particleSelected)
            m_scene.m_selection->AddParticle(particle);
        app::CloneTool tool;
        EXPECT_FALSE(Step(tool, row.at, row.at, row.at + Vec2(1, 0))) << row.name << ": idle";
        EXPECT_FALSE(End(tool, row.at, row.at + Vec2(1, 0))) << row.name << ": idle";
        // Ctrl+Delete is the key that erases during a drag, so the idle tool gets exactly that
        // one. The box count further down shows that nothing was erased.
        EXPECT_FALSE(Press(tool, kDelete, true)) << row.name << ": idle";
        const apptest::HeldKeys ctrl(row.ctrl ? std::vector<int>{apptest::kCtrl}
                                              : std::vector<int>{});
        // Built by hand because the Event helper is fixed to the left button.
        const input::DragEvent event(ToGUI(row.at), Vec2(0, 0), ToGUI(row.at), row.button,
                                     apptest::Held());
        tool.OnDragStart(event);
        EXPECT_EQ(row.started, event.handled) << row.name;
        EXPECT_EQ(row.started, tool.IsDragging()) << row.name;
        EXPECT_EQ(1u, EntitiesOf<app::BoxEntity>().size()) << row.name;
        EXPECT_EQ("", NewSteps()) << row.name;
        // Ends the drag in the rows that started one, so none is left open when the next row
        // resets the scene.
        tool.Cancel();
    }
}

// The clone button's start: a group of its own, the offset putting its centre under the
// pointer, the drag events forwarded; the water is cloned with it.
TEST_F(CloneToolTest, BeginCloneStartsADragAtTheGivenOffset)
{
    const auto box = AddedBox(Vec2(1, 1));
    const physics::ParticlePtr particle = MakeParticle(Vec2(1, 3));
    m_sim.AddParticle(particle);
    const app::GroupPtr group = MakeGroup({box});
    group->AddParticle(particle);
    app::CloneTool tool;
    // The box's centre (1, 1) plus the offset (4, -1) is (5, 0), the point at which the drag steps
    // below begin.
    tool.BeginClone(group, Vec2(4, -1));
    EXPECT_TRUE(tool.IsDragging());
    ASSERT_TRUE(tool.GetActiveGroup());
    EXPECT_NE(group, tool.GetActiveGroup()) << "a copy of the group";
    EXPECT_EQ("members_", tool.GetActiveGroup()->m_name);
    // Emptying the caller's group in the middle of the drag shows that the tool holds its own list
    // of members.
    group->m_entities.clear();
    EXPECT_EQ(1u, tool.GetActiveGroup()->m_entities.size()) << "the copy keeps its members";
    EXPECT_TRUE(Step(tool, Vec2(5, 0), Vec2(5, 0), Vec2(6, 0)));
    // The step of (1, 0) is added to the offset given at the start: (4, -1) becomes (5, -1), which
    // takes the box from (1, 1) to (6, 0).
    ExpectNear(Vec2(5, -1), Preview()->offset, "the preview");
    EXPECT_TRUE(End(tool, Vec2(5, 0), Vec2(6, 0)));
    const std::vector<Vec2> boxes = BoxPositions();
    ASSERT_EQ(2u, boxes.size());
    ExpectNear(Vec2(6, 0), boxes[1], "the copy");
    // The group was emptied of its entities but its water stayed, and one particle has become two.
    EXPECT_EQ(2u, m_sim.GetParticles().size());
    EXPECT_EQ(1u, m_scene.m_selection->m_particles.size()) << "the copied water is selected";
    EXPECT_EQ("UndoClone", NewSteps());
}

// The application hands a Ctrl drag on the selection to the clone tool for its length, from
// a tool that allows selecting.
TEST_F(CloneToolTest, TheApplicationHandsCtrlDragsOnTheSelectionToTheCloneTool)
{
    const auto box = AddedBox(Vec2(0, 0));
    m_scene.m_selection->Add(box);
    app::Tools& tools = *app::Tools::GetInstance();
    // A different tool is active first, so that both the switch to the clone tool and the way back
    // can be seen.
    tools.SelectTool(tools.GetSketchTool());
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    const Vec2 from = ToGUI(Vec2(0, 0)), to = ToGUI(Vec2(2, 0));
    {
        // Ctrl covers the start alone. The later events carry no modifiers, so the clone tool has
        // to stay in charge until the release without them.
        const apptest::HeldKeys ctrl({apptest::kCtrl});
        gui.OnDragStart(
            input::DragEvent(from, Vec2(0, 0), from, input::Key::MOUSE_LEFT, apptest::Held()));
    }
    EXPECT_EQ(app::ToolPtr(tools.GetCloneTool()), tools.GetActiveTool());
    gui.OnDrag(input::DragEvent(from, to - from, to, input::Key::MOUSE_LEFT));
    gui.OnDragEnd(input::DragEvent(from, Vec2(0, 0), to, input::Key::MOUSE_LEFT));
    // The end of the drag gives control back to the tool that was active before it.
    EXPECT_EQ(app::ToolPtr(tools.GetSketchTool()), tools.GetActiveTool());
    const std::vector<Vec2> boxes = BoxPositions();
    ASSERT_EQ(2u, boxes.size());
    ExpectNear(Vec2(2, 0), boxes[1], "the copy");
    EXPECT_EQ("UndoClone", NewSteps());
}

} // namespace
