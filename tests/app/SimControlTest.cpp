/*
 * Builds the control row, the toolbar, the help and the information bodies and drives them with
 * hand-made input events, script code and direct calls, then checks the camera, the simulation's
 * switches, the selected tool and the drawn pixels. A body goes into the test's panel through Add,
 * which lays it out at once, and Frame plays an update for what a widget takes over only then. The
 * camera, the switches and the tools are shared by the whole process, so the fixture resets the
 * camera and gives the switches back, while tests that depend on the selected tool bring it about
 * themselves. Children are fetched by their index, so the tests that pin the order of the row and
 * of the toolbar also carry the others.
 */
#include "IconControlsFixture.h"

#include "app/scene/Camera.h"
#include "app/tools/BoxTool.h"
#include "app/tools/CircleTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/HingeTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/IconAttribToggleButton.h"
#include "app/widgets/InfoLabel.h"
#include "app/widgets/Navigator.h"
#include "app/widgets/SeparatorLines.h"
#include "app/widgets/SimControl.h"
#include "app/widgets/SimPlayPauseButton.h"
#include "app/widgets/ToolIcon.h"
#include "app/widgets/UndoRedoButtons.h"
#include "app/widgets/UndoRedoListButtons.h"
#include "app/widgets/Widget.h"
#include "app/widgets/ZoomSlider.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/RadioGroup.h"
#include "script/Parser.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace simcontroltest
{

using math::Vec2;
using util::String;

// Every label text under the component, depth first.
void CollectLabels(const gui::Component& component, std::vector<String>& texts)
{
    // A component's own text goes in before those of its children, so a caller may rely on the
    // order; the zoom slider's test takes entry 0 as the caption.
    if (const auto* label = dynamic_cast<const gui::Label*>(&component))
        texts.push_back(label->GetText());
    for (const gui::ComponentPtr& child : component.GetChildren())
        CollectLabels(*child, texts);
}

// The program's English texts and pictures; the gravity and air switches and the camera given
// back.
class SimControlTest : public apptest::IconControlsTest
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so that the work of this class lies
        // inside the base's set-up. The switches are read before a test can change them, and the
        // reset gives the default zoom of 150 on which the zoom tests count.
        IconControlsTest::SetUp();
        CopyTextures({"navigator", "zoom", "gravity", "air"});
        m_gravity = Sim().m_gravitySwitch.Get();
        m_air = Sim().m_airSwitch.Get();
        Camera().Reset();
    }
    void TearDown() override
    {
        // The control row's test switches gravity and air itself; without this a later test in the
        // same process would start with them changed.
        Sim().m_gravitySwitch->Set(m_gravity);
        Sim().m_airSwitch->Set(m_air);
        IconControlsTest::TearDown();
    }

    static app::Tools& Tools() { return *app::Tools::GetInstance(); }
    static app::Camera& Camera() { return app::Scene::GetInstance()->GetCamera(); }
    // The body in the test's panel, laid out.
    gui::ComponentPtr Add(const gui::ComponentPtr& body)
    {
        // Position and layout are settled before the body is returned, so a test can read sizes
        // and aim at points without playing a frame first.
        m_panel->AddChild(body);
        body->SetPosition(Vec2(100, 100));
        body->ValidateLayout();
        return body;
    }
    // One update of the panel and what hangs in it, with a step of 0.02; the GUI as a whole is not
    // updated.
    void Frame() { m_panel->Update(0.02f); }

    // The two switches as SetUp found them, kept for TearDown.
    bool m_gravity = true;
    bool m_air = true;
};

// A drag on a handle: where it starts, with which button, the steps it moves by and the button
// that ends it.
struct DragRow
{
    const char* name;
    // True makes the row build an app::Zoomer, false an app::Panner.
    bool zoomer;
    int key;
    Vec2 start;
    std::vector<Vec2> moves;
    bool taken;
    // The pointer's movement the pan follows, in GUI units, or the zoom's factor.
    Vec2 panned;
    // What the zoom after the reset is multiplied by; 1 where the drag must not zoom.
    double zoomFactor;
};

// A handle at (100, 100) in the button border, whatever its width: a start on its first
// column is on the border.
TEST_F(SimControlTest, TheHandlesPanAndZoomByTheDragsMovement)
{
    const int left = input::Key::MOUSE_LEFT;
    const int right = input::Key::MOUSE_RIGHT;
    const gui::BorderPtr border = gui::LookAndFeel::GetInstance()->GetButtonBorder();
    // The row "on the border" starts at x = 101, one unit in from the handle's edge at 100. That
    // is still border only if the border is at least 2 wide, so a thinner one stops the test here.
    ASSERT_GE(border->GetLeft(), 2);
    // The middle of the 32 x 32 icon: the handle's corner, plus the border, plus half the icon.
    const Vec2 inside(100 + border->GetLeft() + 16, 100 + border->GetTop() + 16);
    // Two to the power 0.1, about 1.072: the zoom for a drag of 10 units. The 0.2 is the GUI's
    // zoom factor, which the assertion after the table pins down.
    const double up10 = std::pow(2.0, 0.5 * 0.2);
    // The pan is twice the pointer's movement, summed over the steps: (300, 0), (0, 40) and (-5,
    // -3) make (295, 37), so (590, 74) is expected, although the pointer leaves the handle on the
    // way. For the zoomer, right and up both enlarge: 10 down in steps of 4 and 6 gives the
    // inverse of 10 up, and one right with one down cancel out.
    const DragRow rows[] = {
        {"panner, 10 right", false, left, inside, {Vec2(10, 0)}, true, Vec2(20, 0), 1},
        {"panner, right button", false, right, inside, {Vec2(10, 0)}, false, Vec2(), 1},
        {"panner, on the border",
         false,
         left,
         Vec2(101, inside.y),
         {Vec2(10, 0)},
         false,
         Vec2(),
         1},
        {"panner, outside", false, left, Vec2(99, inside.y), {Vec2(10, 0)}, false, Vec2(), 1},
        {"panner, out of the handle and back",
         false,
         left,
         inside,
         {Vec2(300, 0), Vec2(0, 40), Vec2(-5, -3)},
         true,
         Vec2(590, 74),
         1},
        {"zoomer, 10 up", true, left, inside, {Vec2(0, -10)}, true, Vec2(), up10},
        {"zoomer, 10 right", true, left, inside, {Vec2(10, 0)}, true, Vec2(), up10},
        {"zoomer, 10 down in two steps",
         true,
         left,
         inside,
         {Vec2(0, 4), Vec2(0, 6)},
         true,
         Vec2(),
         1 / up10},
        {"zoomer, diagonal", true, left, inside, {Vec2(1, 1)}, true, Vec2(), 1},
        {"zoomer, right button", true, right, inside, {Vec2(0, -10)}, false, Vec2(), 1},
    };
    ASSERT_FLOAT_EQ(0.2f, GUI().GetZoomFactor());
    for (const DragRow& row : rows)
    {
        // A fresh camera and a fresh handle for each row, so neither a pan nor a drag still under
        // way is carried into the next one.
        Camera().Reset();
        m_panel->RemoveAllChildren();
        const gui::ComponentPtr handle = Add(row.zoomer ? gui::ComponentPtr(new app::Zoomer)
                                                        : gui::ComponentPtr(new app::Panner));
        ASSERT_EQ(Vec2(32, 32), handle->GetSize()) << "a 32 x 32 icon";
        ASSERT_EQ(border, handle->GetBorder());
        const Vec2 pan = Camera().GetPan();
        // The camera converts the expected movement into world units itself, so the table can stay
        // in GUI units.
        const Vec2 expectedPan = pan + Camera().GUIToWorldDir(row.panned);
        const double zoom = Camera().GetZoom();

        const input::DragEvent start(row.start, Vec2(), row.start, row.key);
        // A handle that takes the drag marks the event as handled; a refused start must leave the
        // mark off, and the same holds for the steps that follow.
        handle->OnDragStart(start);
        EXPECT_EQ(row.taken, start.handled) << row.name;
        Vec2 at = row.start;
        for (const Vec2& move : row.moves)
        {
            // The event carries both the single step and the pointer's position after it, so the
            // position is added up before the event is made.
            at += move;
            const input::DragEvent drag(row.start, move, at, row.key);
            handle->OnDrag(drag);
            EXPECT_EQ(row.taken, drag.handled) << row.name;
        }
        // Any button ends it; later steps change nothing.
        const input::DragEvent end(row.start, Vec2(), at, right);
        // The right button ends the drag here, though the rows that are taken start with the left
        // one. The end itself stays unhandled, also for a handle that took the drag.
        handle->OnDragEnd(end);
        EXPECT_FALSE(end.handled) << row.name;
        // A further step of (7, -9) after the end; it is left out of the expected pan and zoom, so
        // a handle still dragging would fail the checks below.
        handle->OnDrag(input::DragEvent(row.start, Vec2(7, -9), at + Vec2(7, -9), row.key));

        EXPECT_NEAR(expectedPan.x, Camera().GetPan().x, 1e-4) << row.name;
        EXPECT_NEAR(expectedPan.y, Camera().GetPan().y, 1e-4) << row.name;
        EXPECT_NEAR(zoom * row.zoomFactor, Camera().GetZoom(), 1e-3) << row.name;
        EXPECT_EQ(Vec2(100, 100), handle->GetPosition()) << row.name << ": the handle stays";
    }
    // The world follows the pointer: a movement to the right is a pan to the right.
    Camera().Reset();
    EXPECT_GT(Camera().GUIToWorldDir(Vec2(20, 0)).x, 0);
    EXPECT_FLOAT_EQ(0, Camera().GUIToWorldDir(Vec2(20, 0)).y);
}

// Undo list, undo, redo, redo list, play/pause, the labelled zoom slider, the zoom and pan
// handles, the gravity and air switches, in this order.
TEST_F(SimControlTest, TheControlRowHoldsItsTenControlsInOrder)
{
    const gui::ComponentPtr row = Add(app::MakeSimControl(app::GroupPtr()));
    using Test = std::function<bool(const gui::Component&)>;
    // Makes a test for a switch with the given picture. Textures are compared by address, which
    // relies on gui::LoadIconTexture giving the same object for the same name.
    const auto gives = [](const char* icon)
    {
        return [icon](const gui::Component& c)
        {
            const auto* toggle = dynamic_cast<const app::IconAttribToggleButton*>(&c);
            return toggle && toggle->GetTexture().Get() == gui::LoadIconTexture(icon).Get();
        };
    };
    const struct
    {
        const char* name;
        Test is;
    } expected[] = {
        {"undo list", [](auto& c) { return dynamic_cast<const app::UndoListButton*>(&c); }},
        {"undo", [](auto& c) { return dynamic_cast<const app::UndoButton*>(&c); }},
        {"redo", [](auto& c) { return dynamic_cast<const app::RedoButton*>(&c); }},
        {"redo list", [](auto& c) { return dynamic_cast<const app::RedoListButton*>(&c); }},
        {"play/pause", [](auto& c) { return dynamic_cast<const app::SimPlayPauseButton*>(&c); }},
        {"zoom slider",
         [](auto& c)
         {
             // The slider sits inside a labelled one, so the outer type alone would not tell it
             // from another labelled slider; the inner slider's type decides.
             const auto* labelled = dynamic_cast<const gui::LabeledSlider*>(&c);
             return labelled && dynamic_cast<const app::ZoomSlider*>(labelled->GetSlider().Get());
         }},
        {"zoomer", [](auto& c) { return dynamic_cast<const app::Zoomer*>(&c); }},
        {"panner", [](auto& c) { return dynamic_cast<const app::Panner*>(&c); }},
        {"gravity", gives("gravity")},
        {"air", gives("air")},
    };
    const gui::ComponentList& children = row->GetChildren();
    // An assertion, not an expectation: the loop and the fixed indices below would otherwise run
    // past the shorter of the two lists.
    ASSERT_EQ(std::size(expected), children.size());
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_TRUE(expected[i].is(*children[i])) << i << ": " << expected[i].name;

    // The switches are the simulation's.
    const auto& gravity = dynamic_cast<app::IconAttribToggleButton&>(*children[8]);
    // Both ways of setting the switch, the attribute and a script, must show in the button's state
    // without a frame in between. Switched off, the button's icon has the grayed texture.
    Sim().m_gravitySwitch->Set(true);
    EXPECT_EQ(1, gravity.GetState());
    script::Parser::GetInstance()->ExecuteCode("Sim.gravitySwitch = false");
    EXPECT_FALSE(Sim().m_gravitySwitch.Get());
    EXPECT_EQ(0, gravity.GetState());
    EXPECT_EQ(gravity.GetGrayedTexture().Get(), gravity.GetIcon()->GetTexture().Get());
    const auto& air = dynamic_cast<app::IconAttribToggleButton&>(*children[9]);
    Sim().m_airSwitch->Set(false);
    EXPECT_EQ(0, air.GetState());

    // Centred across the row's height.
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_FLOAT_EQ(row->GetSize().y / 2,
                        children[i]->GetPosition().y + children[i]->GetOuterSize().y / 2)
            << expected[i].name;
}

// 1 at the default zoom, its ends in single precision; the camera moves it whoever zooms.
TEST_F(SimControlTest, TheZoomSliderShowsTheZoomAgainstTheDefault)
{
    // Child 5 of the row is the labelled zoom slider and child 6, used further down, the zoomer.
    const gui::ComponentPtr row = Add(app::MakeSimControl(app::GroupPtr()));
    const auto& labelled = dynamic_cast<gui::LabeledSlider&>(*row->GetChildren().at(5));
    const gui::Slider& slider = *labelled.GetSlider();
    std::vector<String> labels;
    CollectLabels(labelled, labels);
    EXPECT_EQ("Zoom: ", labels.at(0));
    EXPECT_EQ("x", labelled.GetUnit());
    // The range is the camera's zoom range over the default: 1.5 / 150 and 3000 / 150 = 20. The
    // lower end is divided in single precision and then widened, so it is 0.00999999977 and not
    // 0.01; an exact comparison with 0.01 would fail.
    EXPECT_EQ(std::make_pair(double(1.5f / 150.0f), 20.0), labelled.GetRange());

    const struct
    {
        float zoom;
        double value;
    } zooms[] = {{150, 1}, {1.5f, 0.0099999997764825821}, {3000, 20}, {300, 2}};
    // The value is the zoom divided by 150, so a zoom of 300 shows as 2; the two ends of the range
    // are among the rows.
    for (const auto& z : zooms)
    {
        Camera().SetZoom(z.zoom);
        Frame();
        EXPECT_DOUBLE_EQ(z.value, slider.GetValue()) << z.zoom;
    }

    // Without a frame in between: a script's "zoom" reaches it through the attribute.
    Camera().Reset();
    Frame();
    // 600 / 150 = 4.
    script::Parser::GetInstance()->ExecuteCode("Scene.Camera.zoom = 600");
    EXPECT_DOUBLE_EQ(4, slider.GetValue());

    // The wheel comes as a key press through the whole GUI, whereas the zoomer below gets its drag
    // events directly.
    const auto wheeled = [&]
    { GUI().OnKey(input::KeyEvent(input::Key::MOUSE_BUTTON_BASE + 4, 0, true, Vec2(700, 500))); };
    const auto zoomed = [&]
    {
        gui::Component& handle = *row->GetChildren().at(6);
        const Vec2 at = MiddleOf(handle);
        handle.OnDragStart(input::DragEvent(at, Vec2(), at, input::Key::MOUSE_LEFT));
        handle.OnDrag(input::DragEvent(at, Vec2(20, 0), at + Vec2(20, 0), input::Key::MOUSE_LEFT));
        handle.OnDragEnd(input::DragEvent(at, Vec2(), at + Vec2(20, 0), input::Key::MOUSE_LEFT));
    };
    for (const auto& [name, zoom] :
         {std::pair<const char*, std::function<void()>>{"the wheel", wheeled},
          {"the zoomer", zoomed}})
    {
        Camera().Reset();
        Frame();
        zoom();
        Frame();
        // Makes sure the step did zoom in; with the zoom still at 150 the next check would hold at
        // 1 without showing anything.
        EXPECT_GT(Camera().GetZoom(), 150) << name;
        EXPECT_DOUBLE_EQ(Camera().GetZoom() / 150, slider.GetValue()) << name;
    }
}

// The history buttons keep the control's own tooltips until the history changes.
TEST_F(SimControlTest, TheHistoryButtonsTooltipsGiveWayToTheSteps)
{
    // Children 1 and 2 are undo and redo; the two list buttons stand at 0 and 3.
    const gui::ComponentPtr row = Add(app::MakeSimControl(app::GroupPtr()));
    const gui::Component& undo = *row->GetChildren().at(1);
    const gui::Component& redo = *row->GetChildren().at(2);
    EXPECT_EQ(T("Undo_Tooltip"), TooltipOf(undo));
    EXPECT_EQ(T("Redo_Tooltip"), TooltipOf(redo));
    Done("UndoBox");
    EXPECT_EQ(T("Undo") + "\n" + T("UndoBox"), TooltipOf(undo));
}

// Sixteen tool icons of the tools in their order, separators after the fifth and the twelfth.
TEST_F(SimControlTest, TheToolbarHoldsTheSixteenToolsInThreeGroups)
{
    // Another tool than the move tool is selected first, so that finding the move tool selected at
    // the end shows that MakeToolbar selected it.
    Tools().SelectTool(Tools().GetBoxTool());
    const gui::ComponentPtr bar = Add(app::MakeToolbar());
    const struct
    {
        const char* name;
        const char* tooltip;
    } icons[] = {
        {"move", "Move (m)"},       {"drag", "Drag (d)"},
        {"rotate", "Rotate"},       {"scale", "Scale (r)"},
        {"cut", "Cut (t)"},         {"", ""},
        {"polygon", "Polygon (p)"}, {"brush", "Brush (b)"},
        {"box", "Box (x)"},         {"circle", "Circle (c)"},
        {"gears", "Gear (g)"},      {"plane", "Plane (a)"},
        {"chain", "Chain (n)"},     {"", ""},
        {"spring", "Spring (s)"},   {"tool_fixjoint", "Fixed joint (f)"},
        {"hinge", "Hinge (h)"},     {"tool_tracer", "Tracer (e)"},
    };
    const gui::ComponentList& children = bar->GetChildren();
    ASSERT_EQ(std::size(icons), children.size());
    gui::RadioGroup* group = nullptr;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto* icon = dynamic_cast<const app::ToolIcon*>(children[i].Get());
        // An empty name in the table stands for a separator. It counts as a child, so icons after
        // the fifth have an index one higher than their number among the tools, and those after
        // the twelfth two higher.
        if (!*icons[i].name)
        {
            EXPECT_TRUE(dynamic_cast<const app::VerticalLine*>(children[i].Get())) << i;
            EXPECT_EQ(Vec2(8, 32), children[i]->GetSize()) << i << ": stretched across the row";
            continue;
        }
        ASSERT_TRUE(icon) << i;
        EXPECT_EQ(gui::LoadIconTexture(icons[i].name).Get(), icon->GetTexture().Get()) << i;
        EXPECT_EQ(icons[i].tooltip, TooltipOf(*icon)) << i;
        EXPECT_EQ(i == 0, icon->IsSelected()) << i << ": only the move tool's";
        // The first icon's group is the yardstick for the rest. Sharing one group is what lets the
        // selection of one icon take it from another.
        if (!group)
            group = icon->GetGroup().Get();
        EXPECT_EQ(group, icon->GetGroup().Get()) << i << ": one radio group";
    }
    EXPECT_EQ(Tools().GetMoveTool(), Tools().GetSelectedTool());
    // 16 icons of 32 and 2 separators of 8 make 528 across; the outer size being just that leaves
    // nothing for a border.
    EXPECT_EQ(Vec2(16 * 32 + 2 * 8, 32), bar->GetOuterSize()) << "no border room";
}

// A tapped hot key selects its icon at the next frame; a held one lends its tool and marks its
// icon, the selected tool staying.
TEST_F(SimControlTest, TheToolbarFollowsTheHotKeys)
{
    // The time between press and release tells a tap from a held key, so the test sets the clock
    // by hand; 50 ms counts as a tap.
    testsupport::FakeClock clock(5000);
    const gui::ComponentPtr bar = Add(app::MakeToolbar());
    // Asks the radio group, reached through the first icon, so it finds the marked icon wherever
    // it stands in the bar.
    const auto selectedIcon = [&]
    {
        return dynamic_cast<app::ToolIcon*>(
            dynamic_cast<app::ToolIcon&>(*bar->GetChildren()[0]).GetGroup()->GetSelected());
    };
    const auto key = [](int k, bool pressed)
    {
        input::KeyEvent event;
        event.key = k;
        event.pressed = pressed;
        Tools().OnKey(event);
    };
    // The rows build on each other: the held "c" marks the circle icon, while the hinge tool from
    // the row before stays the selected one. The icon indices count the separators.
    const struct
    {
        const char* step;
        int key;
        uint32_t releaseAfter; // ms; 0 keeps it held
        size_t icon;
        app::ToolPtr selected;
    } steps[] = {
        {"x tapped", 'x', 50, 8, Tools().GetBoxTool()},
        {"h tapped", 'h', 50, 16, Tools().GetHingeTool()},
        {"c held", 'c', 0, 9, Tools().GetHingeTool()},
    };
    uint32_t now = 5000;
    for (const auto& step : steps)
    {
        // The times run 6000 and 6050 for "x", 7050 and 7100 for "h", and 8100 for "c", which is
        // not released inside the loop.
        clock.Set(now += 1000);
        key(step.key, true);
        if (step.releaseAfter)
        {
            clock.Set(now += step.releaseAfter);
            key(step.key, false);
        }
        // The icons take over the tool in their update, so checking straight after the key would
        // see the old selection.
        Frame();
        EXPECT_EQ(bar->GetChildren()[step.icon].Get(), selectedIcon()) << step.step;
        EXPECT_EQ(step.selected, Tools().GetSelectedTool()) << step.step;
    }
    // Lets go of the key, so the shared tools are not left with "c" held for the next test.
    clock.Set(now += 1000);
    key('c', false);
}

// The gear tool's icon puts the gear options into the open context menu; a new toolbar body
// goes back to the move tool.
TEST_F(SimControlTest, TheGearIconShowsItsOptionsAndARebuildResetsTheTool)
{
    const gui::ComponentPtr bar = Add(app::MakeToolbar());
    // The menu must be open before the click, as the icon puts its options into the current one.
    OpenEntityOptions();
    auto& gears = dynamic_cast<app::ToolIcon&>(*bar->GetChildren().at(10));
    gears.Click();
    const app::ContextMenu* menu = app::ContextMenu::s_current.Get();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(gears.GetOptions());
    // The options take the place of what the menu held; they are its only child now.
    EXPECT_EQ(gui::ComponentList{gears.GetOptions()}, menu->GetChildren());
    std::vector<String> labels;
    CollectLabels(*gears.GetOptions(), labels);
    EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), T("GearSize") + ": "));
    EXPECT_EQ(Tools().GetGearTool(), Tools().GetSelectedTool());

    // Creating the toolbar widget builds a new body. The gear tool was selected just before, so
    // the move tool can only come from that.
    GUI().AddWindow(app::Widget::Create("Toolbar", "Toolbar", app::GroupPtr()));
    EXPECT_EQ(Tools().GetMoveTool(), Tools().GetSelectedTool());
}

// Neither a click nor a drag in the help or the information places a cursor or selects.
TEST_F(SimControlTest, HelpAndInformationAreReadOnly)
{
    // The file must be there before the table is filled, because MakeHelp is called in the table
    // and its text is checked right after.
    Files()->WriteTextFile(Files()->GetLanguageDir() + "English_help.txt", "Press F1.\nDrag.");
    const struct
    {
        const char* name;
        gui::ComponentPtr body;
    } rows[] = {
        {"help", app::MakeHelp(app::GroupPtr())},
        {"information", app::MakeSimInfo(app::GroupPtr())},
    };
    EXPECT_EQ("Press F1.\nDrag.", dynamic_cast<gui::TextBox&>(*rows[0].body).GetText());
    EXPECT_TRUE(dynamic_cast<app::InfoLabel*>(rows[1].body.Get()));
    for (const auto& row : rows)
    {
        auto& box = dynamic_cast<gui::TextBox&>(*Add(row.body));
        // Both bodies get the same two lines, so that the drag of (30, 12) passes over text that
        // an editable box could select.
        box.SetText("Some words\nand more words");
        // A copy taken before the clicks, to compare with the cursor after the drag.
        const gui::Text::Position cursor = box.m_text->m_cursor;
        const Vec2 a = CornerOf(box) + Vec2(3, 3), b = a + Vec2(30, 12);
        PointAt(a);
        box.OnClick(input::ClickEvent(a, input::Key::MOUSE_LEFT, 1));
        box.OnClick(input::ClickEvent(a, input::Key::MOUSE_LEFT, 2));
        box.OnDragStart(input::DragEvent(a, Vec2(), a, input::Key::MOUSE_LEFT));
        box.OnDrag(input::DragEvent(a, b - a, b, input::Key::MOUSE_LEFT));
        box.OnDragEnd(input::DragEvent(a, Vec2(), b, input::Key::MOUSE_LEFT));
        EXPECT_FALSE(box.IsEditing()) << row.name;
        EXPECT_EQ("", box.m_text->GetSelectedText()) << row.name;
        EXPECT_TRUE(cursor.line == box.m_text->m_cursor.line &&
                    cursor.column == box.m_text->m_cursor.column)
            << row.name;
        // Takes the body out of the panel before the next one goes in at the same place. The table
        // still holds it, so the font of the information can be checked after the loop.
        m_panel->RemoveAllChildren();
    }
    // The information in the fixed font.
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetFixedTextStyle().font.Get(),
              dynamic_cast<gui::TextBox&>(*rows[1].body).m_text->m_font.Get());
}

// With the help file gone, the box must show what the language object gives. That text is first
// checked not to be empty, as two empty texts would be equal as well.
TEST_F(SimControlTest, AMissingHelpFileShowsTheLanguagesFallback)
{
    Files()->Remove(Files()->GetLanguageDir() + "English_help.txt");
    const String expected = app::Language::GetInstance()->GetHelpText();
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(expected, dynamic_cast<gui::TextBox&>(*app::MakeHelp(app::GroupPtr())).GetText());
}

// A picture grey in its middle and clear at its edges, so that the toolbar's fill shows round
// each icon.
void WriteFramedPicture(const String& path)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(32, 32));
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
        {
            // A middle of 12 x 12 opaque pixels, columns and rows 10 to 21; the rest is fully
            // transparent. The samples at an icon's edges therefore hit the fill and those at its
            // centre the picture.
            const bool middle = x >= 10 && x < 22 && y >= 10 && y < 22;
            image->GetPixels()(x, y) = middle ? rendering::ImageRGBA32::Pixel(200, 200, 200, 255)
                                              : rendering::ImageRGBA32::Pixel(0, 0, 0, 0);
        }
    rendering::PNGManager::GetInstance()->SaveImage(image, true, path);
}

// No outline: the fill of "bgColor" from edge to edge; the selected icon at full brightness,
// the others dimmed to 0.6.
TEST_F(SimControlTest, TheToolbarIsOneFlatFillWithTheSelectedIconBright)
{
    // The pictures must be on disk before MakeToolbar builds the icons that show them.
    for (const char* name :
         {"move", "drag", "rotate", "scale", "cut", "polygon", "brush", "box", "circle", "gears",
          "plane", "chain", "spring", "tool_fixjoint", "hinge", "tool_tracer"})
        WriteFramedPicture(WorkDir() + "data/textures/" + name + ".png");
    const gui::ComponentPtr bar = Add(app::MakeToolbar());
    const math::Vec4 bg = gui::LookAndFeel::GetInstance()->GetBackgroundColor();
    // The fill is blended over black, so a channel comes out as 255 times the colour times its
    // alpha; the sample below the bar expects that black.
    const double r = 255 * bg.x * bg.w, g = 255 * bg.y * bg.w, b = 255 * bg.z * bg.w;
    // The bar from x0 on, drawn at the frame's corner.
    const gui::ComponentPtr holder(new gui::Component(gui::LayoutPtr()));
    holder->AddChild(bar);
    const auto drawFrom = [&](float x0)
    {
        // A shift to the left by x0 brings the bar's column x0 to the frame's first column, so a
        // bar wider than the frame can be looked at piece by piece.
        bar->SetPosition(Vec2(-x0, 0));
        return DrawOuter(*holder, math::Vec4(1, 1, 1, 1));
    };
    const apptest::Frame start = drawFrom(0);
    // The first separator begins at 5 * 32 = 160; starting 16 before it puts it at column 16 of
    // the frame, and the sample at 17 falls inside it, beside the rule.
    const apptest::Frame middle = drawFrom(32 * 5 - 16);
    // The last 64 columns of the 528: column 63 is the bar's last one, and the tracer's icon fills
    // columns 32 to 63 with its middle at 48.
    const apptest::Frame end = drawFrom(16 * 32 + 2 * 8 - 64);
    // The picture's grey of 200 stays as it is for the selected move icon and becomes 200 * 0.6 =
    // 120 for the others.
    const apptest::PixelRow rows[] = {
        {"the move icon's middle", start, 16, 16, 200, 200, 200},
        {"the drag icon's middle", start, 48, 16, 120, 120, 120},
        {"the drag icon's top edge", start, 48, 0, r, g, b},
        {"the drag icon's bottom edge", start, 48, 31, r, g, b},
        {"the drag icon's corner", start, 33, 1, r, g, b},
        {"beside the first separator's rule", middle, 16 + 1, 4, r, g, b},
        {"the bar's last corner", end, 63, 31, r, g, b},
        {"the tracer's right edge", end, 63, 16, r, g, b},
        {"the tracer's middle", end, 48, 16, 120, 120, 120},
        {"below the bar", end, 48, 40, 0, 0, 0},
    };
    ExpectPixels(rows);
}

} // namespace simcontroltest
