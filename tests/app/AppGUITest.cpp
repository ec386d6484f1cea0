/*
 * Checks the application's GUI against the live scene, simulation, script parser and undo history,
 * partly through script commands and partly through direct calls. All but the last test run on one
 * fixture that borrows the process-wide application, opens windows on it and reads the result back
 * from its child lists, script text or undo stack. Since the services outlive a test, the
 * fixture's destructor puts the GUI, tool and pointer back before it releases the application. Two
 * helpers leave traces to compare: components that log the keys they hear, and widget makers that
 * count the bodies they build. The last test does without the fixture, because it checks how the
 * application is made.
 */
#include "app/AppGUI.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "ScriptError.h"
#include "app/App.h"
#include "app/files/Serializer.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "app/undo/Undoer.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "core/Subsystem.h"
#include "gui/Border.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/Slider.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "physics/collision/BroadPhase.h"
#include "rendering/GLTestHelpers.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/SceneCode.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// Who heard a key, in order, and whether it was handled by then.
using HearingLog = std::vector<std::pair<String, bool>>;

// Logs each key that reaches it and leaves the handled flag alone, so putting one into a layer
// does not change who reacts to the key.
class RecordingComponent : public gui::Component
{
public:
    RecordingComponent(const char* name, HearingLog* log)
        : gui::Component(gui::LayoutPtr()), m_name(name), m_log(log)
    {
    }
    // The flag is copied at the moment of hearing: an entry {"windows", true} means that somebody
    // heard earlier had already taken the key.
    void OnKey(const input::KeyEvent& event) override { m_log->push_back({m_name, event.handled}); }

private:
    // Not copied, so the name must outlive the component; the tests pass string literals.
    const char* m_name;
    // Borrowed from the test. No key may reach the component once the log's scope has ended.
    HearingLog* m_log;
};

// IDs of the tests' own: the factory registers the program's windows under the real ones.
const char* const kCountedOptions = "CountedOptions";
const char* const kCountedHelp = "CountedHelp";

// The bodies made per widget identifier; the makers are registered once per process.
std::map<String, int>& BodiesMade()
{
    // Built on the first call and kept for the rest of the process, because the registered makers
    // count into it in whichever test they run.
    static std::map<String, int> made;
    return made;
}

// Registers a maker whose bodies are plain components of a fixed size, so a test can tell from the
// count alone how often a window's body was built.
void RegisterCountingMaker(const String& id, int flags = 0)
{
    app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    // The fixture calls this for every test while the factory keeps its makers, so from the second
    // test on there is nothing left to do.
    if (factory.HasMaker(id))
        return;
    factory.RegisterMaker(
        id,
        [id](const app::GroupPtr&)
        {
            // An identifier not seen yet starts at 0. Rebuilding a window's body counts just as
            // its first making does.
            ++BodiesMade()[id];
            gui::ComponentPtr body(new gui::Component(gui::LayoutPtr()));
            body->SetMinSize(Vec2(40, 30));
            body->SetSize(Vec2(40, 30));
            return body;
        },
        flags);
}

// Gives each test the application with the counting makers registered. Tests may open windows,
// change the tool or move the pointer freely, but must themselves reset any setting the destructor
// does not name.
class AppGUITest : public apptest::SceneTest
{
protected:
    AppGUITest() : m_app(*app::App::GetInstance()), m_gui(m_app.GetGUI())
    {
        for (const char* id : {kCountedOptions, kCountedHelp})
            RegisterCountingMaker(id);
        // The map outlives the tests, so counts left by an earlier one are dropped here.
        BodiesMade().clear();
    }
    // Works through the GUI first and releases the application near the end; after that release
    // m_app and m_gui must not be used.
    ~AppGUITest() override
    {
        m_gui.CloseMenus();
        for (const app::WidgetPtr& window : m_gui.GetWidgets())
            m_gui.RemoveWindow(window);
        m_gui.SetWidgetsVisible(true);
        for (const char* name : {"level", "trapUser"})
            m_gui.FindVariable(name)->ResetToDefault();
        // The tools and the input are services of their own, which releasing the application does
        // not reset, so both are put back by hand.
        app::Tools& tools = *app::Tools::GetInstance();
        tools.SelectTool(tools.GetSketchTool());
        SetMouse(Vec2(0, 0));
        // The slider's snapshot and the reader's tables (after an undo) hold entities until
        // the application goes and the next reading starts.
        renderingtest::ForgetService<app::App>();
        app::Serializer::GetInstance()->BeginReading();
    }

    // Makes a window and adds it to the GUI, with the identifier as its title too. Without a group
    // it is a free window, which the configuration keeps; with one it is bound to that group and
    // left out.
    app::WidgetPtr Open(const char* id, const app::GroupPtr& group = app::GroupPtr())
    {
        const app::WidgetPtr widget = app::Widget::Create(id, id, group);
        m_gui.AddWindow(widget);
        return widget;
    }
    static String Run(const String& code)
    {
        return script::Parser::GetInstance()->ExecuteToString(code);
    }
    // Sets the pointer position that PlaceAtMouse works from.
    static void SetMouse(const Vec2& point)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(point, Vec2()));
    }
    // The application's own children in drawing order, by role.
    std::vector<String> DrawingOrder() const
    {
        // A layer taken out of the children is simply missing from the result, which is how hidden
        // windows show. An unexpected child appears as "other" and makes the comparison fail.
        std::vector<String> roles;
        for (const gui::ComponentPtr& child : m_gui.GetChildren())
            roles.push_back(child == m_gui.GetPopupLayer()            ? "popups"
                            : child == m_gui.GetWindowLayer()         ? "windows"
                            : child.Get() == m_gui.GetMenuBar().Get() ? "bar"
                                                                      : "other");
        return roles;
    }
    // A tool hot key pressed and let go: the switcher marks it handled; each recorder tells
    // whether it heard it before or after the switcher.
    HearingLog Hear(const std::vector<std::pair<const char*, gui::Component*>>& hosts)
    {
        HearingLog log;
        // Each recorder becomes the last child of its host, which the removal below relies on.
        for (const auto& host : hosts)
            host.second->AddChild(gui::ComponentPtr(new RecordingComponent(host.first, &log)));
        m_gui.OnKey(input::KeyEvent('c', 'c', true, Vec2()));
        // Copied before the key is let go, since recorders can hear the release as well and the
        // result is meant to hold the press alone.
        const HearingLog heard = log;
        m_gui.OnKey(input::KeyEvent('c', 'c', false, Vec2()));
        // The recorders point at the local log, so they have to leave the tree before this method
        // returns. Taking the last child is right as long as nothing else was added to the host
        // meanwhile.
        for (const auto& host : hosts)
            host.second->RemoveChild(host.second->GetChildren().back());
        // The tap selected the key's tool; the next press must switch again.
        app::Tools& tools = *app::Tools::GetInstance();
        tools.SelectTool(tools.GetSketchTool());
        return heard;
    }

    // Both refer into the application's singleton. m_gui is initialised from m_app and so has to
    // be declared after it.
    app::App& m_app;
    app::AppGUI& m_gui;
    apptest::PublishedSceneObjects m_published;
    testsupport::LogCapture m_log;
};

// The settings with their defaults, and the rebuild command.
TEST_F(AppGUITest, TheSettingsHaveTheirDefaultsAndRebuildIsACommand)
{
    const struct
    {
        const char* name;
        const char* value;
    } rows[] = {
        {"zoomFactor", "0.2"},
        {"drawHingesWhenRunning", "true"},
        {"dragUndo", "true"},
        {"trapUser", "false"},
        {"level", "2"},
        {"geomGenTolerance", "1.2"},
        {"geomGenMinArea", "0.00089999998"},
        {"geomGenShrink", "0.0033"},
        {"useHSL", "false"},
        {"allowDrawSelect", "true"},
        {"toolSpecificCursors", "true"},
    };
    // The values are compared as the parser prints them, so a change in number formatting fails
    // here as well as a changed default.
    for (const auto& row : rows)
        EXPECT_EQ(row.value, Run(String("App.GUI.") + row.name)) << row.name;
    // The printed text is rounded, so the getters are also compared exactly with the float values,
    // here the square of 0.03.
    EXPECT_EQ(0.03f * 0.03f, m_gui.GetGeomGenMinArea());
    EXPECT_EQ(1.2f, m_gui.GetGeomGenTolerance());
    EXPECT_EQ(0.0033f, m_gui.GetGeomGenShrink());

    const int rebuilds = m_gui.GetRebuildCount();
    // Holding the old bar keeps its address in use; otherwise the new bar could be created at the
    // same place and the comparison of addresses would fail by chance.
    const app::MenuBarPtr bar = m_gui.GetMenuBar();
    Run("App.GUI.Rebuild()");
    EXPECT_EQ(rebuilds + 1, m_gui.GetRebuildCount());
    EXPECT_NE(bar.Get(), m_gui.GetMenuBar().Get());
    EXPECT_FALSE(m_gui.HasChild(bar));
    EXPECT_EQ((std::vector<String>{"popups", "windows", "bar"}), DrawingOrder());
}

// A downloaded scene cannot trap the user; the console and configuration files can.
TEST_F(AppGUITest, SceneCodeCannotSetTrapUserButTheConsoleCan)
{
    // Runs outside any scene scope, as console input does, so the assignment goes through. The
    // returned text serves as the message if the check fails.
    const String sceneError =
        script::Parser::GetInstance()->ExecuteToString("App.GUI.trapUser = true");
    EXPECT_TRUE(m_gui.IsUserTrapped()) << sceneError;
    // Back to false first, so that a true value further down could come only from the scene code.
    m_gui.FindVariable("trapUser")->ResetToDefault();
    {
        // Code run while this object lives counts as scene code. The block ends the scope before
        // the value is read back.
        const script::SceneCode::Scope scene(script::SceneMarkPtr(new script::SceneMark("x")));
        EXPECT_EQ("Refused trapUser in scene code",
                  apptest::ErrorOf("App.GUI.trapUser = true",
                                   script::Parser::GetInstance()->GetRootScope()));
    }
    EXPECT_FALSE(m_gui.IsUserTrapped());
    EXPECT_EQ("false", Run("App.GUI.trapUser"));
    // The tests can run without a subsystem, so its copy of the state is checked just when one
    // exists.
    if (core::Subsystem::s_instance)
    {
        EXPECT_FALSE(core::Subsystem::GetInstance()->IsUserTrapped());
    }
    // Scene files run through the same flag.
    script::Parser::GetInstance()->ExecuteSceneCode("App.GUI.trapUser = true;", "trap.vxn");
    // No scope is opened for this one: ExecuteSceneCode has to mark the code itself for the value
    // to stay false.
    EXPECT_FALSE(m_gui.IsUserTrapped());
}

// The switcher hears between the layers and the bar; a pop-up raises its layer to hear first
// and draw last, and showing the windows puts their layer above both.
TEST_F(AppGUITest, LayersAreHeardAndDrawnInTheirOrder)
{
    EXPECT_EQ((std::vector<String>{"popups", "windows", "bar"}), DrawingOrder());
    gui::Component& bar = *m_gui.GetMenuBar();
    // Hearing runs from the last child to the first. The bar gets the key unhandled, the switcher
    // then takes it, and the windows and pop-ups below find it handled.
    EXPECT_EQ((HearingLog{{"bar", false}, {"windows", true}, {"popups", true}}),
              Hear({{"popups", m_gui.GetPopupLayer().Get()},
                    {"windows", m_gui.GetWindowLayer().Get()},
                    {"bar", &bar}}));

    HearingLog popupLog;
    // Adding a pop-up moves its layer to the end of the children, so it is drawn over the bar and
    // hears keys before the bar and the switcher.
    m_gui.AddPopup(gui::ComponentPtr(new RecordingComponent("popup", &popupLog)));
    EXPECT_EQ((std::vector<String>{"windows", "bar", "popups"}), DrawingOrder());
    const HearingLog heard = Hear({{"windows", m_gui.GetWindowLayer().Get()}, {"bar", &bar}});
    EXPECT_EQ((HearingLog{{"bar", false}, {"windows", true}}), heard);
    // Two entries, for the press and the release, because this recorder stays in place through the
    // whole of Hear and its log is not copied halfway. Both are false since its layer is now heard
    // first.
    EXPECT_EQ((HearingLog{{"popup", false}, {"popup", false}}), popupLog);

    // Hiding takes the window layer out of the children altogether; a second call must leave the
    // order as it is.
    m_gui.SetWidgetsVisible(false);
    EXPECT_FALSE(m_gui.AreWidgetsVisible());
    const std::vector<String> hidden = DrawingOrder();
    EXPECT_EQ((std::vector<String>{"bar", "popups"}), hidden);
    m_gui.SetWidgetsVisible(false);
    EXPECT_EQ(hidden, DrawingOrder());
    m_gui.SetWidgetsVisible(true);
    EXPECT_TRUE(m_gui.AreWidgetsVisible());
    EXPECT_EQ((std::vector<String>{"bar", "popups", "windows"}), DrawingOrder());
    // The window layer came back as the last child, so it now hears the key ahead of the bar and
    // the switcher, still unhandled.
    EXPECT_EQ((HearingLog{{"windows", false}, {"bar", false}}),
              Hear({{"windows", m_gui.GetWindowLayer().Get()}, {"bar", &bar}}));
}

// A new pop-up replaces the one before it. CloseMenus then treats each kind differently: pop-ups
// go at once, the File window fades out, and the entity options stay open with a newly built body.
TEST_F(AppGUITest, OnlyTheLastPopupStaysAndClosingTheMenusRebuildsTheContextMenu)
{
    const gui::ComponentPtr first(new gui::Component(gui::LayoutPtr()));
    const gui::ComponentPtr second(new gui::Component(gui::LayoutPtr()));
    m_gui.AddPopup(first);
    m_gui.AddPopup(second);
    EXPECT_EQ(gui::ComponentList{second}, m_gui.GetPopupLayer()->GetChildren());

    const app::WidgetPtr file = Open("File");
    const app::WidgetPtr options = Open("EntityOptions");
    const gui::ComponentPtr before = options->GetBody();
    {
        // The fade is timed by the clock, so a fake one lets the test end it without waiting.
        testsupport::FakeClock clock(5000);
        m_gui.CloseMenus();
        EXPECT_TRUE(file->IsClosing());
        EXPECT_EQ(file, m_gui.FindWidget("File")) << "it fades out first";
        // Moves the clock past the end of the fade; the Update that follows notices it and has the
        // window removed.
        clock.Advance(201);
        file->Update(0);
        if (core::Subsystem::s_instance)
        {
            // No main loop runs here, so the queued calls are made by hand, and cleared so that
            // none is left for a later test.
            core::Subsystem::GetInstance()->GetDoLater().CallAll();
            core::Subsystem::GetInstance()->GetDoLater().Clear();
        }
        EXPECT_FALSE(m_gui.FindWidget("File"));
    }
    EXPECT_FALSE(options->IsClosing());
    EXPECT_NE(before, options->GetBody());
    EXPECT_EQ(options->GetBody().Get(), app::ContextMenu::s_current.Get());
    EXPECT_FALSE(options->IsMinimized());
    EXPECT_TRUE(m_gui.GetPopupLayer()->GetChildren().empty());

    EXPECT_EQ(options, m_gui.FindWidget("EntityOptions"));
    // Identifiers are matched with regard to case.
    EXPECT_FALSE(m_gui.FindWidget("entityoptions"));
    const size_t open = m_gui.GetWidgets().size();
    // Closing a window that is not open changes nothing.
    m_gui.CloseWidget("Help");
    EXPECT_EQ(open, m_gui.GetWidgets().size());
    // Unlike CloseMenus with the File window, this takes the window away at once, without a fade.
    m_gui.CloseWidget("EntityOptions");
    EXPECT_FALSE(m_gui.FindWidget("EntityOptions"));
}

// Right of the pointer, moved in only as far as the outer box needs, in the parent's frame.
TEST_F(AppGUITest, PopupsArePlacedAtTheMouseInsideTheApplication)
{
    const Vec2 appSize = m_app.GetSize();
    // The pop-up starts 2 units right of the pointer, so a free one at 10 lands on 12. At the
    // right edge 790 + 2 + 50 passes 800, which moves it to 800 - 50 = 750. One larger than the
    // area is held at 0. A parent at (100, 50) turns (12, 10) into (-88, -40).
    const struct
    {
        const char* name;
        Vec2 mouse;
        Vec2 size;
        Vec2 area;
        Vec2 parentAt;
        math::real border;
        Vec2 expected;
    } rows[] = {
        {"free", Vec2(10, 10), Vec2(50, 40), Vec2(800, 600), Vec2(0, 0), 0, Vec2(12, 10)},
        {"right edge", Vec2(790, 10), Vec2(50, 40), Vec2(800, 600), Vec2(0, 0), 0, Vec2(750, 10)},
        {"bottom edge", Vec2(10, 590), Vec2(50, 40), Vec2(800, 600), Vec2(0, 0), 0, Vec2(12, 560)},
        {"border counts", Vec2(790, 590), Vec2(50, 40), Vec2(800, 600), Vec2(0, 0), 5,
         Vec2(740, 550)},
        {"too large", Vec2(300, 200), Vec2(900, 700), Vec2(800, 600), Vec2(0, 0), 0, Vec2(0, 0)},
        {"parent offset", Vec2(10, 10), Vec2(50, 40), Vec2(800, 600), Vec2(100, 50), 0,
         Vec2(-88, -40)},
    };
    for (const auto& row : rows)
    {
        m_app.SetSize(row.area);
        SetMouse(row.mouse);
        const gui::ComponentPtr parent(new gui::Component(gui::LayoutPtr()));
        parent->SetPosition(row.parentAt);
        const gui::ComponentPtr popup(new gui::Component(gui::LayoutPtr()));
        // The size set below excludes the border: with a border of 5 the outer box is 60 by 50,
        // which puts its corner at 800 - 60 = 740 and 600 - 50 = 550.
        if (row.border > 0)
            popup->SetBorder(
                gui::BorderPtr(new gui::SimpleBorder(row.border, math::Vec4(1, 1, 1, 1))));
        popup->SetSize(row.size);
        app::AppGUI::PlaceAtMouse(parent, popup);
        EXPECT_EQ(row.expected.x, popup->GetPosition().x) << row.name;
        EXPECT_EQ(row.expected.y, popup->GetPosition().y) << row.name;
    }

    m_app.SetSize(Vec2(800, 600));
    const gui::ComponentPtr box(new gui::Component(gui::LayoutPtr()));
    box->SetBorder(gui::BorderPtr(new gui::SimpleBorder(10, math::Vec4(1, 1, 1, 1))));
    box->SetSize(Vec2(180, 80));
    // The border counts here too: 180 by 80 becomes 200 by 100, so the corner lies at (800 - 200)
    // / 2 = 300 and (600 - 100) / 2 = 250. At a width of 1000 the left edge would be negative and
    // is held at 0.
    app::AppGUI::CenterComponent(box);
    EXPECT_EQ(Vec2(300, 250), box->GetPosition());
    box->SetSize(Vec2(1000, 80));
    app::AppGUI::CenterComponent(box);
    EXPECT_EQ(Vec2(0, 250), box->GetPosition());
    m_app.SetSize(appSize);
}

// One drag, or one click, is one step that undo takes back.
TEST_F(AppGUITest, AnUndoableSliderRecordsOneStepPerChange)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const math::real before = sim.m_gravityStrength.Get();
    const gui::SliderPtr inner(new gui::Slider(0, 100));
    inner->SetValue(before);
    // The slider is captured as a bare pointer because it holds this callback itself; a shared
    // pointer would form a cycle that keeps it alive.
    inner->m_changeCallbacks.Add(util::CallbackPtr(new util::Callback(
        [&sim, raw = inner.Get()] { sim.m_gravityStrength = math::real(raw->GetValue()); },
        inner.Get())));
    const util::SharedPtr<gui::LabeledSlider> slider(new gui::LabeledSlider("g", inner, ""));
    inner->SetSize(Vec2(100, 10));
    m_gui.MakeSliderUndoable(slider);
    app::Undoer& undo = *app::Undoer::GetInstance();
    // Steps are counted from here, so the test does not depend on the history being empty.
    const size_t steps = undo.GetUndoStack().size();

    // The slider's own frame in the labelled one, in GUI units.
    const Vec2 at = -math::TransformPointAffine(inner->GetTransform(), Vec2(0, 0));
    const Vec2 start = at + Vec2(20, 5);
    SetMouse(start);
    const int left = input::Key::MOUSE_LEFT;
    inner->OnDragStart(input::DragEvent(start, Vec2(), start, left));
    // Two moves, by 30 and then by 20, end 50 from the start. The value may change at each, yet
    // the whole drag must make one step.
    inner->OnDrag(input::DragEvent(start, Vec2(30, 0), start + Vec2(30, 0), left));
    inner->OnDrag(input::DragEvent(start, Vec2(20, 0), start + Vec2(50, 0), left));
    inner->OnDragEnd(input::DragEvent(start, Vec2(0, 0), start + Vec2(50, 0), left));
    // Stops the test on failure, as the lines below need a step on top of the stack.
    ASSERT_EQ(steps + 1, undo.GetUndoStack().size());
    EXPECT_EQ("UndoSliderChange", undo.GetUndoTop()->GetName());
    // Shows that the drag really changed the gravity; without this the check after the undo could
    // pass although nothing had happened.
    EXPECT_NE(before, sim.m_gravityStrength.Get());
    undo.Undo();
    EXPECT_EQ(before, sim.m_gravityStrength.Get());

    // The click is handed to the slider directly, with no mouse movement sent through the
    // components, so the hover state is set by hand.
    inner->SetHovered(true);
    SetMouse(at + Vec2(30, 5));
    inner->OnClick(input::ClickEvent(at + Vec2(30, 5), left, 1));
    // The undo above took the drag's step back, so the click brings the count to one above the
    // start again, not two.
    EXPECT_EQ(steps + 1, undo.GetUndoStack().size());
    EXPECT_EQ("UndoSliderChange", undo.GetUndoTop()->GetName());
    undo.Undo();
    EXPECT_EQ(before, sim.m_gravityStrength.Get());
    // The simulation is shared with the later tests and must get its own gravity back.
    sim.m_gravityStrength->ResetToDefault();
}

// The four rows cover every pairing of the two flags: joints are hidden in just one case, running
// without drawHingesWhenRunning.
TEST_F(AppGUITest, JointsAreDrawnWhilePausedOrWhenAskedWhileRunning)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const struct
    {
        bool running;
        bool drawWhenRunning;
        bool expected;
    } rows[] = {
        {false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    for (const auto& row : rows)
    {
        sim.m_running = row.running;
        Run(String("App.GUI.drawHingesWhenRunning = ") + (row.drawWhenRunning ? "true" : "false"));
        // A failure prints both flags side by side, so "10" means running and not asked to draw.
        EXPECT_EQ(row.expected, m_gui.ShouldDrawJoints()) << row.running << row.drawWhenRunning;
    }
    sim.m_running = false;
    m_gui.FindVariable("drawHingesWhenRunning")->ResetToDefault();
}

// Everything else but the ground planes, and every other particle.
TEST_F(AppGUITest, InvertingTheSelectionSkipsTheGroundPlane)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(3, 0));
    m_scene.AddEntity(a);
    m_scene.AddEntity(b);
    const physics::ParticlePtr drop = MakeParticle(Vec2(5, 5));
    const physics::ParticlePtr other = MakeParticle(Vec2(6, 5));
    m_sim.AddParticle(drop);
    m_sim.AddParticle(other);
    size_t planes = 0;
    for (const app::EntityPtr& entity : m_scene.m_entityList)
        planes += app::IsDefaultPlane(entity) ? 1 : 0;
    // Without a ground plane in the scene the checks below could not show that planes are skipped.
    ASSERT_LT(0u, planes);

    // Nothing is selected yet, so inverting must select both boxes and both particles, and none of
    // the planes counted above.
    m_gui.InvertSelection();
    EXPECT_EQ((std::set<app::Entity*>{a.Get(), b.Get()}), SetOf(m_scene.m_selection->m_entities));
    EXPECT_EQ((std::set<physics::Particle*>{drop.Get(), other.Get()}),
              SetOf(m_scene.m_selection->m_particles));

    m_scene.m_selection->m_entities.clear();
    m_scene.m_selection->m_particles.clear();
    // With one box and one particle selected, inverting must swap each kind separately, leaving b
    // and the other particle.
    m_scene.m_selection->Add(a);
    m_scene.m_selection->AddParticle(drop);
    m_gui.InvertSelection();
    EXPECT_EQ(std::set<app::Entity*>{b.Get()}, SetOf(m_scene.m_selection->m_entities));
    EXPECT_EQ(std::set<physics::Particle*>{other.Get()}, SetOf(m_scene.m_selection->m_particles));
}

// Erases twice, first with no water and then with two particles. The pop-ups must close both
// times, and neither call may record an undo step.
TEST_F(AppGUITest, ErasingTheWaterEmptiesTheBroadPhaseAndClosesTheMenus)
{
    m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
    const size_t undoSteps = app::Undoer::GetInstance()->GetUndoStack().size();
    m_gui.EraseWater();
    EXPECT_TRUE(m_gui.GetPopupLayer()->GetChildren().empty());
    EXPECT_TRUE(m_sim.GetParticles().empty());

    // These pointers keep the particles alive after the erasing, so looking up their addresses in
    // the broad phase still means something.
    const std::vector<physics::ParticlePtr> water = {MakeParticle(Vec2(1, 1)),
                                                     MakeParticle(Vec2(1.05f, 1))};
    for (const physics::ParticlePtr& particle : water)
        m_sim.AddParticle(particle);
    const physics::BroadPhase& broadPhase = *m_sim.GetBroadPhase();
    // The particles have to be known to the broad phase beforehand, or their absence afterwards
    // would prove nothing.
    for (const physics::ParticlePtr& particle : water)
        ASSERT_NE(broadPhase.GetSweptGeoms().end(),
                  broadPhase.GetSweptGeoms().find(particle.Get()));
    m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
    m_gui.EraseWater();
    EXPECT_TRUE(m_gui.GetPopupLayer()->GetChildren().empty());
    EXPECT_TRUE(m_sim.GetParticles().empty());
    for (const physics::ParticlePtr& particle : water)
        EXPECT_EQ(broadPhase.GetSweptGeoms().end(),
                  broadPhase.GetSweptGeoms().find(particle.Get()));
    EXPECT_EQ(undoSteps, app::Undoer::GetInstance()->GetUndoStack().size());
}

// The configuration reopens the free windows in their order; windows over a group go with
// the scene.
TEST_F(AppGUITest, TheScriptFormHoldsTheSettingsAndTheFreeWindows)
{
    Open(kCountedOptions)->SetPosition(Vec2(120, 90));
    // Bound to a group, so this window must be missing both from the text and from the windows
    // reopened later.
    Open(kCountedHelp, MakeGroup({MakeBox(Vec2(0, 0))}));
    Open("File");
    // The whole text is compared, so a new setting, another order or another number format shows
    // up here. The windows follow the settings in the order they were opened.
    EXPECT_EQ("drawHingesWhenRunning = true;\n"
              "useHSL = false;\n"
              "zoomFactor = 0.2;\n"
              "allowDrawSelect = true;\n"
              "dragUndo = true;\n"
              "geomGenTolerance = 1.2;\n"
              "geomGenMinArea = 0.00089999998;\n"
              "geomGenShrink = 0.0033;\n"
              "level = 2;\n"
              "toolSpecificCursors = true;\n"
              "trapUser = false;\n"
              "Scene.addWidget {\n"
              "    size = [348.0, 108.0];\n"
              "    title = \"CountedOptions\";\n"
              "    widgetID = \"CountedOptions\";\n"
              "    minimized = false;\n"
              "    pos = [120.0, 90.0]\n"
              "};\n"
              "Scene.addWidget {\n"
              "    size = [372.0, 558.0];\n"
              "    title = \"File\";\n"
              "    widgetID = \"File\";\n"
              "    minimized = false;\n"
              "    pos = [0.0, 0.0]\n"
              "}",
              m_gui.ToExpression()->ToCode());

    // The configuration text reopens them, the bound one not.
    const String config = script::Parser::GetInstance()->RootScopeToCode();
    // All windows go first, so any found after the run were opened by the configuration text.
    for (const app::WidgetPtr& window : m_gui.GetWidgets())
        m_gui.RemoveWindow(window);
    Run(config);
    std::vector<String> reopened;
    for (const app::WidgetPtr& window : m_gui.GetWidgets())
        reopened.push_back(window->GetWidgetID());
    EXPECT_EQ((std::vector<String>{kCountedOptions, "File"}), reopened);
    // The next line takes the first element, which an empty list does not have.
    ASSERT_FALSE(m_gui.GetWidgets().empty());
    EXPECT_EQ(Vec2(120, 90), m_gui.GetWidgets().front()->GetPosition()) << "at its place";
}

// A new level rebuilds the bar and each body once; the windows stay where they are.
TEST_F(AppGUITest, ANewLevelRebuildsTheBarAndEveryBodyOnce)
{
    const app::WidgetPtr options = Open(kCountedOptions);
    const app::WidgetPtr help = Open(kCountedHelp);
    options->SetPosition(Vec2(30, 40));
    help->SetPosition(Vec2(200, 100));
    // Opening the windows has already built one body each; clearing leaves just those that the new
    // level causes.
    BodiesMade().clear();
    const int rebuilds = m_gui.GetRebuildCount();
    // Differs from the default of 2, so the assignment is a real change. The fixture's destructor
    // resets it.
    Run("App.GUI.level = 3");
    EXPECT_EQ(rebuilds + 1, m_gui.GetRebuildCount());
    EXPECT_EQ(1, BodiesMade()[kCountedOptions]);
    EXPECT_EQ(1, BodiesMade()[kCountedHelp]);
    // The same window objects in the same order: the rebuild replaces their bodies and not the
    // windows.
    EXPECT_EQ((app::WidgetList{options, help}), m_gui.GetWidgets());
    EXPECT_EQ(Vec2(30, 40), options->GetPosition());
    EXPECT_EQ(Vec2(200, 100), help->GetPosition());
    EXPECT_EQ(3, m_gui.GetLevel());
}

// Made before any window exists, as inside the scene's construction; the bar is as large as
// its entries whatever the window, and the rebuild after the window makes a new one.
TEST(AppGUIStartTest, TheApplicationIsMadeWithoutAWindowAndTheRebuildMakesANewBar)
{
    testsupport::LogCapture log;
    // The undo service goes first because it watches a setting of the application. With both
    // released, the GetInstance below makes a new application.
    renderingtest::ForgetService<app::Undoer>();
    renderingtest::ForgetService<app::App>();
    app::App& application = *app::App::GetInstance();
    app::AppGUI& appGUI = application.GetGUI();
    // Kept across the rebuild, both to tell the new bar from the old and to compare their sizes.
    const app::MenuBarPtr bar = appGUI.GetMenuBar();
    ASSERT_TRUE(bar);
    application.SetSize(Vec2(640, 480));
    application.RebuildGUI();
    EXPECT_NE(bar, appGUI.GetMenuBar());
    EXPECT_EQ(bar->GetSize(), appGUI.GetMenuBar()->GetSize());
    EXPECT_EQ(Vec2(0, 0), appGUI.GetMenuBar()->GetPosition());
    // Releases the application made here, again after the undo service, so that a later test gets
    // one of its own.
    renderingtest::ForgetService<app::Undoer>();
    renderingtest::ForgetService<app::App>();
}

} // namespace
