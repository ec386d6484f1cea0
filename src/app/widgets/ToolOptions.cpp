/*
 * Builds the option panels of the chain and gear tools, each for the tool the switcher holds at
 * that moment. The controls work on the tool directly: sliders and checkboxes are bound to its
 * attributes and the button to its method, so there is no apply step. The GUI level is read while
 * a panel is built, so a later change of level shows only in a newly made panel.
 */
#include "app/widgets/ToolOptions.h"

#include "app/base/Shell.h"
#include "app/scene/ChainTemplate.h"
#include "app/tools/ChainTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/ControlMakers.h"
#include "gui/Layout.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/Button.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribSlider.h"
#include "util/Callback.h"

namespace app
{

namespace
{

const math::real kSpacing = 4;
const double kMinGearSize = 0.1;
const double kMaxGearSize = 10;

// The one level test for both tools, so their extra controls appear together.
bool IsAdvancedEnough()
{
    return GetShell().GetLevel() >= 2;
}

gui::ComponentPtr MakeList(int flags)
{
    return gui::ComponentPtr(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(flags, kSpacing))));
}

// A logarithmic slider in metres from 0.1 to 10 on one of the tool's lengths. No snapshot
// holds the tools' settings, so a change is no undo step.
void AddLengthSlider(const gui::ComponentPtr& panel, const char* key,
                     const util::SharedPtr<script::TAttrib<float>>& attrib)
{
    SetSliderUnit(*AddLabeledSlider(panel, key,
                                    util::SharedPtr<gui::Slider>(new gui::MultiAttribSlider(
                                        kMinGearSize, kMaxGearSize, {attrib})),
                                    true),
                  " m");
}

} // namespace

gui::ComponentPtr MakeChainToolOptions()
{
    const util::SharedPtr<ChainTool> tool = Tools::GetInstance()->GetChainTool();
    // The tool is tested first because the template is read through it. The panel is not made at
    // all, rather than made empty, when one test fails.
    if (!tool || !tool->m_template || !IsAdvancedEnough())
        return gui::ComponentPtr();
    const gui::ComponentPtr panel = MakeList(gui::Layout::FitContent);
    MakeTextButton(panel, "ChainTool_Reset",
                   util::MakeCallback(&ChainTool::ResetTemplate, tool.Get()));
    return panel;
}

gui::ComponentPtr MakeGearToolOptions()
{
    // The null test belongs here, since the panel maker takes a reference and cannot make it.
    const util::SharedPtr<GearTool> tool = Tools::GetInstance()->GetGearTool();
    return tool ? MakeGearToolOptionsPanel(*tool) : gui::ComponentPtr();
}

gui::ComponentPtr MakeGearToolOptionsPanel(GearTool& tool)
{
    const gui::ComponentPtr panel = MakeList(gui::Layout::Vertical | gui::Layout::FitContent);
    AddLengthSlider(panel, "GearSize", tool.m_cogSize.GetPtr());
    // Below level 2 the panel ends here with the size slider alone.
    if (!IsAdvancedEnough())
        return panel;
    panel->AddChild(MakeAttribCheckbox("GearOuter", tool.m_outside.GetPtr()));
    panel->AddChild(MakeAttribCheckbox("GearInner", tool.m_inside.GetPtr()));
    AddLengthSlider(panel, "GearThickness", tool.m_thickness.GetPtr());
    return panel;
}

} // namespace app
