/*
 * Drives the tool switcher and the GUI's key and drag handlers with made-up events, and checks
 * which tool becomes active, which one is lent as an override and which calls each tool receives.
 * A recording tool writes its calls into a log shared by the fixture, and the tests compare the
 * joined log with an expected string. The log therefore has to be cleared after any set-up that
 * switches tools. The switcher, the scene, the selection and the simulation outlast a table row,
 * so the loops put them back before the next one. Modifiers and buttons held down, and the clock,
 * are faked for the length of a scope.
 */
#include "app/tools/Tools.h"
#include "HeldKeys.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/scene/Camera.h"
#include "app/tools/BoxTool.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/CSGTool.h"
#include "app/tools/ChainTool.h"
#include "app/tools/CircleTool.h"
#include "app/tools/CloneTool.h"
#include "app/tools/CutTool.h"
#include "app/tools/DragTool.h"
#include "app/tools/FixJointTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/HingeTool.h"
#include "app/tools/HookTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/PanTool.h"
#include "app/tools/PlaneTool.h"
#include "app/tools/PolyTool.h"
#include "app/tools/RotateTool.h"
#include "app/tools/ScaleTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/SpringTool.h"
#include "app/undo/Undoer.h"
#include "gui/GUI.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "script/Objects.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using math::Vec2;

const int kLeft = input::Key::MOUSE_LEFT;
const int kMiddle = input::Key::MOUSE_MIDDLE;
const int kRight = input::Key::MOUSE_RIGHT;

// Logs the switcher's and the application's calls as "name.Call", and answers as told.
class RecordingTool : public app::Tool
{
public:
    // Keeps only a reference to the log, so the log has to outlive the tool. Several tools may
    // share one log, which is what shows the order of calls between them.
    RecordingTool(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}

    // The base class still has to run: it ends the drag, which the Escape test reads back through
    // IsDragging.
    void Cancel() override
    {
        Note("Cancel");
        app::Tool::Cancel();
    }
    void Activate() override { Note("Activate"); }
    void Deactivate() override { Note("Deactivate"); }
    bool AllowsSelect() const override { return allowsSelect; }
    util::String GetName() const override { return m_name; }
    void OnKey(const input::KeyEvent& event) override
    {
        Note("OnKey");
        app::Tool::OnKey(event);
    }
    void OnDragStart(const input::DragEvent& event) override
    {
        Note("OnDragStart");
        // A start that is already handled is noted but not taken. Taking one sets both the tool's
        // drag flag and the event's handled flag, and the latter is what keeps the GUI from
        // looking for an override tool.
        if (takesStart && !event.handled)
        {
            SetDrag(true);
            event.SetHandled(true);
        }
    }
    void OnDrag(const input::DragEvent&) override { Note("OnDrag"); }
    // Leaves no note, so frame updates cannot disturb the expected call strings.
    void Update(math::real) override
    {
        if (throwsAtUpdate)
            throw std::runtime_error("stuck");
    }
    void OnDragEnd(const input::DragEvent&) override
    {
        // Noted before the throw, so that a failing call still appears in the log. The base class
        // is not called, so the drag flag stays set until Cancel.
        Note("OnDragEnd");
        if (throwsAtEnd)
            throw std::runtime_error("broken");
    }

    bool allowsSelect = true;
    bool takesStart = false;
    bool throwsAtEnd = false;
    bool throwsAtUpdate = false;

private:
    void Note(const char* call) { m_log.push_back(m_name + "." + call); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

using RecordingToolPtr = util::SharedPtr<RecordingTool>;

// Puts one space between calls and none at the ends: "tool.Cancel" and "tool.Deactivate" give
// "tool.Cancel tool.Deactivate". No calls give an empty string, which the tables use for "nothing
// happened".
std::string Joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

input::KeyEvent Key(int key, bool pressed, bool ctrl = false, bool shift = false)
{
    input::KeyEvent event;
    event.key = key;
    event.pressed = pressed;
    event.ctrl = ctrl;
    event.shift = shift;
    return event;
}

// The first argument is the point before the step: position (-18, 21) with delta (2, 1) starts
// from (-20, 20). The modifiers are read when the event is made, so a test that wants Ctrl in it
// must create its HeldKeys first.
input::DragEvent Drag(int button, const Vec2& position, const Vec2& delta = Vec2(0, 0))
{
    return input::DragEvent(position - delta, delta, position, button, apptest::Held());
}

// The application with a recording tool selected, the camera at its default view, and the
// sketch tool selected again afterwards.
class ToolsTest : public apptest::SceneTest
{
protected:
    ToolsTest()
        : m_tools(*app::Tools::GetInstance()), m_gui(app::App::GetInstance()->GetGUI()),
          m_tool(new RecordingTool("tool", m_log))
    {
        // Selecting the tool logs its activation, so the log is emptied afterwards and each test
        // starts from a blank one.
        m_tools.SelectTool(m_tool);
        m_log.clear();
    }
    ~ToolsTest() override
    {
        // The switch away from the recording tool must happen here, while the log still exists,
        // because Cancel and Deactivate write into it. The override goes first, so that no tool
        // lent by a test remains.
        m_tools.SetOverrideTool(app::ToolPtr());
        m_tools.SelectTool(m_tools.GetSketchTool());
        physics::Simulation::GetInstance()->m_running = false;
    }

    std::string ActiveName() const { return m_tools.GetActiveTool()->GetName(); }
    // Where the camera shows a world point.
    Vec2 GUIOf(const Vec2& world) const
    {
        return math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), world);
    }
    // An empty string means that there is no override; the active tool is then the selected one.
    std::string OverrideName() const
    {
        const app::ToolPtr tool = m_tools.GetOverrideTool();
        return tool ? std::string(tool->GetName()) : std::string();
    }

    testsupport::LogCapture m_capture;
    // The moving tools take the scene's before-state, whose text names these.
    apptest::PublishedSceneObjects m_published;
    app::Tools& m_tools;
    app::AppGUI& m_gui;
    // Declared before the tool that refers to it, so it is built first and destroyed last.
    std::vector<std::string> m_log;
    const RecordingToolPtr m_tool;
};

// One key event of a hot-key script: when it comes, what it carries, and what follows.
struct KeyStep
{
    // Counted from the start of the row, not from the step before.
    uint32_t atMilliseconds;
    char key;
    bool pressed;
    bool ctrl;
    bool shift;
    bool handled;
    // Name of the active tool right after the event, whether it got there by being lent or by
    // being selected.
    const char* activeAfter;
};

TEST_F(ToolsTest, HotKeysLendTheirToolWhileHeldAndSelectItWhenTapped)
{
    // A press lends the key's tool at once, and the release decides: up to the tolerance the tool
    // stays selected, beyond it the old tool comes back. A release at 300 ms is still a tap. Pen
    // input allows longer ones: 800 ms is a tap, 1000 ms is a hold. Ctrl combinations are left
    // unhandled, while Shift makes no difference. A second key is ignored while one is held, and
    // so is the key of a tool that is already selected.
    const struct
    {
        const char* name;
        bool penInput;
        std::vector<KeyStep> steps;
        // A tap leaves the old tool with Cancel and Deactivate only. The extra Activate in the
        // rows that hold the key is its return at the release.
        const char* callsOfTheSelectedTool;
    } rows[] = {
        {"b tapped in 0.2 s",
         false,
         {{0, 'b', true, false, false, true, "brush"},
          {200, 'b', false, false, false, true, "brush"}},
         "tool.Cancel tool.Deactivate"},
        {"m held 1 s",
         false,
         {{0, 'm', true, false, false, true, "move"},
          {1000, 'm', false, false, false, true, "tool"}},
         "tool.Cancel tool.Deactivate tool.Activate"},
        {"a release at exactly the tolerance is a tap",
         false,
         {{0, 'm', true, false, false, true, "move"},
          {300, 'm', false, false, false, true, "move"}},
         "tool.Cancel tool.Deactivate"},
        {"pen input taps for 0.8 s",
         true,
         {{0, 'c', true, false, false, true, "circle"},
          {800, 'c', false, false, false, true, "circle"}},
         "tool.Cancel tool.Deactivate"},
        {"pen input holds for 1 s",
         true,
         {{0, 'c', true, false, false, true, "circle"},
          {1000, 'c', false, false, false, true, "tool"}},
         "tool.Cancel tool.Deactivate tool.Activate"},
        {"Ctrl+c",
         false,
         {{0, 'c', true, true, false, false, "tool"},
          {100, 'c', false, true, false, false, "tool"}},
         ""},
        {"Ctrl+x",
         false,
         {{0, 'x', true, true, false, false, "tool"},
          {100, 'x', false, true, false, false, "tool"}},
         ""},
        {"Shift+c",
         false,
         {{0, 'c', true, false, true, true, "circle"},
          {100, 'c', false, false, true, true, "circle"}},
         "tool.Cancel tool.Deactivate"},
        {"c while m is held",
         false,
         {{0, 'm', true, false, false, true, "move"},
          {50, 'c', true, false, false, false, "move"},
          {80, 'c', false, false, false, false, "move"},
          {100, 'm', false, false, false, true, "move"}},
         "tool.Cancel tool.Deactivate"},
        {"the active tool's own key",
         false,
         {{0, 'b', true, false, false, true, "brush"},
          {100, 'b', false, false, false, true, "brush"},
          {200, 'b', true, false, false, false, "brush"},
          {300, 'b', false, false, false, false, "brush"}},
         "tool.Cancel tool.Deactivate"},
        {"z, which has no tool",
         false,
         {{0, 'z', true, false, false, false, "tool"},
          {100, 'z', false, false, false, false, "tool"}},
         ""},
    };
    gui::GUI& gui = *gui::GUI::GetInstance();
    for (const auto& row : rows)
    {
        // The row before may have left a tapped tool selected. The switch back writes to the log,
        // hence the clear after it.
        m_tools.SelectTool(m_tool);
        m_log.clear();
        gui.FindVariable("penInput")->SetValue(script::ToObject(row.penInput));
        testsupport::FakeClock clock(5000);
        for (const KeyStep& step : row.steps)
        {
            // Sets an absolute time: a step at 200 ms runs with the clock at 5200.
            clock.Set(5000 + step.atMilliseconds);
            const input::KeyEvent event = Key(step.key, step.pressed, step.ctrl, step.shift);
            m_tools.OnKey(event);
            const std::string where = std::string(row.name) + ", " + step.key +
                                      (step.pressed ? " down" : " up") + " at " +
                                      std::to_string(step.atMilliseconds) + " ms";
            // An unhandled event remains free for other receivers, so the flag is checked on its
            // own and not only the resulting tool.
            EXPECT_EQ(step.handled, event.handled) << where;
            EXPECT_EQ(step.activeAfter, ActiveName()) << where;
        }
        EXPECT_EQ(row.callsOfTheSelectedTool, Joined(m_log)) << row.name;
    }
    gui.FindVariable("penInput")->SetValue(script::ToObject(false));
    gui.FindVariable("tooltips")->ResetToDefault();
}

TEST_F(ToolsTest, ASwitchCancelsAndDeactivatesTheOutgoingToolThenActivatesTheNewOne)
{
    const RecordingToolPtr other(new RecordingTool("other", m_log));
    const RecordingToolPtr lent(new RecordingTool("lent", m_log));
    // The rows form one sequence: each starts from the tool and override that the previous one
    // left, so they cannot be reordered or run alone. By the fifth row, for example, "other" is
    // selected and "lent" is the override, so selecting "tool" cancels "lent", not "other".
    const struct
    {
        const char* name;
        std::function<void()> change;
        const char* calls;
        const char* active;
        const char* override;
    } rows[] = {
        {"select another tool", [&] { m_tools.SelectTool(other); },
         "tool.Cancel tool.Deactivate other.Activate", "other", ""},
        {"select the active tool again", [&] { m_tools.SelectTool(other); }, "", "other", ""},
        {"an override", [&] { m_tools.SetOverrideTool(lent); },
         "other.Cancel other.Deactivate lent.Activate", "lent", "lent"},
        {"the override again", [&] { m_tools.SetOverrideTool(lent); }, "", "lent", "lent"},
        {"selecting drops the override", [&] { m_tools.SelectTool(m_tool); },
         "lent.Cancel lent.Deactivate tool.Activate", "tool", ""},
        {"selecting the active override only writes the slots",
         [&]
         {
             m_tools.SetOverrideTool(lent);
             // Drops the calls made by lending the tool, so that only the selection is compared.
             // It logs nothing, because the tool is already active; only the override slot becomes
             // empty.
             m_log.clear();
             m_tools.SelectTool(lent);
         },
         "", "lent", ""},
        // Null is never the active tool: the switch runs, and the same tool comes back.
        {"clearing an empty override", [&] { m_tools.SetOverrideTool(app::ToolPtr()); },
         "lent.Cancel lent.Deactivate lent.Activate", "lent", ""},
    };
    for (const auto& row : rows)
    {
        m_log.clear();
        row.change();
        EXPECT_EQ(row.calls, Joined(m_log)) << row.name;
        EXPECT_EQ(row.active, ActiveName()) << row.name;
        EXPECT_EQ(row.override, OverrideName()) << row.name;
    }
}

// Every slot holds its own class with its name and answers; the pan, clone, rotate and
// boolean tools have no key.
TEST_F(ToolsTest, EverySlotHoldsItsToolWithItsNameKeyAndSelectAnswer)
{
    const struct
    {
        app::ToolPtr tool;
        const char* name;
        // 0 means that the tool has no hot key.
        int hotKey;
        bool allowsSelect;
    } rows[] = {
        {m_tools.GetMoveTool(), "move", 'm', false},
        {m_tools.GetCloneTool(), "clone", 0, true},
        {m_tools.GetRotateTool(), "rotate", 0, false},
        {m_tools.GetPanTool(), "pan", 0, true},
        {m_tools.GetSketchTool(), "sketch", 'k', true},
        {m_tools.GetPolyTool(), "polygon", 'p', true},
        {m_tools.GetDragTool(), "drag", 'd', false},
        {m_tools.GetPlaneTool(), "plane", 'a', true},
        {m_tools.GetCircleTool(), "circle", 'c', true},
        {m_tools.GetGearTool(), "gears", 'g', true},
        {m_tools.GetBoxTool(), "box", 'x', true},
        {m_tools.GetChainTool(), "chain", 'n', false},
        {m_tools.GetSpringTool(), "spring", 's', false},
        {m_tools.GetFixJointTool(), "tool_fixjoint", 'f', true},
        {m_tools.GetHingeTool(), "hinge", 'h', true},
        {m_tools.GetTracerTool(), "tool_tracer", 'e', true},
        {m_tools.GetScaleTool(), "scale", 'r', false},
        {m_tools.GetCutTool(), "cut", 't', true},
        {m_tools.GetCSGTool(), "csg", 0, true},
        {m_tools.GetCSGBrushTool(), "brush", 'b', false},
    };
    for (const auto& row : rows)
    {
        // A null here means that the slot is empty or holds another class. The asserts that follow
        // use the pointer, so the test stops at once.
        ASSERT_TRUE(row.tool) << row.name << ": the slot's class";
        EXPECT_EQ(row.name, row.tool->GetName());
        EXPECT_EQ(row.name, row.tool->GetIconName());
        EXPECT_EQ("", row.tool->GetCursorName()) << row.name;
        EXPECT_EQ(row.allowsSelect, row.tool->AllowsSelect()) << row.name;
        EXPECT_EQ(row.hotKey, m_tools.GetHotKey(row.tool)) << row.name;
        // The lookup is checked in both directions, tool to key and key to tool, but only for
        // tools that have a key, since 0 names none.
        if (row.hotKey)
        {
            EXPECT_EQ(row.tool, m_tools.GetToolForKey(row.hotKey)) << row.name;
        }
    }
    EXPECT_FALSE(m_tools.GetToolForKey('z'));
    // The recording tool is active but sits in none of the slots, so it has no key either.
    EXPECT_EQ(0, m_tools.GetHotKey(m_tool));
    EXPECT_FALSE(util::SharedPtrDynamicCast<app::MoveTool>(m_tools.GetActiveTool()))
        << "a downcast to another class";
}

// The frame's update notes where an exception passed through it and hands it on.
TEST_F(ToolsTest, AnUpdateThatThrowsIsNotedAndPassedOn)
{
    m_tool->throwsAtUpdate = true;
    EXPECT_THROW(m_tools.Update(0.01f), std::runtime_error);
    bool noted = false;
    // All three conditions have to hold for the same entry: the level, the beginning of the text
    // and the function's signature. Searching backwards from position 0 can match only at the
    // start, so it works as a prefix test.
    for (const testsupport::LogCapture::Entry& entry : m_capture.Entries())
        noted |= entry.level == logging::LOG_DETAIL &&
                 entry.text.rfind("Exception passed on at app/tools/Tools:", 0) == 0 &&
                 entry.text.find(": void app::Tools::Update(math::real)") != util::String::npos;
    EXPECT_TRUE(noted);
    // The tool stays selected until the fixture is destroyed, so another update before then must
    // not throw again.
    m_tool->throwsAtUpdate = false;
}

// 10 x 10 pixels of world area at the present zoom.
TEST_F(ToolsTest, TheMinimumAreaIsAHundredSquarePixels)
{
    // At zoom 100 a pixel is 0.01 wide, so the area is (10 x 0.01) squared, which is 0.01 again.
    // The two expected numbers are equal only at this zoom; one is a length, the other an area.
    m_scene.GetCamera().SetZoom(100);
    testsupport::CameraView::Settle();
    EXPECT_FLOAT_EQ(0.01f, app::App::GetInstance()->GetPixelSize());
    EXPECT_FLOAT_EQ(0.01f, m_tool->GetMinArea());
}

// The drag start's own modifiers choose between moving and cloning the selection, whatever
// the input service holds by the time the handlers run; the chosen tool follows them too.
TEST_F(ToolsTest, ADragFollowsTheModifiersItCarriesNotTheKeysHeldNow)
{
    // In each row the event and the held keys disagree about Ctrl, so a handler that asked the
    // input service would pick the other tool: "move" in the first row, "clone" in the second.
    const struct
    {
        const char* name;
        bool eventCtrl;
        std::vector<int> heldNow;
        const char* override;
    } rows[] = {
        {"Ctrl in the event, released since", true, {}, "clone"},
        {"Ctrl pressed after the event", false, {apptest::kCtrl}, "move"},
    };
    for (const auto& row : rows)
    {
        const auto box = AddedBox(Vec2(5, 5));
        // The drag has to start on something selected, because only then does Ctrl decide between
        // cloning and moving.
        m_scene.m_selection->m_entities.insert(box);
        input::ModifierKeys carried;
        carried.ctrl = row.eventCtrl;
        const Vec2 at = GUIOf(Vec2(5, 5));
        // Built by hand, since the Drag helper would fill in the keys held at this moment instead
        // of the row's own.
        const input::DragEvent start(at, Vec2(0, 0), at, kLeft, carried);
        const input::DragEvent end(at, Vec2(0, 0), at, kLeft, carried);
        {
            const apptest::HeldKeys held(row.heldNow);
            m_gui.OnDragStart(start);
            EXPECT_EQ(row.override, OverrideName()) << row.name;
            const app::ToolPtr chosen = m_tools.GetOverrideTool();
            // The override must be dragging as well as chosen: it reads the modifiers itself and
            // could still turn the start down.
            EXPECT_TRUE(chosen && chosen->IsDragging()) << row.name << ": it took the start";
            m_gui.OnDragEnd(end);
        }
        EXPECT_EQ("", OverrideName()) << row.name;
        m_tools.SelectTool(m_tool);
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
    }
}

// What lies under a drag start, with the active tool and the modifiers, picks the override
// tool of the drag; the active tool sees the start first unless the middle button makes it.
TEST_F(ToolsTest, ADragStartPicksItsOverrideToolByWhatLiesUnderIt)
{
    enum Under
    {
        kNothing,
        kUnselectedEntity,
        kSelectedEntity,
        kSelectedWater,
    };
    // For a left button with a tool that allows selecting, the selection is asked first. It gives
    // "move", with Ctrl "clone", and "drag" when the simulation runs and exactly one shape is
    // selected. If it gives nothing, the active tool gets the start, and if that leaves it
    // unhandled a fallback follows: "move" on an entity, "pan" on nothing. The right button skips
    // the first question and falls back to "rotate" on an entity or selected water, and to "pan"
    // on nothing.
    const struct
    {
        const char* name;
        int button;
        Under under;
        // When false, the active tool sees the start before the selection is considered, so it can
        // keep the drag for itself.
        bool allowsSelect;
        bool ctrl;
        bool running;
        int selectedBoxes;
        bool toolTakesStart;
        // The tool that the selection picks before the start, then the override after it.
        const char* chosen;
        const char* override;
        // Calls on the recording tool up to the end of the start. Cancel and Deactivate appear
        // exactly where an override takes over.
        const char* toolCalls;
    } rows[] = {
        {"left on nothing", kLeft, kNothing, true, false, false, 0, false, "", "pan",
         "tool.OnDragStart tool.Cancel tool.Deactivate"},
        {"left on the selection", kLeft, kSelectedEntity, true, false, false, 1, false, "move",
         "move", "tool.Cancel tool.Deactivate"},
        {"left with Ctrl on the selection", kLeft, kSelectedEntity, true, true, false, 1, false,
         "clone", "clone", "tool.Cancel tool.Deactivate"},
        {"left on the only selected shape while running", kLeft, kSelectedEntity, true, false, true,
         1, false, "drag", "drag", "tool.Cancel tool.Deactivate"},
        {"left on one of two selected shapes while running", kLeft, kSelectedEntity, true, false,
         true, 2, false, "move", "move", "tool.Cancel tool.Deactivate"},
        {"left on selected water", kLeft, kSelectedWater, true, false, false, 0, false, "move",
         "move", "tool.Cancel tool.Deactivate"},
        {"left with Ctrl on selected water", kLeft, kSelectedWater, true, true, false, 0, false,
         "clone", "clone", "tool.Cancel tool.Deactivate"},
        // The fallback takes an entity, selected or not, by the scene's selection test.
        {"left on an unselected entity", kLeft, kUnselectedEntity, true, false, false, 0, false, "",
         "move", "tool.OnDragStart tool.Cancel tool.Deactivate"},
        {"left on an unselected entity the tool takes", kLeft, kUnselectedEntity, true, false,
         false, 0, true, "", "", "tool.OnDragStart"},
        {"left on the selection of a tool that keeps it", kLeft, kSelectedEntity, false, false,
         false, 1, false, "", "move", "tool.OnDragStart tool.Cancel tool.Deactivate"},
        {"left on the selection, taken by a tool that keeps it", kLeft, kSelectedEntity, false,
         false, false, 1, true, "", "", "tool.OnDragStart"},
        {"right on nothing", kRight, kNothing, true, false, false, 0, false, "", "pan",
         "tool.OnDragStart tool.Cancel tool.Deactivate"},
        {"right on an unselected entity", kRight, kUnselectedEntity, true, false, false, 0, false,
         "", "rotate", "tool.OnDragStart tool.Cancel tool.Deactivate"},
        {"right on selected water", kRight, kSelectedWater, true, false, false, 0, false, "",
         "rotate", "tool.OnDragStart tool.Cancel tool.Deactivate"},
        {"middle", kMiddle, kSelectedEntity, true, false, false, 1, true, "", "", ""},
    };
    for (const auto& row : rows)
    {
        // Every row gets the same three objects at separate places: the box to press on, a second
        // box and a water particle. Only what is selected differs.
        const auto box = AddedBox(Vec2(5, 5));
        const auto other = AddedBox(Vec2(20, 20));
        const physics::ParticlePtr drop = MakeParticle(Vec2(-5, -5));
        if (row.under == kSelectedWater)
            m_scene.m_selection->m_particles.insert(drop);
        if (row.selectedBoxes >= 1)
            m_scene.m_selection->m_entities.insert(box);
        if (row.selectedBoxes >= 2)
            m_scene.m_selection->m_entities.insert(other);
        physics::Simulation::GetInstance()->m_running = row.running;
        m_tool->allowsSelect = row.allowsSelect;
        m_tool->takesStart = row.toolTakesStart;
        // (-20, 20) is away from all three objects, so a press there meets nothing.
        const Vec2 press = row.under == kNothing         ? Vec2(-20, 20)
                           : row.under == kSelectedWater ? Vec2(-5, -5)
                                                         : Vec2(5, 5);
        m_log.clear();
        {
            // Has to exist before the choice and the event below, since both read the held keys
            // when they are called.
            const apptest::HeldKeys ctrl(row.ctrl ? std::vector<int>{apptest::kCtrl}
                                                  : std::vector<int>{});
            // Asks the selection directly only where the GUI would ask it first; elsewhere the
            // expected answer is empty.
            const app::ToolPtr chosen = row.button == kLeft && row.allowsSelect
                                            ? m_gui.ChooseSelectionTool(press, apptest::Held())
                                            : app::ToolPtr();
            EXPECT_EQ(row.chosen, chosen ? std::string(chosen->GetName()) : std::string())
                << row.name;
            m_gui.OnDragStart(Drag(row.button, GUIOf(press)));
        }
        EXPECT_EQ(row.override, OverrideName()) << row.name;
        EXPECT_EQ(row.toolCalls, Joined(m_log)) << row.name;
        if (std::string(row.override) == "pan")
        {
            EXPECT_TRUE(m_tools.GetActiveTool()->IsDragging()) << row.name << ": it got the start";
        }

        m_gui.OnDragEnd(Drag(row.button, GUIOf(press)));
        EXPECT_EQ("", OverrideName()) << row.name << ": after the drag end";
        m_tools.SelectTool(m_tool);
        // Selecting a tool that is already active does nothing, so in rows where the tool took the
        // start its drag flag would survive into the next row. An explicit Cancel clears it.
        m_tool->Cancel();
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        m_scene.m_selection->m_particles.clear();
    }
}

// While both buttons are down the view follows the pointer through the pan tool alone; the
// active tool still gets the drag end, and no override outlives it, even when the override
// fails at the end.
TEST_F(ToolsTest, TwoButtonDragsPanAndNoOverrideOutlivesADragEnd)
{
    m_tool->takesStart = true;
    // The drag begins with the left button alone and the tool takes it. The second button joins
    // only for the step below.
    m_gui.OnDragStart(Drag(kLeft, Vec2(0, 0)));
    m_scene.GetCamera().SetPan(Vec2(0, 0));
    // Taken before the step, because the expected pan is the pointer's movement seen through the
    // view as it was then.
    const math::Mat3 view = m_scene.GetCamera().GetGUIToWorld();
    m_log.clear();
    {
        const apptest::HeldKeys buttons({kLeft, kRight});
        const input::DragEvent step = Drag(kLeft, Vec2(3, 4), Vec2(3, 4));
        m_gui.OnDrag(step);
        EXPECT_TRUE(step.handled);
    }
    EXPECT_EQ("", Joined(m_log)) << "the active tool sees no step of the pan";
    // The pan moves opposite to the pointer, which is what makes the world appear to follow it.
    EXPECT_EQ(-math::TransformVector(view, Vec2(3, 4)), m_scene.GetCamera().GetPan());
    // The held buttons are gone by now, so the end is an ordinary one and goes to the tool that
    // took the start.
    m_gui.OnDragEnd(Drag(kLeft, Vec2(3, 4)));
    EXPECT_EQ("tool.OnDragEnd", Joined(m_log));

    const RecordingToolPtr failing(new RecordingTool("failing", m_log));
    failing->throwsAtEnd = true;
    m_tools.SetOverrideTool(failing);
    // Lending the failing tool has already logged a switch; only the calls from the drag end on
    // are wanted.
    m_log.clear();
    m_gui.OnDragEnd(Drag(kLeft, Vec2(0, 0)));
    // The exception comes after the note and does not reach the caller. The override is still
    // cancelled and deactivated, and the selected tool is activated without receiving this drag
    // end.
    EXPECT_EQ("failing.OnDragEnd failing.Cancel failing.Deactivate tool.Activate", Joined(m_log));
    EXPECT_EQ("", OverrideName());
    EXPECT_TRUE(m_capture.Contains("Tool failed in OnDragEnd: broken"));
    // The pan tool is shared by the whole application, so a drag flag left from the two-button
    // step must not outlast the test.
    m_tools.GetPanTool()->Cancel();
}

// A right-button pan ends at the release; a middle-button pan, handed over step by step,
// leaves the pan tool's flag set. The world follows the pointer.
TEST_F(ToolsTest, ThePanToolMovesTheViewAgainstThePointer)
{
    const util::SharedPtr<app::PanTool> pan = m_tools.GetPanTool();
    m_scene.GetCamera().SetPan(Vec2(0, 0));
    m_gui.OnDragStart(Drag(kRight, Vec2(-20, 20)));
    EXPECT_EQ("pan", OverrideName());
    const math::Mat3 view = m_scene.GetCamera().GetGUIToWorld();
    const input::DragEvent step = Drag(kRight, Vec2(-18, 21), Vec2(2, 1));
    // Marked as handled beforehand to show that the pan tool moves the view regardless of the
    // flag.
    step.SetHandled(true);
    m_gui.OnDrag(step);
    EXPECT_EQ(-math::TransformVector(view, Vec2(2, 1)), m_scene.GetCamera().GetPan())
        << "handled or not";
    const input::DragEvent end = Drag(kRight, Vec2(-18, 21));
    // Called directly before the GUI's own drag end: that one also drops the override, whose
    // Cancel would clear the flag and hide whether the release itself did so.
    pan->OnDragEnd(end);
    EXPECT_FALSE(pan->IsDragging()) << "the right button's release";
    EXPECT_TRUE(end.handled);
    m_gui.OnDragEnd(end);

    // The tool would take and log any start it saw, so the empty log proves that the middle
    // button's start never got to it.
    m_tool->takesStart = true;
    m_log.clear();
    m_gui.OnDragStart(Drag(kMiddle, Vec2(0, 0)));
    EXPECT_EQ("", Joined(m_log)) << "a middle-button start reaches no tool";
    {
        // The steps go to the pan tool because the middle button is held during the call; the
        // selected tool does not change and no override is set.
        const apptest::HeldKeys middle({kMiddle});
        m_gui.OnDrag(Drag(kMiddle, Vec2(1, 0), Vec2(1, 0)));
    }
    EXPECT_TRUE(pan->IsDragging()) << "the middle button's steps end as left-button drags";
    // Clears the flag that the middle-button drag left on the shared tool.
    pan->Cancel();
}

// Escape cancels a drag and goes no further; without one it reaches the tool's own key
// handling. Delete with a selection erases it as one undo step.
TEST_F(ToolsTest, EscapeCancelsADragAndDeleteErasesTheSelection)
{
    // The erase takes a snapshot, whose settings statements name the published objects.
    const apptest::PublishedSceneObjects published;
    m_tool->SetDrag(true);
    const input::KeyEvent escape = Key(27, true);
    m_gui.OnKey(escape);
    EXPECT_TRUE(escape.handled);
    // Only Cancel appears: with a drag under way the key itself is not handed to the tool.
    EXPECT_EQ("tool.Cancel", Joined(m_log));
    EXPECT_FALSE(m_tool->IsDragging());

    m_log.clear();
    // A fresh event is needed, as the first one already carries the handled flag.
    const input::KeyEvent again = Key(27, true);
    m_gui.OnKey(again);
    EXPECT_EQ("tool.OnKey", Joined(m_log)) << "without a drag";

    const struct
    {
        const char* name;
        int key;
        bool selected;
        size_t recorded;
    } rows[] = {
        {"Delete with a selection", 127, true, 1},
        {"Backspace with a selection", 8, true, 1},
        {"Delete without one", 127, false, 0},
    };
    for (const auto& row : rows)
    {
        const auto box = AddedBox(Vec2(5, 5));
        if (row.selected)
            m_scene.m_selection->m_entities.insert(box);
        // Compared as a difference, because the undo list may already hold steps from earlier
        // rows. The erase must add exactly one.
        const size_t before = apptest::UndoNames().size();
        const input::KeyEvent key = Key(row.key, true);
        m_gui.OnKey(key);
        const util::StringList names = apptest::UndoNames();
        // Stops here on a mismatch, so that the last name below is read only from a list known to
        // have an entry.
        ASSERT_EQ(before + row.recorded, names.size()) << row.name;
        if (row.recorded != 0)
        {
            EXPECT_EQ("UndoErase", names.back()) << row.name;
            // The local pointer keeps the box object in existence after the erase, so its state
            // can still be asked.
            EXPECT_FALSE(box->IsAlive()) << row.name;
            EXPECT_TRUE(key.handled) << row.name;
        }
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
    }
}

} // namespace
