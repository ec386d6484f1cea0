/*
 * Creates windows by ID through a process-wide factory and checks their title bar buttons, their
 * private copy of a group, rebuilding, minimizing, selecting, saving and reading back. Four test
 * IDs have makers that the fixture registers once per process; the makers that build a body count
 * their calls in one shared map. That map is emptied before each test, and the GUI's windows are
 * removed and the camera reset after it, because factory, GUI and camera outlive a test. A change
 * of a group reaches the body only through Update, so the tests change first, update next and look
 * last.
 */
#include "MenuFixture.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/base/FileNames.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/TitleBar.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/Border.h"
#include "gui/components/AbstractButton.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// Test bodies, registered under IDs of their own once per process.
const char* const kPanel = "WidgetTestPanel";
// Gets the same kind of body as kPanel and differs only in the SideTitleBar flag, so a difference
// between the two windows comes from the bar's place.
const char* const kSidePanel = "WidgetTestSidePanel";
// Its maker throws instead of building, so it never appears in Builds().
const char* const kThrowing = "WidgetTestThrowing";
// The one ID whose body writes and reads entries of its own.
const char* const kTalking = "WidgetTestTalking";

// A body of a fixed size that writes "speed" and "label" when it talks, and keeps what it
// is given to read.
class Panel : public gui::Component
{
public:
    // The body has no layout of its own; its size comes from the two calls below.
    explicit Panel(bool talks) : gui::Component(gui::LayoutPtr()), m_talks(talks)
    {
        SetMinSize(Vec2(40, 30));
        SetSize(Vec2(40, 30));
    }
    // A body that doesn't talk leaves the serializer empty, and the window then saves no
    // "contents" entry; the round trip test checks both cases.
    void Serialize(script::ReflectedSerializer& serializer) const override
    {
        if (!m_talks)
            return;
        // One entry goes in as a script object and one as a typed value, so both ways of storing
        // are carried through the round trip.
        serializer.SetObject("speed", script::ToObject(3));
        serializer.Set("label", String("fast"));
    }
    // The call is counted before the keys are looked up, so m_reads also shows a read that found
    // nothing. Values are kept as text, which makes the number 3 compare as "3".
    void Deserialize(const script::ReflectedSerializer& serializer) override
    {
        ++m_reads;
        for (const char* key : {"speed", "label"})
            if (serializer.Has(key))
                m_read[key] = serializer.GetObject(key)->ToString();
    }

    // Fixed by the maker from the ID; true only for kTalking.
    bool m_talks;
    int m_reads = 0;
    std::map<String, String> m_read;
};

// The map belongs to the process because the registered makers outlive a single test. Reading an
// ID that was not built inserts a 0, which the tests use as "no build".
std::map<String, int>& Builds()
{
    static std::map<String, int> builds;
    return builds;
}

// Runs before each test but registers only the first time, as the factory refuses an ID it already
// has with an exception.
void RegisterTestBodies()
{
    app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    // kPanel stands for all four IDs, since they are registered together. A new test ID must be
    // added below this check and not in a second place.
    if (factory.HasMaker(kPanel))
        return;
    // Takes an ID and the talk switch and returns the actual maker. The maker captures both by
    // value, because the parameters are gone when the factory calls it later; the ID itself is a
    // string literal and stays valid.
    const auto panel = [](const char* id, bool talks)
    {
        return [id, talks](const app::GroupPtr&)
        {
            // Counted on each call, so the number tells how often a window asked for a new body.
            ++Builds()[id];
            return gui::ComponentPtr(new Panel(talks));
        };
    };
    factory.RegisterMaker(kPanel, panel(kPanel, false), 0);
    factory.RegisterMaker(kSidePanel, panel(kSidePanel, false), app::Window::SideTitleBar);
    factory.RegisterMaker(kTalking, panel(kTalking, true), 0);
    // The return type is written out because the lambda only throws: without it the type would be
    // deduced as void, which is not the pointer a maker has to return.
    factory.RegisterMaker(
        kThrowing,
        [](const app::GroupPtr&) -> gui::ComponentPtr { throw std::runtime_error("no paint"); }, 0);
}

// A counted object whose method can be bound as a callback; it derives from Pointee so that a
// SharedPtr can hold it.
struct Counter : util::Pointee
{
    int calls = 0;
    void Call() { ++calls; }
};

// Adds the application's GUI, the test bodies and a few shortcuts to the scene fixture.
class WidgetTest : public apptest::SceneTest
{
protected:
    WidgetTest() : m_gui(app::App::GetInstance()->GetGUI())
    {
        RegisterTestBodies();
        // Registration lasts for the process but the counts must start at zero for each test, or
        // builds of an earlier test would be counted too.
        Builds().clear();
    }
    ~WidgetTest() override
    {
        for (const app::WidgetPtr& window : m_gui.GetWidgets())
            m_gui.RemoveWindow(window);
        // ShowGroup moves the camera and changes its zoom, and the next test expects the default
        // view.
        m_scene.GetCamera().Reset();
    }

    // The list belongs to the window's title bar, so the window has to live as long as the
    // returned reference is used.
    static const gui::ComponentList& Buttons(const app::Widget& widget)
    {
        return widget.GetTitleBar()->GetButtons()->GetChildren();
    }
    // The cast is to a reference, so a child that is no button throws std::bad_cast and fails the
    // test instead of giving a null pointer.
    static void Press(const gui::ComponentPtr& button)
    {
        dynamic_cast<gui::AbstractButton&>(*button).Click();
    }
    // A group of boxes in the scene, named.
    app::GroupPtr BoxGroup(const String& name, int boxes)
    {
        // The boxes stand 3 units apart from x = 0, so two of them lie at (0, 0) and (3, 0). The
        // boxes are in the scene, but the group itself is not registered there.
        const app::GroupPtr group(new app::Group(name));
        for (int i = 0; i < boxes; ++i)
            group->Add(AddedBox(Vec2(float(3 * i), 0)));
        return group;
    }
    // Reads the scene's container directly. A group can be alive and still not be registered,
    // which is the state of the copy once its window is gone.
    static bool Registered(const app::Scene& scene, const app::GroupPtr& group)
    {
        return scene.m_groups.find(group) != scene.m_groups.end();
    }

    app::AppGUI& m_gui;
};

// Every ID of the program resolves with its window flags; an ID compared in another case, or
// one the factory does not know, gives no flags and no body, silently.
TEST_F(WidgetTest, TheFactoryKnowsEveryWindowWithItsFlags)
{
    const struct
    {
        // A reference to the program's own ID string, so a row follows the constant if its text
        // changes.
        const String& id;
        // Written as plain numbers on purpose of the comparison: a flag constant that gets another
        // value fails here as well as a window that gets other flags.
        int flags;
    } rows[] = {
        {app::WIDGET_OPTIONS, 0},
        {app::WIDGET_BACKGROUND_OPTIONS, 0},
        {app::WIDGET_ENTITY_OPTIONS, 6},
        {app::WIDGET_SELECTION, 0},
        {app::WIDGET_COLOR_OPTIONS, 0},
        {app::WIDGET_MATERIAL_OPTIONS, 0},
        {app::WIDGET_FINITE_GEOM_ACTIONS, 0},
        {app::WIDGET_FINITE_GEOM_CONTROLLER, 0},
        {app::WIDGET_SCRIPT_MENU, 0},
        {app::WIDGET_CSG_MENU, 0},
        {app::WIDGET_COLLISION_OPTIONS, 0},
        {app::WIDGET_SPRING_OPTIONS, 0},
        {app::WIDGET_HINGE_OPTIONS, 0},
        {app::WIDGET_PEN_OPTIONS, 0},
        {app::WIDGET_LASER_PEN_OPTIONS, 0},
        {app::WIDGET_ENTITY_INFO, 0},
        {app::WIDGET_WATER_MENU, 0},
        {app::WIDGET_TOOLBAR, 7},
        {app::WIDGET_FILE, 0},
        {app::WIDGET_HELP, 0},
        {app::WIDGET_ABOUT, 0},
        {app::WIDGET_SIM_CONTROL, 7},
        {app::WIDGET_SIM_INFO, 0},
        {app::WIDGET_DIRECT_CSG_MENU, 0},
        {app::WIDGET_CSG_TOOL_OPTIONS, 1},
        {app::WIDGET_CSG_BRUSH_TOOL_OPTIONS, 1},
        {app::WIDGET_GEAR_TOOL_OPTIONS, 1},
        {app::WIDGET_CHAIN_TOOL_OPTIONS, 1},
    };
    // Guards the table against a lost row. It can't notice a window that the factory knows and the
    // table does not, so a new ID needs a row and a higher count.
    ASSERT_EQ(28u, sizeof(rows) / sizeof(rows[0]));
    const app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    for (const auto& row : rows)
    {
        EXPECT_TRUE(factory.HasMaker(row.id)) << row.id;
        EXPECT_EQ(row.flags, factory.GetFlags(row.id)) << row.id;
    }

    // Capturing starts after the known IDs were asked, so the check for silence covers only the
    // unknown ones.
    testsupport::LogCapture log;
    for (const char* id : {"Camera", "options", ""})
    {
        EXPECT_FALSE(factory.HasMaker(id)) << id;
        EXPECT_EQ(0, factory.GetFlags(id)) << id;
        // A group with a box is passed, so the missing body is due to the ID and not to a missing
        // group.
        EXPECT_FALSE(factory.MakeBody(id, BoxGroup("cart", 1))) << id;
    }
    // The message is evaluated only when the expectation fails, that is when there is a first text
    // to print.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

// A groupless maker never sees the group: the body is the same kind either way.
TEST_F(WidgetTest, AGrouplessMakerGivesTheSameBodyWithOrWithoutAGroup)
{
    const app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    const app::GroupPtr group = BoxGroup("cart", 2);
    for (const String& id : {app::WIDGET_ENTITY_OPTIONS, app::WIDGET_ABOUT})
    {
        const gui::ComponentPtr without = factory.MakeBody(id, app::GroupPtr());
        const gui::ComponentPtr with = factory.MakeBody(id, group);
        // Both pointers are dereferenced in the next line, so a null body has to end the test
        // here.
        ASSERT_TRUE(without && with) << id;
        // typeid is applied to the objects, which gives their dynamic types; applied to the
        // pointers it would compare equal for any two bodies.
        EXPECT_EQ(typeid(*without), typeid(*with)) << id;
    }
}

// Both refusals arrive as a BadCoderException whose text contains the condition that failed. The
// text is checked so that an exception for some other reason does not pass; renaming the member in
// the condition means changing the text here.
TEST_F(WidgetTest, AnIDIsRegisteredOnceAndThereIsOneFactory)
{
    testsupport::LogCapture log;
    app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    try
    {
        factory.RegisterGrouplessMaker(
            app::WIDGET_OPTIONS, [] { return gui::ComponentPtr(); }, 0);
        // Reached only when the call above did not throw.
        ADD_FAILURE() << "registered twice";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(String::npos, String(e.what()).find("!m_makers.Contains(id)")) << e.what();
    }
    EXPECT_EQ(0, factory.GetFlags(app::WIDGET_OPTIONS));
    try
    {
        // The constructor is expected to throw. The delete matters only if it doesn't: the second
        // factory is then destroyed before the failure is reported.
        delete new app::WidgetFactory;
        ADD_FAILURE() << "a second factory";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(String::npos, String(e.what()).find("!s_instance")) << e.what();
    }
    // The refused second factory must leave the registered one in place. Its destructor does not
    // run, as its constructor never finished.
    EXPECT_EQ(&factory, app::WidgetFactory::GetInstance());
}

// Show group, minimize and close, in that order; no show group without a group.
TEST_F(WidgetTest, TheTitleBarButtonsShowTheGroupMinimizeAndClose)
{
    const app::WidgetPtr free = app::Widget::Create("Free", kPanel, app::GroupPtr());
    // Without a group only minimize and close remain, so the positions used below shift by one in
    // such a window.
    EXPECT_EQ(2u, Buttons(*free).size());

    const app::GroupPtr group = BoxGroup("cart", 2);
    const app::WidgetPtr widget = app::Widget::Create("Cart", kPanel, group);
    ASSERT_EQ(3u, Buttons(*widget).size());
    for (const gui::ComponentPtr& button : Buttons(*widget))
        EXPECT_FALSE(dynamic_cast<gui::AbstractButton&>(*button).GetTooltip());
    Press(Buttons(*widget).at(0));
    // The two boxes of the group are now the selection.
    EXPECT_EQ(2u, m_scene.m_selection->m_entities.size());
    Press(Buttons(*widget).at(1));
    EXPECT_TRUE(widget->IsMinimized());
    // The same button works both ways: the second press restores the window.
    Press(Buttons(*widget).at(1));
    EXPECT_FALSE(widget->IsMinimized());
    // Checked before the last button is pressed, so that the closing seen below comes from that
    // press.
    EXPECT_FALSE(widget->IsClosing());
    Press(Buttons(*widget).at(2));
    EXPECT_TRUE(widget->IsClosing());
}

// The window works on a copy: in the scene's groups but not saved, until the window dies.
TEST_F(WidgetTest, TheWindowsGroupIsAnUnsavedCopyWhileItLives)
{
    const app::GroupPtr group = BoxGroup("cart", 2);
    // Declared outside the block so that the copy survives its window and the scene can still be
    // asked about it.
    app::GroupPtr copy;
    {
        const app::WidgetPtr widget = app::Widget::Create("Cart", kPanel, group);
        copy = widget->GetGroup();
        ASSERT_TRUE(copy);
        EXPECT_NE(group, copy);
        // The copy carries the original's name with an underscore added: "cart" becomes "cart_".
        EXPECT_EQ("cart_", copy->m_name);
        EXPECT_FALSE(copy->m_isUserGroup);
        EXPECT_TRUE(group->m_isUserGroup);
        EXPECT_EQ(2u, copy->m_entities.size());
        EXPECT_TRUE(Registered(m_scene, copy));
        EXPECT_FALSE(Registered(m_scene, group));
        // Making the copy does not count as a change of the group: creation asks for one body, not
        // two.
        EXPECT_EQ(1, Builds()[kPanel]);
        EXPECT_FALSE(widget->IsMinimized());
    }
    // The test still holds the copy here, so it is the end of the window, not of the group, that
    // takes it out of the scene's groups.
    EXPECT_FALSE(Registered(m_scene, copy));
    EXPECT_FALSE(app::Widget::Create("Free", kPanel, app::GroupPtr())->GetGroup());
}

// A maker that throws: the exact error, the window closing without a body. An ID without a
// maker: the title bar alone, nothing logged.
TEST_F(WidgetTest, AFailingMakerIsLoggedAndClosesTheWindow)
{
    const struct
    {
        const char* name;
        app::GroupPtr group;
        // The second text names "cart_", the window's copy, because the maker is given that copy
        // and not the group the test passed in.
        const char* text;
    } rows[] = {
        {"no group", app::GroupPtr(),
         "Error creating widget, id = \"WidgetTestThrowing\", group = \"NULL\"\n - no paint"},
        {"a group", BoxGroup("cart", 1),
         "Error creating widget, id = \"WidgetTestThrowing\", group = \"cart_\"\n - no paint"},
    };
    for (const auto& row : rows)
    {
        testsupport::LogCapture log;
        const app::WidgetPtr widget = app::Widget::Create("Broken", kThrowing, row.group);
        // The whole list of errors is compared, so a second error would fail as well as a
        // different text.
        EXPECT_EQ(util::StringList{row.text}, log.Texts({logging::LOG_ERROR})) << row.name;
        EXPECT_TRUE(widget->IsClosing()) << row.name;
        EXPECT_FALSE(widget->GetBody()) << row.name;
        // With no body to show, the window counts as minimized, though nobody minimized it.
        EXPECT_TRUE(widget->IsMinimized()) << row.name;
    }

    testsupport::LogCapture log;
    const app::WidgetPtr camera = app::Widget::Create("Camera", "Camera", BoxGroup("cart", 1));
    EXPECT_EQ(0, camera->GetFlags());
    EXPECT_FALSE(camera->GetBody());
    // The title bar is the only child; it is wrapped as a component pointer because the list is
    // compared element by element.
    EXPECT_EQ(gui::ComponentList{gui::ComponentPtr(camera->GetTitleBar().Get())},
              camera->GetChildren());
    // Unlike a maker that throws, an ID without a maker leaves the window open.
    EXPECT_FALSE(camera->IsClosing());
    // The title bar's pictures may be missing from the test's data; the window says nothing.
    for (const String& text : log.Texts())
        EXPECT_EQ(0u, text.find("Failed to find image")) << text;
}

// However many changes a frame brings, one new body at the next update; a group without
// entities closes the window instead.
TEST_F(WidgetTest, ChangesOfTheGroupRebuildTheBodyOnceOrCloseTheWindow)
{
    const struct
    {
        const char* name;
        bool water;
        bool minimized;
        // What happens to the window's group before the update.
        void (*change)(app::Scene& scene, app::Group& group);
        // Bodies built after the change. In this table 0 goes together with closing, and the loop
        // uses it to skip the checks that need a new body.
        int builds;
        bool closing;
    } rows[] = {
        {"five changes", false, false,
         [](app::Scene& scene, app::Group& group)
         {
             // Each box is a change of its own; the five together must still give one build at the
             // next update.
             for (int i = 0; i < 5; ++i)
             {
                 const app::EntityPtr box = MakeBox(Vec2(float(i), 5));
                 scene.AddEntity(box);
                 group.Add(box);
             }
         },
         1, false},
        {"the last entity trimmed", false, false,
         [](app::Scene& scene, app::Group& group)
         {
             // The members are copied out first, so the loop below does not walk the group's
             // container while entities are being removed.
             std::vector<app::EntityPtr> members;
             for (const app::EntityPtr& entity : group.m_entities)
                 members.push_back(entity);
             for (const app::EntityPtr& entity : members)
                 scene.RemoveEntity(entity);
             // The scene has already lost the entity, and trimming leaves the group without
             // members. The next update then closes the window instead of building a body for
             // nothing.
             group.Trim();
         },
         0, true},
        {"water only", true, false,
         [](app::Scene&, app::Group& group)
         { group.AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(1, 1), Vec2()))); },
         0, true},
        {"minimized", false, true,
         [](app::Scene& scene, app::Group& group)
         {
             // The group changes while the body is hidden: a new body is built, yet the window
             // stays minimized.
             const app::EntityPtr box = MakeBox(Vec2(0, 9));
             scene.AddEntity(box);
             group.Add(box);
         },
         1, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        app::GroupPtr group(new app::Group("cart"));
        // The water group has no entities from the start, and its window opens normally all the
        // same. Only the update after a change closes it.
        if (row.water)
            group->AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(0, 0), Vec2())));
        else
            group->Add(AddedBox(Vec2(0, 0)));
        const app::WidgetPtr widget = app::Widget::Create("Cart", kPanel, group);
        ASSERT_TRUE(widget->GetBody());
        EXPECT_FALSE(widget->IsClosing());
        if (row.minimized)
            widget->Minimize();
        // Holding the old body keeps its address in use, so the comparison further down can't
        // mistake a new body at the same address for the old one.
        const gui::ComponentPtr before = widget->GetBody();
        // Forgets the build made by Create.
        Builds().clear();
        widget->Update(0);
        EXPECT_EQ(0, Builds()[kPanel]) << "nothing changed yet";
        // The change goes to the window's own copy, which is a different object from the group
        // created above.
        row.change(m_scene, *widget->GetGroup());
        widget->Update(0);
        // The second update must find nothing left to do: one change is answered once.
        widget->Update(0);
        EXPECT_EQ(row.builds, Builds()[kPanel]);
        EXPECT_EQ(row.closing, widget->IsClosing());
        if (row.builds == 0)
            continue;
        EXPECT_NE(before, widget->GetBody());
        EXPECT_EQ(row.minimized, widget->IsMinimized());
        // Restoring has to show the rebuilt body, not the one that was there when the window was
        // minimized.
        widget->Restore();
        EXPECT_FALSE(widget->IsMinimized());
        EXPECT_TRUE(widget->HasChild(widget->GetBody()));
    }
}

// Minimized, the window keeps its title bar's side: a side bar keeps the height, a top bar
// the width. A second Minimize, or Restore on a shown window, changes nothing.
TEST_F(WidgetTest, MinimizingCollapsesTowardsTheTitleBar)
{
    for (const char* id : {kPanel, kSidePanel})
    {
        SCOPED_TRACE(id);
        const app::WidgetPtr widget = app::Widget::Create("Panel", id, app::GroupPtr());
        const gui::ComponentPtr body = widget->GetBody();
        const Vec2 shown = widget->GetSize();
        // The window is shown, so this call must leave size and body as they are.
        widget->Restore();
        EXPECT_EQ(shown, widget->GetSize());
        EXPECT_EQ(body, widget->GetBody());
        widget->Minimize();
        ASSERT_TRUE(widget->IsMinimized());
        const Vec2 minimized = widget->GetSize();
        // The ID is wrapped in a String so that the texts are compared and not two pointers.
        const bool side = id == String(kSidePanel);
        // The side of the bar that is kept: the height for a bar on the left, the width for one on
        // top. The next line asks for the other side to shrink.
        EXPECT_EQ(side ? shown.y : shown.x, side ? minimized.y : minimized.x);
        EXPECT_LT(side ? minimized.x : minimized.y, side ? shown.x : shown.y);
        widget->Minimize();
        EXPECT_EQ(minimized, widget->GetSize());
        // Has the same effect as Restore; the body and the size from before come back, and no new
        // body is made.
        widget->SetMinimized(false);
        EXPECT_FALSE(widget->IsMinimized());
        EXPECT_EQ(body, widget->GetBody());
        EXPECT_EQ(shown, widget->GetSize());
    }
}

// The selection becomes the group, one notification for emptying it, one for the entities,
// one for the water; the camera heads for the group's box.
TEST_F(WidgetTest, ShowGroupSelectsTheGroupAndShowsItsBox)
{
    const app::GroupPtr group = BoxGroup("cart", 2);
    group->AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(20, 4), Vec2())));
    // One entity that is not in the group is selected beforehand, so emptying the selection is a
    // real change and brings its own notification.
    m_scene.m_selection->Add(AddedBox(Vec2(-30, 0)));
    const app::WidgetPtr widget = app::Widget::Create("Cart", kPanel, group);
    const util::SharedPtr<Counter> counter(new Counter);
    // Attached after the selection above was made, so only what ShowGroup causes is counted: 1 for
    // emptying, 1 for the entities and 1 for the water, 3 in all.
    m_scene.m_selection->m_changeCallbacks.Add(util::MakeCallback(&Counter::Call, counter.Get()));
    widget->ShowGroup();
    EXPECT_EQ(3, counter->calls);
    EXPECT_EQ(2u, m_scene.m_selection->m_entities.size());
    // The entities are looked up from the original group: the window's copy refers to the same
    // entities, not to copies of them.
    for (const app::EntityPtr& entity : group->m_entities)
        EXPECT_NE(m_scene.m_selection->m_entities.end(),
                  m_scene.m_selection->m_entities.find(entity));
    EXPECT_EQ(1u, m_scene.m_selection->m_particles.size());

    const math::BoundingBox2 box = group->CalcAABB();
    // The middle between the corners, where the camera should be heading.
    const Vec2 centre = (box.min + box.max) * 0.5f;
    EXPECT_NEAR(centre.x, m_scene.GetCamera().GetPan().x, 1e-3) << "heads for the box";
    EXPECT_NEAR(centre.y, m_scene.GetCamera().GetPan().y, 1e-3);
    // A changed zoom shows that the camera was fitted to the box and not just moved.
    EXPECT_NE(app::Camera::GetDefaultZoom(), m_scene.GetCamera().GetZoom());

    // Without a group there is nothing to show.
    counter->calls = 0;
    app::Widget::Create("Free", kPanel, app::GroupPtr())->ShowGroup();
    EXPECT_EQ(0, counter->calls);
}

// The saved entries, read back as the scene reader hands them over: place, size, minimized
// state and what the body wrote.
TEST_F(WidgetTest, TheSavedEntriesReadBackIntoANewWindow)
{
    // Four of the eight combinations, chosen so that any two of the three switches still meet in
    // all four ways.
    const struct
    {
        bool grouped;
        bool minimized;
        bool talks;
    } rows[] = {
        {false, false, false},
        {false, true, true},
        {true, false, true},
        {true, true, false},
    };
    for (const auto& row : rows)
    {
        const String name = String(row.grouped ? "group" : "none") +
                            (row.minimized ? ", minimized" : "") + (row.talks ? ", talks" : "");
        SCOPED_TRACE(name);
        const char* id = row.talks ? kTalking : kPanel;
        const app::GroupPtr group = row.grouped ? BoxGroup("cart", 2) : app::GroupPtr();
        const app::WidgetPtr widget = app::Widget::Create("Saved", id, group);
        widget->SetPosition(Vec2(30, 40));
        if (row.minimized)
            widget->Minimize();
        script::ReflectedSerializer saved;
        widget->Serialize(saved);
        std::vector<String> keys;
        // The entries lie in two containers, typed values and expressions, and the keys of both
        // are gathered.
        for (const auto& entry : saved.GetValues())
            keys.push_back(entry.first);
        for (const auto& entry : saved.GetExpressions())
            keys.push_back(entry.first);
        // Sorted because the order of the entries is not part of what is checked; the expected
        // keys are sorted the same way.
        std::sort(keys.begin(), keys.end());
        std::vector<String> expected = {"minimized", "pos", "size", "title", "widgetID"};
        if (row.grouped)
            expected.push_back("entityIDs");
        if (row.talks)
            expected.push_back("contents");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, keys);
        // "contents" has to be an expression, as it is written as a function and not as a plain
        // value.
        EXPECT_EQ(row.talks,
                  saved.GetExpressions().find("contents") != saved.GetExpressions().end());
        EXPECT_EQ(id, saved.Get<String>("widgetID"));
        EXPECT_EQ("Saved", saved.Get<String>("title"));
        EXPECT_EQ(row.minimized, saved.Get<bool>("minimized"));

        // The text of the entries, run as the creator's argument.
        const script::ObjectPtr argument =
            script::Parser::GetInstance()->ExecuteCode(saved.ToCodeBlock()->ToCode());
        // Filled from the parsed text and not from the serializer that was saved, so an entry that
        // is written in a form the parser can't read fails the test too.
        script::ReflectedSerializer record;
        app::ReadRecord(argument, script::Settings(), record);
        // A fresh window that was never moved or minimized, so what matches below was set by the
        // reading.
        const app::WidgetPtr back = app::Widget::Create("Saved", id, group);
        back->Deserialize(record);
        EXPECT_EQ(Vec2(30, 40), back->GetPosition());
        EXPECT_EQ(widget->GetSize(), back->GetSize());
        EXPECT_EQ(row.minimized, back->IsMinimized());
        // The body can be reached while the window is minimized, which the second and fourth rows
        // need.
        const Panel& body = dynamic_cast<const Panel&>(*back->GetBody());
        // The body is asked once when it had written something and not at all otherwise.
        EXPECT_EQ(row.talks ? 1 : 0, body.m_reads);
        const std::map<String, String> written = {{"label", "fast"}, {"speed", "3"}};
        // The extra parentheses keep the comma of the map's type from splitting the macro's
        // arguments.
        EXPECT_EQ(row.talks ? written : (std::map<String, String>()), body.m_read);
        back->Restore();
        EXPECT_FALSE(back->IsMinimized());
    }
}

// Damaged entries: "contents" that is no function without parameters warns and the rest is
// read; a "pos" or "size" off the number line is skipped, as the window could never come
// back from it; a "size" that is no pair fails as the typed read does.
TEST_F(WidgetTest, DamagedEntriesAreSkippedOrRefused)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const struct
    {
        const char* name;
        script::ObjectPtr contents;
        Vec2 pos;
        Vec2 size;
        bool warns;
        // (7, 8) is the place set before reading, so a row that expects it says that "pos" was
        // skipped.
        Vec2 expectedPos;
    } rows[] = {
        {"a number", script::ToObject(5), Vec2(30, 40), Vec2(300, 120), true, Vec2(30, 40)},
        {"a parameter", parser.ExecuteCode("(a)=>{a}"), Vec2(30, 40), Vec2(300, 120), true,
         Vec2(30, 40)},
        {"NaN place", script::ObjectPtr(), Vec2(NAN, 40), Vec2(300, NAN), false, Vec2(7, 8)},
        {"infinite place", script::ObjectPtr(), Vec2(INFINITY, 0), Vec2(300, 120), false,
         Vec2(7, 8)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A talking body is used so that contents wrongly accepted would show up as a read.
        const app::WidgetPtr widget = app::Widget::Create("Damaged", kTalking, app::GroupPtr());
        widget->SetPosition(Vec2(7, 8));
        script::ReflectedSerializer record;
        record.Set("pos", row.pos);
        record.Set("size", row.size);
        // A good entry in each row: the window must end up minimized although another entry was
        // damaged.
        record.SetObject("minimized", script::ToObject(true));
        if (row.contents)
            record.SetObject("contents", row.contents);
        testsupport::LogCapture log;
        widget->Deserialize(record);
        // Only unusable contents give a warning; the rows with a bad place or size expect an empty
        // list.
        EXPECT_EQ(row.warns ? util::StringList{"Bad widget contents"} : util::StringList(),
                  log.Texts({logging::LOG_WARNING}));
        EXPECT_EQ(row.expectedPos, widget->GetPosition());
        // One row brings a NaN height. The exact size is left open; it only has to be finite.
        EXPECT_TRUE(math::IsFinite(widget->GetSize()));
        EXPECT_TRUE(widget->IsMinimized());
        EXPECT_TRUE(widget->IsWobbleOn());
        // None of these rows may reach the body, neither the bad contents nor the missing ones.
        EXPECT_EQ(0, dynamic_cast<const Panel&>(*widget->GetBody()).m_reads);
    }

    const app::WidgetPtr widget = app::Widget::Create("Damaged", kPanel, app::GroupPtr());
    script::ReflectedSerializer record;
    record.Set("size", String("large"));
    // Any standard exception will do, since the type is a matter of the typed read and not of the
    // window.
    EXPECT_THROW(widget->Deserialize(record), std::exception);
}

} // namespace
