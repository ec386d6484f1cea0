/*
 * Feeds made-up key events to the application's GUI and checks what each one changes, whether it
 * ends handled and whether the active tool still hears it. The first half is a table: for each row
 * KeyScene sets up the scene, records a KeyState, sends the key, records a second KeyState and
 * puts the difference into words that must equal the row's text. That loop runs in a child process
 * and reports through its exit code. The second half uses the shared shell fixture and looks at
 * single commands more closely: the zoom's fixed point, clipboard text, failed pastes, cut and
 * select all.
 */
#include "FakeCoreWindow.h"
#include "HeldKeys.h"
#include "PublishedSceneObjects.h"
#include "ShellFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/entities/PlaneEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/tools/Tool.h"
#include "app/tools/Tools.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "core/Subsystem.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/body/Plane.h"
#include "script/Objects.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/X11Clipboard.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// Wheel notches come in as key codes counted from the mouse button base, so they take the same
// OnKey path as the keyboard.
const int kWheelUp = input::Key::MOUSE_BUTTON_BASE + 4;
const int kWheelDown = input::Key::MOUSE_BUTTON_BASE + 5;
const int kReturn = 13;
const int kEscape = 27;
const int kDelete = 127;
const int kBackspace = 8;

// A window layer's child that takes every key.
class KeyTaker : public gui::Component
{
public:
    KeyTaker() : gui::Component(gui::LayoutPtr()) {}
    // The event arrives as const, yet SetHandled still works on it. That is why the tests can
    // declare their events const and read handled afterwards.
    void OnKey(const input::KeyEvent& event) override { event.SetHandled(true); }
};

// Builds a key press; the second argument is Ctrl, so Press('v', true) is Ctrl+v. Codes of 128 and
// above get character 0, while Delete, 127, keeps its own code as character. Shift and release
// have no parameter here: RunKeyRows sets them on the event afterwards.
input::KeyEvent Press(int key, bool ctrl = false, bool alt = false)
{
    input::KeyEvent event(key, char(key < 128 ? key : 0), true, Vec2());
    event.ctrl = ctrl;
    event.alt = alt;
    return event;
}

// Moves the pointer through the input service, in GUI coordinates. Code that needs the world point
// has to convert it, as the zoom test does with GUIToWorldTarget.
void SetMouse(const Vec2& point)
{
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(point, Vec2()));
}

// ---- The key table, run in a process of its own: the window toggle and the exit request
// need the runtime core.

enum class Selected
{
    kNothing,
    kBox,
    kWater,
    kBoxAndWater,
};

enum class Clipboard
{
    kEmpty,
    // The scene code of a copy of the first box.
    kBoxCode,
    // Text that starts like scene code but never closes its brace, so a paste has something to
    // read and still fails.
    kNotSceneCode,
};

// Names for the two flags of KeyRow::Gives, so that a row reads as words and the two booleans are
// not easily swapped.
const bool kHandled = true;
const bool kGoesOn = false;
const bool kToolHears = true;
const bool kToolDeaf = false;

// One key press (or release) in one situation, and what follows: the changes seen, in the
// words of KeyScene::Changes, whether the key ends handled, and whether the tool heard it.
struct KeyRow
{
    // A fresh row is a plain press with nothing selected, an empty clipboard and the default zoom.
    // It expects no change, an unhandled key and a deaf tool, so a row whose key goes on to the
    // tool must say so with Gives.
    KeyRow(const char* name_, int key_) : name(name_), key(key_) {}

    // Each setter assigns and then returns the row through the comma operator, which lets the
    // table chain them in one expression.
    KeyRow& Ctrl() { return ctrl = true, *this; }
    KeyRow& Alt() { return alt = true, *this; }
    // The event's own Shift flag, not the input service's.
    KeyRow& EventShift() { return shift = true, *this; }
    KeyRow& Released() { return pressed = false, *this; }
    // Shift as the input service reports it, held down by RunKeyRows around the key. The table
    // tells it apart from EventShift: with a box selected, this one reorders on a wheel notch,
    // while the event's flag alone still zooms.
    KeyRow& ShiftHeld() { return shiftHeld = true, *this; }
    KeyRow& Dragging() { return dragging = true, *this; }
    KeyRow& Running() { return running = true, *this; }
    KeyRow& Selecting(Selected what) { return selected = what, *this; }
    KeyRow& Holding(Clipboard what) { return clipboard = what, *this; }
    KeyRow& TrapUser() { return trapUser = true, *this; }
    KeyRow& PopupOpen() { return popupOpen = true, *this; }
    KeyRow& ListenerTakes() { return listenerTakes = true, *this; }
    KeyRow& Zoom(math::real value) { return zoom = value, *this; }
    // The fake video refuses every new window.
    KeyRow& WindowRefused() { return windowRefused = true, *this; }
    // States the whole expectation. The effect must match the text from KeyScene::Changes exactly,
    // including the order of the words, so an extra side effect fails the row as surely as a
    // missing one.
    KeyRow& Gives(const char* effect_, bool handled_, bool toolHears_)
    {
        effect = effect_;
        handled = handled_;
        toolHears = toolHears_;
        return *this;
    }

    const char* name;
    int key;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool pressed = true;
    bool shiftHeld = false;
    bool dragging = false;
    bool running = false;
    Selected selected = Selected::kNothing;
    Clipboard clipboard = Clipboard::kEmpty;
    bool trapUser = false;
    bool popupOpen = false;
    bool listenerTakes = false;
    // Rows at the limits replace this with the largest or smallest zoom, where a further notch is
    // still handled but changes nothing.
    math::real zoom = app::Camera::GetDefaultZoom();
    bool windowRefused = false;
    const char* effect = "";
    bool handled = false;
    bool toolHears = false;
};

std::vector<KeyRow> KeyRows()
{
    using S = Selected;
    using C = Clipboard;
    // Handled and heard by the tool are separate expectations: Delete and Backspace with a
    // selection are the rows where both hold. The -2 and -1 of undo, redo and new scene are the
    // two boxes and the drop that Prepare adds after its snapshots.
    return {
        KeyRow("wheel up zooms in", kWheelUp).Gives("zoom", kHandled, kToolDeaf),
        KeyRow("wheel down zooms out", kWheelDown).Gives("zoom", kHandled, kToolDeaf),
        KeyRow("wheel up at the largest zoom", kWheelUp)
            .Zoom(app::Camera::GetMaxZoom())
            .Gives("", kHandled, kToolDeaf),
        KeyRow("wheel down at the smallest zoom", kWheelDown)
            .Zoom(app::Camera::GetMinZoom())
            .Gives("", kHandled, kToolDeaf),
        KeyRow("Shift and wheel up send the selection back", kWheelUp)
            .ShiftHeld()
            .Selecting(S::kBox)
            .Gives("back", kHandled, kToolDeaf),
        KeyRow("Shift and wheel down bring it to the front", kWheelDown)
            .ShiftHeld()
            .Selecting(S::kBox)
            .Gives("front", kHandled, kToolDeaf),
        KeyRow("Shift and wheel while dragging zoom", kWheelDown)
            .ShiftHeld()
            .Dragging()
            .Selecting(S::kBox)
            .Gives("zoom", kHandled, kToolDeaf),
        KeyRow("the event's Shift alone zooms", kWheelDown)
            .EventShift()
            .Selecting(S::kBox)
            .Gives("zoom", kHandled, kToolDeaf),
        KeyRow("a wheel release reaches only the tool", kWheelUp)
            .Released()
            .Gives("", kGoesOn, kToolHears),
        KeyRow("space starts the simulation", ' ')
            .Gives("+UndoSimStart running", kGoesOn, kToolHears),
        KeyRow("space stops it", ' ').Running().Gives("stopped", kGoesOn, kToolHears),
        KeyRow("a space release", ' ').Released().Gives("", kGoesOn, kToolHears),
        KeyRow("Alt+Return", kReturn).Alt().Gives("window", kHandled, kToolDeaf),
        KeyRow("Return alone", kReturn).Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+f", 'f').Ctrl().Gives("window", kHandled, kToolDeaf),
        KeyRow("a full screen the window system refuses", 'f')
            .Ctrl()
            .WindowRefused()
            .Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+Alt+f", 'f').Ctrl().Alt().Gives("window", kHandled, kToolDeaf),
        KeyRow("Ctrl+c copies the box", 'c')
            .Ctrl()
            .Selecting(S::kBox)
            .Gives("copied", kHandled, kToolDeaf),
        KeyRow("Ctrl+c copies water alone", 'c')
            .Ctrl()
            .Selecting(S::kWater)
            .Gives("copied", kHandled, kToolDeaf),
        KeyRow("Ctrl+c without a selection", 'c').Ctrl().Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+x cuts the box and leaves the water", 'x')
            .Ctrl()
            .Selecting(S::kBoxAndWater)
            .Gives("copied entities -1", kHandled, kToolDeaf),
        KeyRow("Ctrl+x without a selection", 'x').Ctrl().Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+v pastes scene code", 'v')
            .Ctrl()
            .Holding(C::kBoxCode)
            .Gives("+UndoCodePaste entities +1 selected 1", kHandled, kToolDeaf),
        KeyRow("Ctrl+v of an empty clipboard", 'v').Ctrl().Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+v of text that is no scene code", 'v')
            .Ctrl()
            .Holding(C::kNotSceneCode)
            .Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+z undoes", 'z').Ctrl().Gives("undo entities -2 water -1", kHandled, kToolDeaf),
        KeyRow("Ctrl+Alt+z is no undo", 'z').Ctrl().Alt().Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+y redoes", 'y').Ctrl().Gives("redo entities -2 water -1", kHandled, kToolDeaf),
        KeyRow("Ctrl+a selects all but the planes", 'a')
            .Ctrl()
            .Selecting(S::kBox)
            .PopupOpen()
            .Gives("selected 3", kHandled, kToolDeaf),
        KeyRow("Ctrl+s", 's').Ctrl().Gives("", kHandled, kToolDeaf),
        KeyRow("Ctrl+o", 'o').Ctrl().Gives("", kHandled, kToolDeaf),
        KeyRow("Ctrl+n", 'n')
            .Ctrl()
            .Gives("+UndoNewScene entities -2 water -1", kHandled, kToolDeaf),
        KeyRow("Ctrl+g groups the selected box", 'g')
            .Ctrl()
            .Selecting(S::kBoxAndWater)
            .Gives("+UndoGroupAssignment groups +1", kHandled, kToolDeaf),
        KeyRow("Ctrl+g with water alone", 'g')
            .Ctrl()
            .Selecting(S::kWater)
            .Gives("", kGoesOn, kToolHears),
        KeyRow("Ctrl+u where no group holds the selection", 'u')
            .Ctrl()
            .Selecting(S::kBox)
            .Gives("", kGoesOn, kToolHears),
        KeyRow("Escape cancels a drag", kEscape)
            .Dragging()
            .Gives("drag cancelled", kHandled, kToolDeaf),
        KeyRow("Escape cancels a drag before it closes a pop-up", kEscape)
            .Dragging()
            .PopupOpen()
            .Gives("drag cancelled", kHandled, kToolDeaf),
        KeyRow("Escape closes a pop-up", kEscape)
            .PopupOpen()
            .Gives("menus closed", kHandled, kToolDeaf),
        KeyRow("Escape with neither", kEscape).Gives("", kGoesOn, kToolHears),
        KeyRow("a key an own listener takes", 'z')
            .Ctrl()
            .ListenerTakes()
            .Gives("", kHandled, kToolDeaf),
        KeyRow("Delete without a selection", kDelete).Gives("", kGoesOn, kToolHears),
        KeyRow("Delete erases water alone", kDelete)
            .Selecting(S::kWater)
            .Gives("+UndoErase water -1 selected 0", kHandled, kToolHears),
        KeyRow("Backspace erases the box", kBackspace)
            .Selecting(S::kBox)
            .Gives("+UndoErase entities -1 selected 0", kHandled, kToolHears),
        KeyRow("Ctrl+q with the user trapped", 'q')
            .Ctrl()
            .TrapUser()
            .Gives("", kGoesOn, kToolHears),
        // Last: the request stays.
        KeyRow("Ctrl+q asks the program to end", 'q').Ctrl().Gives("exit", kHandled, kToolDeaf),
    };
}

// What a key can change, taken before and after it.
struct KeyState
{
    // Action names in stack order, newest last; Changes relies on this when it looks at the back
    // and at the added tail.
    util::StringList undo;
    size_t redo;
    bool running;
    math::real zoom;
    bool fullScreen;
    String clipboard;
    size_t entities;
    size_t water;
    // Position of the first box in the entity list, or -1 once it has left the scene. A larger
    // index counts as nearer the front.
    long firstBoxIndex;
    size_t selected;
    size_t groups;
    bool exit;
    size_t popups;
    bool dragging;
};

// Two boxes and a drop of water in the scene of the application on the fake window, with the
// key tool active; the first box and the drop are what rows select.
class KeyScene
{
public:
    // The tool is handed m_log and writes what it hears there, so m_log must stay declared before
    // m_tool: members are built in the order of declaration.
    KeyScene()
        : m_gui(app::App::GetInstance()->GetGUI()), m_scene(*app::Scene::GetInstance()),
          m_tool(new apptest::HearingTool(m_log))
    {
        app::Tools::GetInstance()->SelectTool(m_tool);
    }

    // Gives each row the same start whatever the row before it did. The order matters: the
    // snapshots are taken while the scene is empty, the box must exist before it can be selected
    // or turned into clipboard text, and old pop-ups are closed before a new one is added.
    void Prepare(const KeyRow& row)
    {
        m_scene.ClearScene();
        // A step to undo and one to redo, both of the empty scene: a restore makes the water
        // anew.
        renderingtest::ForgetService<app::Undoer>();
        // Fetched only after the old service was forgotten, so the steps pushed below are the
        // whole history of this row.
        app::Undoer& undoer = *app::Undoer::GetInstance();
        undoer.PushSnapshot(app::SnapshotPtr(new app::Snapshot), "UndoFirst");
        undoer.PushSnapshot(app::SnapshotPtr(new app::Snapshot), "UndoSecond");
        // Two pushes and one undo leave UndoFirst to undo and UndoSecond to redo. Ctrl+z and
        // Ctrl+y therefore both have a step to work on, and Changes knows a redo by the name
        // UndoSecond.
        undoer.Undo();
        m_box = MakeBox(Vec2(0, 0));
        m_scene.AddEntity(m_box);
        m_scene.AddEntity(MakeBox(Vec2(3, 0)));
        m_drop = physics::ParticlePtr(new physics::Particle(Vec2(6, 0), Vec2(0, 0)));
        physics::Simulation::GetInstance()->AddParticle(m_drop);
        app::Group& selection = *m_scene.m_selection;
        // The containers are emptied directly, so a selection left by the row before cannot add to
        // this row's count.
        selection.m_entities.clear();
        selection.m_particles.clear();
        if (row.selected == Selected::kBox || row.selected == Selected::kBoxAndWater)
            selection.Add(m_box);
        if (row.selected == Selected::kWater || row.selected == Selected::kBoxAndWater)
            selection.AddParticle(m_drop);
        physics::Simulation::GetInstance()->m_running->Set(row.running);
        app::Camera& camera = m_scene.GetCamera();
        camera.SetZoom(row.zoom);
        // Brings the camera to its target at once, so the zoom read before the key is the row's
        // own value and not one still on its way there.
        camera.JumpToTarget();
        SetMouse(Vec2(320, 240));
        // Set for every row, also to empty text. Otherwise a row that copies could find the same
        // code left by an earlier row, and Changes would see no difference to call "copied".
        input::Input::SetClipboardText(ClipboardText(row.clipboard));
        m_gui.FindVariable("trapUser")->SetValue(script::ToObject(row.trapUser));
        m_gui.CloseMenus();
        if (row.popupOpen)
            m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        if (row.listenerTakes)
            m_gui.GetWindowLayer()->AddChild(m_taker);
        m_tool->SetDrag(row.dragging);
    }

    // Takes back what should not reach the next row: the listener, the drag and the running
    // simulation. It is called for every row, also for those that never added the listener.
    void Tidy()
    {
        m_gui.GetWindowLayer()->RemoveChild(m_taker);
        m_tool->SetDrag(false);
        physics::Simulation::GetInstance()->m_running->Set(false);
    }

    // Reads the live services without changing them, so it can be called on both sides of the key
    // and the two results compared field by field.
    KeyState Observe() const
    {
        KeyState state;
        const app::Undoer& undoer = *app::Undoer::GetInstance();
        for (const app::ActionPtr& action : undoer.GetUndoStack())
            state.undo.push_back(action->GetName());
        state.redo = undoer.GetRedoStack().size();
        state.running = physics::Simulation::GetInstance()->m_running.Get();
        state.zoom = m_scene.GetCamera().GetZoom();
        state.fullScreen = core::Subsystem::GetInstance()->GetCurrentParams().fullScreen;
        state.clipboard = input::Input::GetClipboardText();
        const app::EntityList& list = m_scene.m_entityList;
        state.entities = list.size();
        state.water = physics::Simulation::GetInstance()->GetParticles().size();
        // Searches by pointer, so a new box restored or pasted in the same place is not taken for
        // the first one.
        const auto box = std::find(list.begin(), list.end(), app::EntityPtr(m_box));
        state.firstBoxIndex = box == list.end() ? -1 : long(box - list.begin());
        state.selected =
            m_scene.m_selection->m_entities.size() + m_scene.m_selection->m_particles.size();
        state.groups = m_scene.m_groups.size();
        state.exit = core::Subsystem::GetInstance()->IsExitRequested();
        state.popups = m_gui.GetPopupLayer()->GetChildren().size();
        state.dragging = m_tool->IsDragging();
        return state;
    }

    // The differences, each in a word or two, in a fixed order.
    String Changes(const KeyState& a, const KeyState& b) const
    {
        std::vector<String> words;
        // A shorter undo stack means an undo. A longer one is a redo only if UndoSecond is back on
        // top and the redo stack shrank; otherwise each added name is listed with a plus. Ctrl+n,
        // for example, puts UndoNewScene on top and so reads as "+UndoNewScene", not as a redo.
        if (b.undo.size() < a.undo.size())
            words.push_back("undo");
        else if (!b.undo.empty() && b.undo.back() == "UndoSecond" && b.redo < a.redo)
            words.push_back("redo");
        else
            for (size_t i = a.undo.size(); i < b.undo.size(); ++i)
                words.push_back("+" + b.undo[i]);
        if (a.running != b.running)
            words.push_back(b.running ? "running" : "stopped");
        if (a.zoom != b.zoom)
            words.push_back("zoom");
        if (a.fullScreen != b.fullScreen)
            words.push_back("window");
        if (a.clipboard != b.clipboard)
            words.push_back("copied");
        const auto count = [&words](const char* what, size_t before, size_t after)
        {
            // The sizes are unsigned, so the larger is found first and the sign written by hand: 2
            // entities becoming 0 gives "entities -2" instead of a huge wrapped number.
            if (before != after)
                words.push_back(String(what) + (after > before ? " +" : " -") +
                                std::to_string(after > before ? after - before : before - after));
        };
        count("entities", a.entities, b.entities);
        count("water", a.water, b.water);
        // Order is compared only while the number of entities is unchanged. Removing the first box
        // turns its index into -1, which would otherwise read as "back" next to "entities -1".
        if (a.entities == b.entities && a.firstBoxIndex != b.firstBoxIndex)
            words.push_back(b.firstBoxIndex > a.firstBoxIndex ? "front" : "back");
        // Gives the new total, not the difference: select all with one box already selected goes
        // from 1 to 3 and reads "selected 3".
        if (a.selected != b.selected)
            words.push_back("selected " + std::to_string(b.selected));
        count("groups", a.groups, b.groups);
        if (!a.exit && b.exit)
            words.push_back("exit");
        // Reported only when the last pop-up is gone; select all with one open must not produce
        // these words.
        if (a.popups != 0 && b.popups == 0)
            words.push_back("menus closed");
        if (a.dragging && !b.dragging)
            words.push_back("drag cancelled");
        String text;
        // Words are joined by single spaces with none in front, so no change at all gives the
        // empty text that many rows expect.
        for (const String& word : words)
            text += (text.empty() ? "" : " ") + word;
        return text;
    }

    app::AppGUI& GUI() const { return m_gui; }
    std::vector<String>& Log() { return m_log; }

private:
    static util::SharedPtr<app::BoxEntity> MakeBox(const Vec2& position)
    {
        return util::SharedPtr<app::BoxEntity>(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), position))));
    }
    // Serialises the current m_box, so Prepare must have made this row's box before it calls this.
    String ClipboardText(Clipboard what) const
    {
        switch (what)
        {
        case Clipboard::kBoxCode:
            return app::Serializer::SerializeVexolet(app::GroupPtr(new app::Group(m_box)));
        case Clipboard::kNotSceneCode:
            return "Scene.addBox {";
        case Clipboard::kEmpty:
            break;
        }
        // Reached for kEmpty, which leaves the switch by its break.
        return String();
    }

    app::AppGUI& m_gui;
    app::Scene& m_scene;
    std::vector<String> m_log;
    const util::SharedPtr<apptest::HearingTool> m_tool;
    // One component serves all rows, added by Prepare and removed by Tidy.
    const gui::ComponentPtr m_taker{new KeyTaker};
    util::SharedPtr<app::BoxEntity> m_box;
    physics::ParticlePtr m_drop;
};

// Each row against its expectations; every mismatch on a line of standard error.
int RunKeyRows()
{
    // The order of these three matters: KeyScene asks for the application, the scene and the tools
    // as it is built, so the fake window and the published objects must stand before it. They are
    // destroyed in reverse, the scene first.
    apptest::FakeCoreWindow fake;
    const apptest::PublishedSceneObjects published;
    KeyScene scene;
    int mismatches = 0;
    for (const KeyRow& row : KeyRows())
    {
        scene.Prepare(row);
        input::KeyEvent event = Press(row.key, row.ctrl, row.alt);
        event.shift = row.shift;
        event.pressed = row.pressed;
        // Taken after Prepare and before Shift goes down, so the setup itself never shows up as an
        // effect of the key.
        const KeyState before = scene.Observe();
        {
            // Shift is held only to the end of this block, so it is up again before the second
            // observation and the next row.
            const apptest::HeldKeys shift(row.shiftHeld ? std::vector<int>{apptest::kShift}
                                                        : std::vector<int>{});
            // Holding the key reaches the tool through the input service.
            scene.Log().clear();
            fake.Video().refusedWidths =
                row.windowRefused ? std::vector<int>{0} : std::vector<int>{};
            scene.GUI().OnKey(event);
            // The refusal covers just this one key; later rows can open windows again.
            fake.Video().refusedWidths.clear();
        }
        const String effect = scene.Changes(before, scene.Observe());
        const bool heard = apptest::Heard(scene.Log(), "OnKey");
        if (effect != row.effect || event.handled != row.handled || heard != row.toolHears)
        {
            std::fprintf(stderr, "%s: <%s> handled %d, tool heard %d; expected <%s> %d %d\n",
                         row.name, effect.c_str(), event.handled, heard, row.effect, row.handled,
                         row.toolHears);
            // Counts and carries on, so one run lists every row that differs instead of stopping
            // at the first.
            ++mismatches;
        }
        scene.Tidy();
    }
    return mismatches;
}

// In a process of its own, the runtime core on a fake video.
TEST(ShellKeysDeathTest, EachKeyHasItsEffectAndGoesOnOnlyWhenUnhandled)
{
    // In this style the child runs the test program anew instead of going on from a fork of the
    // current process, so it does not inherit services that earlier tests have created.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child without running static destructors or exit handlers. The count is
    // reduced to 0 or 1 because only the low eight bits of an exit status survive: 256 mismatches
    // would otherwise look like success. The empty pattern accepts any output on standard error.
    EXPECT_EXIT(std::_Exit(RunKeyRows() == 0 ? 0 : 1), testing::ExitedWithCode(0), "");
}

// ---- The commands one by one, in the shared process.

class ShellKeysTest : public apptest::ShellTest
{
protected:
    size_t Boxes() const
    {
        // The list can hold other kinds of entity, such as planes, so the boxes are picked out by
        // a dynamic cast.
        return size_t(std::count_if(m_scene.m_entityList.begin(), m_scene.m_entityList.end(),
                                    [](const app::EntityPtr& entity)
                                    { return dynamic_cast<app::BoxEntity*>(entity.Get()); }));
    }
    Vec2 SelectionCentre() const
    {
        // The middle of the selection's bounding box, in world units: corners (1, 2) and (3, 6)
        // give (2, 4).
        const math::BoundingBox2 box = m_scene.m_selection->CalcAABB();
        return (box.min + box.max) * 0.5f;
    }
    static void ExpectNear(const Vec2& expected, const Vec2& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    }
};

TEST_F(ShellKeysTest, AWheelNotchZoomsAboutThePointer)
{
    app::Camera& camera = m_scene.GetCamera();
    camera.SetZoom(150);
    camera.JumpToTarget();
    const Vec2 pointer(100, 50);
    SetMouse(pointer);
    // The world point under the pointer is noted before the notch. It is computed again with the
    // new zoom afterwards, and both must agree to within 1e-4.
    const Vec2 under = math::TransformPointAffine(camera.GUIToWorldTarget(), pointer);
    const input::KeyEvent up = Press(kWheelUp);
    m_gui.OnKey(up);
    EXPECT_TRUE(up.handled);
    // One notch multiplies the zoom by 2 to the power 0.2, about 1.1487: 150 becomes 172.30475.
    EXPECT_NEAR(172.30475f, camera.GetZoom(), 1e-3f);
    ExpectNear(under, math::TransformPointAffine(camera.GUIToWorldTarget(), pointer),
               "the world point under the pointer");
    // The tool writes to this log, so an empty log means the handled wheel never reached it.
    EXPECT_TRUE(m_log.empty());
}

// Copied through the X server's CLIPBOARD, as another program reads it; two pastes give two
// copies, each centred under the pointer and each its own step.
TEST_F(ShellKeysTest, CopiedSceneCodeIsOnTheClipboardAndPastesUnderThePointer)
{
    // The copy is read back by a separate program through a real X server, which cannot be done
    // without a display.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const testsupport::ClipboardLock lock;
    testsupport::GLWindow window;
    ASSERT_TRUE(window.Open(64, 48)) << window.Failure();
    const auto box = AddedBox(Vec2(5, 5), Vec2(1, 2));
    const physics::ParticlePtr drop = MakeParticle(Vec2(7, 5));
    m_sim.AddParticle(drop);
    m_scene.m_selection->Add(box);
    m_scene.m_selection->AddParticle(drop);
    const input::KeyEvent copy = Press('c', true);
    m_gui.OnKey(copy);
    EXPECT_TRUE(copy.handled);
    const String code = app::Serializer::SerializeVexolet(m_scene.m_selection);
    EXPECT_EQ(code, testsupport::ReadClipboardWithXclip());

    // Emptied before pasting, so the counts of one box and one drop below can come only from the
    // paste.
    m_scene.m_selection->m_entities.clear();
    m_scene.m_selection->m_particles.clear();
    SetMouse(Vec2(200, 100));
    // The pointer in world units, to be compared with the selection's centre; (200, 100) above is
    // in GUI units.
    const Vec2 pointer = app::App::GetInstance()->GetMousePos();
    // The copied originals stay in the scene, so there are 2 boxes after the first paste and 3
    // after the second. The selection stays at one box and one drop, because each paste selects
    // its own copy in place of the last.
    for (size_t paste = 1; paste <= 2; ++paste)
    {
        const input::KeyEvent key = Press('v', true);
        m_gui.OnKey(key);
        EXPECT_TRUE(key.handled) << paste;
        EXPECT_EQ(1 + paste, Boxes()) << paste;
        EXPECT_EQ(1 + paste, m_sim.GetParticles().size()) << paste;
        EXPECT_EQ(1u, m_scene.m_selection->m_entities.size()) << paste;
        EXPECT_EQ(1u, m_scene.m_selection->m_particles.size()) << paste;
        ExpectNear(pointer, SelectionCentre(), "the pasted copy's centre");
    }
    // Just the two pastes: copying records no step.
    EXPECT_EQ((util::StringList{"UndoCodePaste", "UndoCodePaste"}), apptest::UndoNames());
    EXPECT_TRUE(m_log.empty()) << "handled keys stay with the application";
}

// A plane has no centre to put under the pointer: it stays where its code puts it.
TEST_F(ShellKeysTest, APastedPlaneStaysWhereItsCodePutsIt)
{
    const testsupport::ClipboardLock lock;
    input::Input::SetClipboardText("Scene.addPlane {normal = [0.0, 1.0]; dist = -2.0}");
    SetMouse(Vec2(200, 100));
    const input::KeyEvent key = Press('v', true);
    m_gui.OnKey(key);
    EXPECT_TRUE(key.handled);
    // An assertion, because the next statement dereferences the first selected entity.
    ASSERT_EQ(1u, m_scene.m_selection->m_entities.size());
    const auto plane = util::SharedPtrDynamicCast<physics::Plane>(
        util::SharedPtrDynamicCast<app::PlaneEntity>(*m_scene.m_selection->m_entities.begin())
            ->GetGeom());
    ASSERT_TRUE(plane);
    // The normal is in x and y and the distance in z, so the pasted code must come back as (0, 1,
    // -2) although the pointer is elsewhere.
    const math::Vec3 equation = plane->GetEquation();
    EXPECT_NEAR(0, equation.x, 1e-6f);
    EXPECT_NEAR(1, equation.y, 1e-6f);
    EXPECT_NEAR(-2, equation.z, 1e-5f);
    EXPECT_EQ(util::StringList{"UndoCodePaste"}, apptest::UndoNames());
}

// A paste that fails tells why and leaves the scene as it was, the objects its code made
// before the failure included; code that cannot write files writes none.
TEST_F(ShellKeysTest, AFailedPasteLeavesTheSceneAndRecordsNothing)
{
    const testsupport::ClipboardLock lock;
    testsupport::ScratchDir scratch;
    util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
    util::FileSystem& files = *util::FileSystem::GetInstance();
    const String oldWorkDir = files.GetWorkDir();
    // Relative file names now lead into the empty scratch directory, so a file written by the
    // pasted code would turn up in the check at the end.
    files.SetWorkDir(scratch.Path() + "/");
    // Valid on its own. In the second row it makes a box before the following statement fails, and
    // that box must be gone again afterwards.
    const String boxCode = "Scene.addBox {pos = [1.0, 2.0]; size = [1.0, 1.0]}";
    const struct
    {
        const char* name;
        String text;
        // What the log must hold, "" for no error.
        const char* error;
    } rows[] = {
        {"not scene code", "Scene.addBox {", "An error occurred while pasting: "},
        {"failing at its second statement", boxCode + ";\nScene.addPolygon {}",
         "An error occurred while pasting: "},
        {"writing a file", "Scene.SaveAs(\"pasted.vxn\")", ""},
        {"nothing", "", ""},
    };
    // Something for the scene to lose: with an empty scene, a failed paste that wiped everything
    // would go unnoticed.
    AddedBox(Vec2(-3, 0));
    for (const auto& row : rows)
    {
        input::Input::SetClipboardText(row.text);
        // A copy of the list taken before the key, so the comparison below notices added, removed
        // and reordered entities.
        const app::EntityList before = m_scene.m_entityList;
        // A new capture for each row keeps the errors of one paste from counting for the next.
        testsupport::LogCapture log;
        m_log.clear();
        const input::KeyEvent key = Press('v', true);
        m_gui.OnKey(key);
        EXPECT_FALSE(key.handled) << row.name;
        EXPECT_TRUE(apptest::Heard(m_log, "OnKey")) << row.name << ": the tool hears it";
        EXPECT_EQ(before, m_scene.m_entityList) << row.name;
        EXPECT_TRUE(apptest::UndoNames().empty()) << row.name;
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        const bool told = std::any_of(errors.begin(), errors.end(),
                                      [&row](const String& text)
                                      { return *row.error && util::StartsWith(text, row.error); });
        EXPECT_EQ(*row.error != 0, told) << row.name << testing::PrintToString(errors);
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path())) << "nothing was written";
    // The checks above are expectations, not assertions, so a failed one still gets here and later
    // tests find the old directory.
    files.SetWorkDir(oldWorkDir);
}

// Cutting takes the entities and leaves the selected water; select all takes the rest, water
// too, one notification per addition, but never a ground plane, and leaves the menus open.
TEST_F(ShellKeysTest, CutLeavesTheWaterAndSelectAllTakesAllButTheGround)
{
    const testsupport::ClipboardLock lock;
    const auto a = AddedBox(Vec2(0, 0));
    const auto b = AddedBox(Vec2(3, 0));
    const physics::ParticlePtr kept = MakeParticle(Vec2(6, 0));
    const physics::ParticlePtr other = MakeParticle(Vec2(8, 0));
    m_sim.AddParticle(kept);
    m_sim.AddParticle(other);
    m_scene.m_selection->Add(a);
    m_scene.m_selection->AddParticle(kept);
    // Emptied first, so the scene code found afterwards can only come from the cut.
    input::Input::SetClipboardText("");
    const input::KeyEvent cut = Press('x', true);
    m_gui.OnKey(cut);
    EXPECT_TRUE(cut.handled);
    EXPECT_FALSE(m_scene.HasEntity(a));
    EXPECT_TRUE(m_scene.HasEntity(b));
    // Both drops are still there, the selected one included: a cut removes entities only.
    EXPECT_EQ(2u, m_sim.GetParticles().size());
    EXPECT_NE(String::npos, input::Input::GetClipboardText().find("Scene.addBox"));
    EXPECT_TRUE(apptest::UndoNames().empty());

    // Right after a cut the selection still has its old size, as the table's cut row shows, while
    // the checks below need box a to be out of it. The scene is therefore updated, with no time
    // passing, before the next command.
    m_scene.Update(0);
    m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
    const util::SharedPtr<apptest::Counter> notified(new apptest::Counter);
    // Hooked up after the cut, so it counts only the changes made by select all.
    m_scene.m_selection->m_changeCallbacks.Add(notified->Callback());
    const input::KeyEvent all = Press('a', true);
    m_gui.OnKey(all);
    EXPECT_TRUE(all.handled);
    // Compared as sets of pointers, so the order of selection does not matter; the cut box a must
    // not be among them.
    EXPECT_EQ(std::set<app::Entity*>{b.Get()}, SetOf(m_scene.m_selection->m_entities));
    EXPECT_EQ((std::set<physics::Particle*>{kept.Get(), other.Get()}),
              SetOf(m_scene.m_selection->m_particles));
    // The drop named kept was selected already and causes no call; b and the other drop cause one
    // each.
    EXPECT_EQ(2, notified->calls) << "the box and the other drop";
    EXPECT_EQ(1u, m_gui.GetPopupLayer()->GetChildren().size());
    EXPECT_TRUE(apptest::UndoNames().empty());
}

} // namespace
