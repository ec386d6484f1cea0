/*
 * Checks the panel that the widget factory builds for "Options": which controls its tabs hold at
 * each level, and that they read and write the script attributes they stand for. A test sets the
 * level and the joysticks first, builds the panel with Made, opens a tab with Page, then either
 * flattens the page to strings with Describe or picks one control by its translated text with
 * Control. The attributes live on program-wide objects that outlast a test, so TearDown resets
 * every row of kBound.
 */
#include "ContextMenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/base/Defaults.h"
#include "app/undo/Undoer.h"
#include "app/widgets/GUILevelChooser.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/LayerFilterWidget.h"
#include "app/widgets/WidgetFactory.h"
#include "core/ResourceManager.h"
#include "gui/GUI.h"
#include "gui/Layout.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/AttribSlider.h"
#include "gui/components/Button.h"
#include "gui/components/Checkbox.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/TabbedPanel.h"
#include "gui/components/TextField.h"
#include "input/Events.h"
#include "input/FakeJoysticks.h"
#include "input/Input.h"
#include "input/Key.h"
#include "physics/Simulation.h"
#include "rendering/TextureFixture.h"
#include "script/Parser.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Named, so that the small helpers here never meet those of another file in a unity batch.
namespace optionstest
{
namespace
{

using math::Vec2;
using util::String;

using PanelPtr = util::SharedPtr<gui::TabbedPanel>;

// Every attribute the panel binds, by its object: each goes back to its default after a test.
script::ClassObject& Sim()
{
    return *physics::Simulation::GetInstance();
}
script::ClassObject& RootGUI()
{
    return *gui::GUI::GetInstance();
}
// A different object from RootGUI's as far as lookups go: allowDrawSelect and
// drawHingesWhenRunning are found on what the App hands out, penInput, tooltips and cursor on the
// gui singleton.
script::ClassObject& AppGUI()
{
    return app::App::GetInstance()->GetGUI();
}
script::ClassObject& App()
{
    return *app::App::GetInstance();
}
script::ClassObject& Resources()
{
    return *core::ResourceManager::GetInstance();
}
script::ClassObject& Defaults()
{
    return *app::Defaults::GetInstance();
}

// The object is held as a function, so that building the table at program start asks for no
// singleton; the call is made only when a test needs the object.
struct Bound
{
    script::ClassObject& (*object)();
    const char* name;
};

// TearDown dereferences what FindVariable returns for each row, so every name must exist on its
// object. An attribute that a new test changes needs a row here, or its value carries over into
// the tests that follow.
const Bound kBound[] = {
    {Sim, "gravitySwitch"},
    {Sim, "airSwitch"},
    {Sim, "timeFactor"},
    {Sim, "gravityStrength"},
    {Sim, "gravityAngleOffset"},
    {Sim, "airFrictionMultiplier"},
    {RootGUI, "penInput"},
    {RootGUI, "tooltips"},
    {RootGUI, "cursor"},
    {AppGUI, "allowDrawSelect"},
    {AppGUI, "drawHingesWhenRunning"},
    {App, "autosaveEnable"},
    {App, "metaWater"},
    {App, "gpuWater"},
    {App, "drawScaleIndicator"},
    {Resources, "shaders"},
    {Resources, "force16BitTextures"},
    {Defaults, "glueToWorld"},
    {Defaults, "borders"},
};

// What a control shows of itself: a check box or a button its text, a slider its name, the
// level chooser "chooser"; a grid its cells, each as "grid: " + the cell.
void Describe(const gui::Component& control, const String& prefix, std::vector<String>& out)
{
    // The casts match derived classes too, so the first branch that fits wins and the order
    // matters for a control that fits two. The grid's branch hands its cells a fresh prefix and
    // drops the one passed in. A control of no known kind becomes "?" instead of being skipped, so
    // an unexpected one still makes a comparison of lists fail.
    if (dynamic_cast<const app::GUILevelChooser*>(&control))
        out.push_back(prefix + "chooser");
    else if (const auto* box = dynamic_cast<const gui::Checkbox*>(&control))
        out.push_back(prefix + box->GetLabel()->GetText());
    else if (dynamic_cast<const gui::LabeledSlider*>(&control))
        // The name's label leads the slider's first row.
        out.push_back(prefix + dynamic_cast<const gui::Label&>(
                                   *control.GetChildren().at(0)->GetChildren().at(0))
                                   .GetText());
    else if (dynamic_cast<const gui::Button*>(&control))
        out.push_back(prefix +
                      dynamic_cast<const gui::Label&>(*control.GetChildren().at(0)).GetText());
    else if (dynamic_cast<const gui::GridLayout*>(control.GetLayout().Get()))
        for (const gui::ComponentPtr& cell : control.GetChildren())
            Describe(*cell, "grid: ", out);
    else
        out.push_back(prefix + "?");
}

// Entries come in child order, but a grid adds one for each cell, so an index into the result is
// not an index into the page's children. A page without children gives an empty list.
std::vector<String> Describe(const gui::Component& page)
{
    std::vector<String> out;
    for (const gui::ComponentPtr& control : page.GetChildren())
        Describe(*control, "", out);
    return out;
}

// The panel in the program's English texts, the scene's objects published for the console's
// code and the undo steps' snapshots.
class OptionsTest : public apptest::ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        // Forgotten here and again in TearDown, so that no test sees the steps of another: the
        // speed test expects an empty undo stack.
        renderingtest::ForgetService<app::Undoer>();
        m_published.reset(new apptest::PublishedSceneObjects);
    }
    void TearDown() override
    {
        Clear();
        // Goes over all rows, not just what the test touched. TearDown also runs after a failed
        // ASSERT, so a test that stopped halfway leaves no changed setting behind.
        for (const Bound& bound : kBound)
            bound.object().FindVariable(bound.name)->ResetToDefault();
        m_published.reset();
        renderingtest::ForgetService<app::Undoer>();
        ContextMenuTest::TearDown();
    }

    // Call it before Made when a test needs the controls of a certain level; the tests here use 1
    // to 3.
    static void SetLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    static PanelPtr Made()
    {
        const PanelPtr panel = util::SharedPtrDynamicCast<gui::TabbedPanel>(
            app::WidgetFactory::GetInstance()->MakeBody("Options", app::GroupPtr()));
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
        // return void.
        EXPECT_TRUE(panel);
        return panel;
    }
    // The page of the tab at the index, shown by a click on its header.
    static gui::ComponentPtr Page(const gui::TabbedPanel& panel, size_t tab)
    {
        // The click is what puts the page into the page area, so the child must be fetched after
        // it. An index past the last tab throws from at().
        dynamic_cast<gui::AbstractButton&>(*panel.GetTabBar()->GetChildren().at(tab)).Click();
        return panel.GetPageArea()->GetChildren().at(0);
    }
    // The control of the page whose text is the key's translation, in a grid or not.
    static gui::ComponentPtr Control(const gui::Component& page, const char* key)
    {
        const String text = T(key);
        for (const gui::ComponentPtr& control : page.GetChildren())
        {
            // Describing one child at a time tells the two cases apart: a plain control gives a
            // single string, a grid one for each cell.
            std::vector<String> seen;
            Describe(*control, "", seen);
            // A slider's label ends in ": ", so both forms of the text count as a match.
            if (seen.size() == 1 && (seen[0] == text || seen[0] == text + ": "))
                return control;
            // For grids of two cells or more. Here the index into the strings is the index of the
            // cell: for {"grid: A", "grid: B"} and the text B the match is at i = 1, which returns
            // the grid's child 1.
            for (size_t i = 0; i < seen.size() && seen.size() > 1; ++i)
                if (seen[i] == "grid: " + text)
                    return control->GetChildren().at(i);
        }
        ADD_FAILURE() << "no control " << key;
        return gui::ComponentPtr();
    }
    // The reference outlives the pointer that Control returns because the page still holds the
    // slider, so keep the page's pointer for as long as the slider is used.
    static gui::LabeledSlider& Slider(const gui::Component& page, const char* key)
    {
        return dynamic_cast<gui::LabeledSlider&>(*Control(page, key));
    }
    // T has to be the attribute's own type, since the cast to TAttrib<T> gives null for another:
    // timeFactor is read as float, level as int.
    template <class T> static T Value(script::ClassObject& object, const char* name)
    {
        return util::SharedPtrDynamicCast<script::TAttrib<T>>(object.FindVariable(name))->Get();
    }
    template <class T> static void Set(script::ClassObject& object, const char* name, T value)
    {
        object.FindVariable(name)->SetValue(script::ToObject(value));
    }

    // A pointer, so that the objects are published after the base fixture's SetUp and withdrawn
    // before its TearDown, instead of living as long as the fixture object.
    std::unique_ptr<apptest::PublishedSceneObjects> m_published;
};

TEST_F(OptionsTest, TheControlsFollowTheLevelAndTheJoysticks)
{
    const String speed = T("Option_SimSpeed") + ": ";
    const String strength = T("Option_GravityStrength") + ": ";
    const String angle = T("Option_GravityAngleOffset") + ": ";
    const String air = T("Option_AirFrictionMultiplier") + ": ";
    const String switches[] = {"grid: " + T("Option_GravitySwitch"),
                               "grid: " + T("Option_AirSwitch")};
    const String pen = "grid: " + T("Option_PenInput"), cursor = "grid: " + T("Option_Cursor"),
                 select = "grid: " + T("Option_AllowSelection"),
                 autosave = "grid: " + T("Option_Autosave"),
                 calibrate = "grid: " + T("Option_CalibrateJoysticks");
    // Level 2 adds pen, cursor, selection, strength and air friction to what level 1 shows; level
    // 3 adds autosave and the gravity angle. The calibrate button needs a joystick and at least
    // level 2, hence the row of level 1 with a joystick but no button.
    const struct
    {
        int level;
        bool joystick;
        std::vector<String> interface;
        std::vector<String> simulation;
    } rows[] = {
        {1, false, {"chooser"}, {switches[0], switches[1], speed}},
        {1, true, {"chooser"}, {switches[0], switches[1], speed}},
        {2,
         false,
         {"chooser", pen, cursor, select},
         {switches[0], switches[1], speed, strength, air}},
        {2,
         true,
         {"chooser", pen, cursor, select, calibrate},
         {switches[0], switches[1], speed, strength, air}},
        {3,
         false,
         {"chooser", pen, cursor, select, autosave},
         {switches[0], switches[1], speed, strength, angle, air}},
        {3,
         true,
         {"chooser", pen, cursor, select, autosave, calibrate},
         {switches[0], switches[1], speed, strength, angle, air}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << "level " << row.level << ", joystick " << row.joystick);
        std::vector<fixture::FakeDevice> devices;
        if (row.joystick)
            devices.push_back({"Pad", {0, 0}, 2, 0, 0});
        // The fake devices must be in place before OpenJoysticks looks for them, and both before
        // Made, as the panel's controls depend on what was found. The object lives to the end of
        // the row, through all the checks.
        const fixture::FakeJoysticks joysticks(devices);
        input::Input::GetInstance()->OpenJoysticks();
        SetLevel(row.level);
        const PanelPtr panel = Made();
        EXPECT_EQ(row.interface, Describe(*Page(*panel, 0)));
        EXPECT_EQ(row.simulation, Describe(*Page(*panel, 1)));
        // The pages the level leaves alone.
        EXPECT_EQ(
            (std::vector<String>{T("Option_Shaders"), T("Option_MetaWater"), T("Option_GPUWater"),
                                 T("Option_DrawHinges"), T("Option_16BitTextures")}),
            Describe(*Page(*panel, 2)));
        EXPECT_EQ(std::vector<String>{T("ShowScaleIndicator")}, Describe(*Page(*panel, 3)));
        // Tab 4 is passed over because it holds the layer filter widget and not a list of
        // controls; the next test checks its type.
        EXPECT_EQ((std::vector<String>{T("AutoGlue"), T("DefaultBorders")}),
                  Describe(*Page(*panel, 5)));
    }
}

TEST_F(OptionsTest, SixTabsOpenOnTheInterfaceAndTheLayersAreTheFilterWidget)
{
    const PanelPtr panel = Made();
    const char* captions[] = {"Interface",     "Simulation", "Rendering",
                              "Visualization", "Layers",     "Defaults"};
    const gui::ComponentList& headers = panel->GetTabBar()->GetChildren();
    // ASSERT, since the loop below indexes captions and headers together up to 6.
    ASSERT_EQ(6u, headers.size());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(T(captions[i]), Text(*headers[i]->GetChildren().at(0)));
    // Has to come before the first call of Page: no header has been clicked yet, so this is the
    // page the panel opens on by itself.
    ASSERT_EQ(1u, panel->GetPageArea()->GetChildren().size());
    EXPECT_EQ("chooser", Describe(*panel->GetPageArea()->GetChildren()[0]).at(0));
    EXPECT_TRUE(dynamic_cast<const app::LayerFilterWidget*>(Page(*panel, 4).Get()));
    // The pages are columns: each control below the one before.
    for (size_t i : {0, 1, 2, 3, 5})
    {
        const gui::ComponentPtr page = Page(*panel, i);
        EXPECT_TRUE(dynamic_cast<const gui::ListLayout*>(page->GetLayout().Get())) << captions[i];
        const gui::ComponentList& controls = page->GetChildren();
        // Starts at the second control, so a page with a single one, such as tab 3, passes without
        // a comparison.
        for (size_t c = 1; c < controls.size(); ++c)
            EXPECT_LT(controls[c - 1]->GetPosition().y, controls[c]->GetPosition().y)
                << captions[i];
    }
}

// The speed is a setting of the run: no tooltip, no undo step, the float 0.1 as its least.
TEST_F(OptionsTest, TheSpeedSliderIsLogarithmicFollowsTheConsoleAndRecordsNoStep)
{
    const PanelPtr panel = Made();
    const gui::ComponentPtr page = Page(*panel, 1);
    gui::LabeledSlider& speed = Slider(*page, "Option_SimSpeed");
    const gui::Slider& inner = *speed.GetSlider();
    EXPECT_TRUE(dynamic_cast<const gui::AttribSlider*>(&inner));
    // The float 0.1f widened to double; the double literal 0.1 would not compare equal.
    EXPECT_EQ(0.10000000149011612, inner.GetRange().first);
    EXPECT_EQ(10, inner.GetRange().second);
    EXPECT_TRUE(inner.IsLogarithmic());
    EXPECT_EQ("x", speed.GetUnit());
    EXPECT_FALSE(speed.GetTooltip());
    // An absent default turns into -1, which lies outside the range and so fails the check instead
    // of throwing.
    EXPECT_EQ(1.0, inner.GetDefaultValue().value_or(-1));

    script::Parser::GetInstance()->ExecuteCode("Sim.timeFactor = 3");
    EXPECT_FLOAT_EQ(3, float(inner.GetValue()));
    EXPECT_EQ("3.00", speed.GetValueField()->GetText());

    // Begin, set, end is the sequence of a drag. The strength slider below goes through the same
    // three calls and does record a step, which shows that the empty stack here is due to the
    // speed slider and not to the way it was moved.
    speed.GetSlider()->OnChangeBegin();
    speed.GetSlider()->SetValue(2);
    speed.GetSlider()->OnChangeEnd();
    EXPECT_FLOAT_EQ(2, Value<float>(Sim(), "timeFactor"));
    // Checked before the strength slider moves, since that adds the one step expected further
    // down.
    EXPECT_TRUE(app::Undoer::GetInstance()->GetUndoStack().empty());
    // The others record their change.
    gui::Slider& strength = *Slider(*page, "Option_GravityStrength").GetSlider();
    strength.OnChangeBegin();
    strength.SetValue(5);
    strength.OnChangeEnd();
    EXPECT_EQ(util::StringList{"UndoSliderChange"}, apptest::UndoNames());
    EXPECT_TRUE(Slider(*page, "Option_GravityStrength").GetTooltip());
}

TEST_F(OptionsTest, TheGravityAndAirSlidersShowTheirUnitsAndEnds)
{
    // The angle's slider exists only at level 3.
    SetLevel(3);
    // A quarter turn in radians. The attribute and the slider's range are in radians, while the
    // text field shows and takes degrees: 1.5707964 * 180 / pi = 90.0.
    Set(Sim(), "gravityAngleOffset", 1.5707964f);
    const PanelPtr panel = Made();
    const gui::ComponentPtr page = Page(*panel, 1);

    gui::LabeledSlider& angle = Slider(*page, "Option_GravityAngleOffset");
    EXPECT_EQ("90.0", angle.GetValueField()->GetText());
    EXPECT_EQ("\xB0", angle.GetUnit());
    // Compared exactly as doubles, so the ends are the decimal 3.1415927 and not a float widened
    // to double, unlike the speed's least value.
    EXPECT_EQ(-3.1415927, angle.GetRange().first);
    EXPECT_EQ(3.1415927, angle.GetRange().second);
    // The way back: 45 * pi / 180 = 0.7853982 radians, written to the attribute once
    // OnValueEntered takes the text over.
    angle.GetValueField()->SetText("45");
    angle.OnValueEntered();
    EXPECT_NEAR(0.7853982, Value<float>(Sim(), "gravityAngleOffset"), 1e-6);
    EXPECT_EQ("45.0", angle.GetValueField()->GetText());

    gui::LabeledSlider& strength = Slider(*page, "Option_GravityStrength");
    EXPECT_EQ(" m/s\xB2", strength.GetUnit());
    EXPECT_EQ(0, strength.GetRange().first);
    EXPECT_EQ(30, strength.GetRange().second);
    EXPECT_FALSE(strength.GetSlider()->IsLogarithmic());

    gui::LabeledSlider& air = Slider(*page, "Option_AirFrictionMultiplier");
    EXPECT_TRUE(air.GetSlider()->IsLogarithmic());
    EXPECT_EQ(0.01, air.GetRange().first);
    EXPECT_EQ("", air.GetUnit());
    // Minus the slider's offset, then 50 further left: for an offset of (120, 30) this gives
    // (-120, -30) - (50, 0) = (-170, -30).
    const Vec2 leftOfTrack =
        -math::TransformPointAffine(air.GetSlider()->GetTransform(), Vec2(0, 0)) - Vec2(50, 0);
    air.GetSlider()->SetValueFromPoint(leftOfTrack);
    // A logarithmic scale has no place for 0 and this one begins at 0.01, yet a point beyond its
    // left end still switches air friction off altogether.
    EXPECT_EQ(0, Value<float>(Sim(), "airFrictionMultiplier"));
}

TEST_F(OptionsTest, MetaWaterEnablesTheGPUWaterBoxWhichKeepsItsValue)
{
    const PanelPtr panel = Made();
    const gui::ComponentPtr page = Page(*panel, 2);
    auto& meta = dynamic_cast<app::DependantCheckbox&>(*Control(*page, "Option_MetaWater"));
    auto& gpu = dynamic_cast<app::DependantCheckbox&>(*Control(*page, "Option_GPUWater"));
    EXPECT_EQ(gui::CheckboxPtr(&meta), gpu.GetMaster());
    // The steps below rely on both starting out on: the first click turns the meta water off, the
    // second on again.
    ASSERT_TRUE(Value<bool>(App(), "metaWater"));
    ASSERT_TRUE(Value<bool>(App(), "gpuWater"));
    // The page gets an update after each click, before m_enabled is looked at; 0 means that no
    // time passes.
    page->Update(0);
    EXPECT_TRUE(gpu.m_enabled);
    meta.Click();
    page->Update(0);
    EXPECT_FALSE(Value<bool>(App(), "metaWater"));
    EXPECT_FALSE(gpu.m_enabled);
    // Disabling the box touches neither its attribute nor its state, so the user's choice is there
    // again once the master is back on.
    EXPECT_TRUE(Value<bool>(App(), "gpuWater"));
    EXPECT_EQ(gui::AbstractToggleButton::On, gpu.GetState());
    meta.Click();
    page->Update(0);
    EXPECT_TRUE(gpu.m_enabled);
    for (const char* key :
         {"Option_Shaders", "Option_MetaWater", "Option_DrawHinges", "Option_16BitTextures"})
        EXPECT_FALSE(dynamic_cast<app::DependantCheckbox&>(*Control(*page, key)).GetMaster())
            << key;
}

// A click writes the attribute and a change from elsewhere moves the box, for every box.
TEST_F(OptionsTest, EveryCheckBoxIsBoundBothWays)
{
    // Autosave has a box only at level 3, so a lower level would leave its row without a control.
    SetLevel(3);
    const PanelPtr panel = Made();
    const struct
    {
        size_t tab;
        const char* key;
        script::ClassObject& (*object)();
        const char* name;
    } rows[] = {
        {1, "Option_GravitySwitch", Sim, "gravitySwitch"},
        {1, "Option_AirSwitch", Sim, "airSwitch"},
        {0, "Option_PenInput", RootGUI, "penInput"},
        {0, "Option_Cursor", RootGUI, "cursor"},
        {0, "Option_AllowSelection", AppGUI, "allowDrawSelect"},
        {0, "Option_Autosave", App, "autosaveEnable"},
        {2, "Option_Shaders", Resources, "shaders"},
        {2, "Option_MetaWater", App, "metaWater"},
        {2, "Option_GPUWater", App, "gpuWater"},
        {2, "Option_DrawHinges", AppGUI, "drawHingesWhenRunning"},
        {2, "Option_16BitTextures", Resources, "force16BitTextures"},
        {3, "ShowScaleIndicator", App, "drawScaleIndicator"},
        {5, "AutoGlue", Defaults, "glueToWorld"},
        {5, "DefaultBorders", Defaults, "borders"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        const gui::ComponentPtr page = Page(*panel, row.tab);
        auto& box = dynamic_cast<gui::Checkbox&>(*Control(*page, row.key));
        EXPECT_TRUE(box.GetTooltip());
        script::ClassObject& object = row.object();
        // Read instead of assumed, so a row holds for either default. With true: the box shows 1,
        // the click makes the attribute false, Set makes it true again and the box returns to 1.
        const bool before = Value<bool>(object, row.name);
        EXPECT_EQ(before ? 1 : 0, box.GetState());
        box.Click();
        EXPECT_EQ(!before, Value<bool>(object, row.name));
        // Also restores the value for the rows that follow: the meta water is on again before the
        // GPU water box, which depends on it, has its turn.
        Set(object, row.name, before);
        page->Update(0);
        EXPECT_EQ(before ? 1 : 0, box.GetState());
    }
}

// A setting the panel cannot find is the program's fault, named at once.
TEST_F(OptionsTest, AMissingAttributeFailsNamingIt)
{
    script::ClassObject& defaults = Defaults();
    // Kept so that the very same variable can be added again after the test has removed it.
    const script::VariablePtr borders = defaults.FindVariable("borders");
    defaults.RemoveVariable("borders");
    try
    {
        Made();
        // Reached only if the panel was built without an exception.
        ADD_FAILURE() << "built without \"borders\"";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(String::npos, String(e.what()).find("\"borders\"")) << e.what();
    }
    // Must be back before TearDown, which looks up "borders" through kBound and dereferences the
    // result.
    defaults.AddVariable(borders);
}

// The chooser's own click rebuilds the window it sits in.
TEST_F(OptionsTest, ALevelChangeRebuildsTheOpenWindowInPlace)
{
    Entry(4).Click();
    const app::WidgetPtr window = GUI().FindWidget("Options");
    ASSERT_TRUE(window);
    // An explicit position, so that a window put back at some default place would be noticed.
    window->SetPosition(Vec2(120, 80));
    // Holding the old panel keeps its address in use, so the later comparison with the new one
    // cannot be fooled by a reused address.
    const PanelPtr before = util::SharedPtrDynamicCast<gui::TabbedPanel>(window->GetBody());
    ASSERT_TRUE(before);
    // Four controls are those of level 2 without a joystick: chooser, pen, cursor and selection.
    EXPECT_EQ(4u, Describe(*Page(*before, 0)).size());
    // A pointer of its own keeps the chooser alive while its click replaces the body it belongs
    // to.
    const auto chooser =
        util::SharedPtrDynamicCast<app::GUILevelChooser>(Page(*before, 0)->GetChildren().at(0));
    ASSERT_TRUE(chooser);
    chooser->GetAdvancedButton()->Click();
    EXPECT_EQ(3, Value<int>(GUI(), "level"));
    EXPECT_EQ(window, GUI().FindWidget("Options"));
    EXPECT_EQ(Vec2(120, 80), window->GetPosition());
    const PanelPtr after = util::SharedPtrDynamicCast<gui::TabbedPanel>(window->GetBody());
    ASSERT_TRUE(after);
    EXPECT_NE(before, after);
    // Level 3 adds autosave to the four. The simulation page then has six entries: two switches,
    // speed, strength, angle and air friction.
    EXPECT_EQ(5u, Describe(*Page(*after, 0)).size());
    EXPECT_EQ(6u, Describe(*Page(*after, 1)).size());
}

} // namespace
} // namespace optionstest
