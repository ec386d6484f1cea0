/*
 * Builds the tabbed panel of program settings, with controls attached straight to the script
 * attributes of the services that own them. MakeOptions reads the GUI level and the joystick list,
 * has the helpers build their pages and then adds these as tabs. The helpers look attributes up by
 * name and pass them to the checkbox and slider makers, so no setting is copied here. What to show
 * is decided during building, so a page does not gain or lose controls through this code
 * afterwards.
 */
#include "app/widgets/Options.h"

#include "app/base/Defaults.h"
#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/GUILevelChooser.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/LayerFilterWidget.h"
#include "app/widgets/MenuBar.h"
#include "core/ResourceManager.h"
#include "gui/GUI.h"
#include "gui/Layout.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/AttribSlider.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/TabbedPanel.h"
#include "input/Input.h"
#include "physics/Simulation.h"
#include "script/ClassObject.h"
#include "script/TypedAttributes.h"
#include "util/Assert.h"

namespace app
{

namespace
{

using BoolAttribPtr = util::SharedPtr<script::TAttrib<bool>>;
using FloatAttribPtr = util::SharedPtr<script::TAttrib<float>>;

// The speed slider's minimum is the float 0.1, as the attribute holds it.
const double kMinSpeed = double(0.1f);
const double kMaxSpeed = 10;
const double kMaxGravity = 30;
// Multiplied by the scale below this is about 180, so the angle slider stores -3.1415927 to
// 3.1415927 radians and shows about -180 to 180 degrees.
const double kPi = 3.1415927;
const double kDegreesPerRadian = 57.29578;
// Above zero because the air friction slider is logarithmic and zero has no logarithm. The slider
// gets 0.0 as a separate value for its low end.
const double kMinAirFriction = 0.01;
const double kMaxAirFriction = 10;
// Latin-1, as the fonts draw it: the superscript two and the degree sign.
const util::String kGravityUnit = " m/s\xB2";
const util::String kDegreeUnit = "\xB0";

// A missing attribute is the program's fault: named at once rather than handed to a control
// as null.
template <class T>
util::SharedPtr<script::TAttrib<T>> Attrib(const script::ClassObject& object, const char* name)
{
    // The cast gives null for a variable of another type as well as for an unknown name, so asking
    // for a float attribute as a bool is reported in the same way.
    const util::SharedPtr<script::TAttrib<T>> attrib =
        util::SharedPtrDynamicCast<script::TAttrib<T>>(object.FindVariable(name));
    if (!attrib)
        ::AssertionFailed((util::String("attribute \"") + name + "\"").c_str(), true, true,
                          __PRETTY_FUNCTION__, __FILE__, __LINE__);
    return attrib;
}

BoolAttribPtr Bool(const script::ClassObject& object, const char* name)
{
    return Attrib<bool>(object, name);
}

gui::ComponentPtr MakePage()
{
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr(new gui::ListLayout(1, 0))));
}

gui::ComponentPtr MakeGrid()
{
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr(new gui::GridLayout(2, 0, 0))));
}

// A slider of one attribute, its unit and display scale set before its text is written.
void AddSlider(const gui::ComponentPtr& page, const char* key, double min, double max,
               const FloatAttribPtr& attrib, bool logarithmic, const util::String& unit,
               double displayScale = 1, std::optional<double> lowEndValue = std::nullopt)
{
    // The range is in the attribute's own unit and displayScale goes only to SetSliderUnit, so
    // callers must not convert min and max beforehand.
    SetSliderUnit(*MakeMultiAttribSlider(page, key, min, max, {attrib}, logarithmic, lowEndValue),
                  unit, displayScale);
}

// Level 2 adds gravity strength and air friction, level 3 also the gravity angle. The level 2 test
// is made twice so that the angle lands between the other two sliders.
gui::ComponentPtr MakeSimulationPage(int level)
{
    const physics::Simulation& sim = *physics::Simulation::GetInstance();
    const gui::ComponentPtr page = MakePage();
    const gui::ComponentPtr switches = MakeGrid();
    switches->AddChild(MakeAttribCheckbox("Option_GravitySwitch", Bool(sim, "gravitySwitch")));
    switches->AddChild(MakeAttribCheckbox("Option_AirSwitch", Bool(sim, "airSwitch")));
    page->AddChild(switches);
    // The speed is a setting of the run, not of the scene: no tooltip and no undo step.
    const util::SharedPtr<gui::AttribSlider> speed(
        new gui::AttribSlider(kMinSpeed, kMaxSpeed, Attrib<float>(sim, "timeFactor")));
    // On a logarithmic scale from 0.1 to 10 the speed 1 lies in the middle, as it is ten times the
    // minimum and a tenth of the maximum.
    speed->SetLogarithmic(true);
    page->AddChild(gui::ComponentPtr(
        new gui::LabeledSlider(Language::GetInstance()->Translate("Option_SimSpeed"), speed, "x")));
    if (level >= 2)
        AddSlider(page, "Option_GravityStrength", 0, kMaxGravity,
                  Attrib<float>(sim, "gravityStrength"), false, kGravityUnit);
    if (level >= 3)
        AddSlider(page, "Option_GravityAngleOffset", -kPi, kPi,
                  Attrib<float>(sim, "gravityAngleOffset"), false, kDegreeUnit, kDegreesPerRadian);
    // The display scale of 1 is the default, written out only to reach the low end value after it.
    if (level >= 2)
        AddSlider(page, "Option_AirFrictionMultiplier", kMinAirFriction, kMaxAirFriction,
                  Attrib<float>(sim, "airFrictionMultiplier"), true, util::String(), 1, 0.0);
    return page;
}

gui::ComponentPtr MakeInterfacePage(int level, bool joystick)
{
    const gui::ComponentPtr page = MakePage();
    // Added before the level test, so the chooser is there at every level; after it, the page
    // would be empty below level 2.
    page->AddChild(gui::ComponentPtr(new GUILevelChooser));
    if (level < 2)
        return page;
    const gui::GUI& root = *gui::GUI::GetInstance();
    const script::ClassObject& appGUI = GetShell().GetGUIObject();
    const gui::ComponentPtr grid = MakeGrid();
    // The null checkbox means that this one depends on no other.
    MakeDependantCheckboxFor(grid, "Option_PenInput", Bool(root, "penInput"), gui::CheckboxPtr());
    MakeDependantCheckboxFor(grid, "Option_Cursor", Bool(root, "cursor"), gui::CheckboxPtr());
    MakeDependantCheckboxFor(grid, "Option_AllowSelection", Bool(appGUI, "allowDrawSelect"),
                             gui::CheckboxPtr());
    if (level >= 3)
        MakeDependantCheckboxFor(grid, "Option_Autosave",
                                 Bool(GetShell().GetAppObject(), "autosaveEnable"),
                                 gui::CheckboxPtr());
    if (joystick)
        MakeTextButton(
            grid, "Option_CalibrateJoysticks",
            util::MakeCallback(&input::Input::CalibrateJoysticks, input::Input::GetInstance()));
    page->AddChild(grid);
    return page;
}

// Takes no level, so the page has the same controls at each one. The attributes belong to three
// owners, the resource manager, the application object and the GUI object; a name looked up on the
// wrong one ends in the assertion in Attrib.
gui::ComponentPtr MakeRenderingPage()
{
    const script::ClassObject& resources = *core::ResourceManager::GetInstance();
    const script::ClassObject& app = GetShell().GetAppObject();
    const gui::ComponentPtr page = MakePage();
    MakeDependantCheckboxFor(page, "Option_Shaders", Bool(resources, "shaders"),
                             gui::CheckboxPtr());
    // Kept because the GPU water checkbox takes it as the one it depends on, so this one has to be
    // made first.
    const gui::CheckboxPtr metaWater = MakeDependantCheckboxFor(
        page, "Option_MetaWater", Bool(app, "metaWater"), gui::CheckboxPtr());
    MakeDependantCheckboxFor(page, "Option_GPUWater", Bool(app, "gpuWater"), metaWater);
    MakeDependantCheckboxFor(page, "Option_DrawHinges",
                             Bool(GetShell().GetGUIObject(), "drawHingesWhenRunning"),
                             gui::CheckboxPtr());
    MakeDependantCheckboxFor(page, "Option_16BitTextures", Bool(resources, "force16BitTextures"),
                             gui::CheckboxPtr());
    return page;
}

gui::ComponentPtr MakeVisualizationPage()
{
    const gui::ComponentPtr page = MakePage();
    MakeDependantCheckboxFor(page, "ShowScaleIndicator",
                             Bool(GetShell().GetAppObject(), "drawScaleIndicator"),
                             gui::CheckboxPtr());
    return page;
}

gui::ComponentPtr MakeDefaultsPage()
{
    const Defaults& defaults = *Defaults::GetInstance();
    const gui::ComponentPtr page = MakePage();
    MakeDependantCheckboxFor(page, "AutoGlue", Bool(defaults, "glueToWorld"), gui::CheckboxPtr());
    MakeDependantCheckboxFor(page, "DefaultBorders", Bool(defaults, "borders"), gui::CheckboxPtr());
    return page;
}

} // namespace

gui::ComponentPtr MakeOptions(const GroupPtr&)
{
    // Read once and passed down, so that the pages that vary are built for the same level.
    const int level = GetShell().GetLevel();
    const bool joystick = !input::Input::GetInstance()->GetJoysticks().empty();
    const gui::ComponentPtr simulation = MakeSimulationPage(level);
    const gui::ComponentPtr interfacePage = MakeInterfacePage(level, joystick);
    const gui::ComponentPtr rendering = MakeRenderingPage();
    const gui::ComponentPtr visualization = MakeVisualizationPage();
    const gui::ComponentPtr defaults = MakeDefaultsPage();
    const Language& language = *Language::GetInstance();
    // The AddTab calls alone set the order of the tabs: the simulation page is built first but
    // becomes the second tab.
    const util::SharedPtr<gui::TabbedPanel> panel(new gui::TabbedPanel);
    panel->AddTab(language.Translate("Interface"), interfacePage);
    panel->AddTab(language.Translate("Simulation"), simulation);
    panel->AddTab(language.Translate("Rendering"), rendering);
    panel->AddTab(language.Translate("Visualization"), visualization);
    panel->AddTab(language.Translate("Layers"), gui::ComponentPtr(MakeLayerFilterWidget()));
    panel->AddTab(language.Translate("Defaults"), defaults);
    return panel;
}

} // namespace app
