/*
 * Builds the standing controls, read-outs and the toolbar as trees of GUI components and hands
 * each root to the caller. The toolbar is driven by tables: an entry gives a name key, a function
 * that fetches the tool and an options widget ID, and AddToolIcons turns each table into icons
 * that share one radio group. Translated texts are looked up once, while a widget is being built.
 * The simulation switches work on the simulation's own attributes, so the row holds no copy of
 * their state.
 */
#include "app/widgets/SimControl.h"

#include "app/base/FileNames.h"
#include "app/base/Language.h"
#include "app/scene/Group.h"
#include "app/tools/BoxTool.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/ChainTool.h"
#include "app/tools/CircleTool.h"
#include "app/tools/CutTool.h"
#include "app/tools/DragTool.h"
#include "app/tools/FixJointTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/HingeTool.h"
#include "app/tools/HookTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/PlaneTool.h"
#include "app/tools/PolyTool.h"
#include "app/tools/RotateTool.h"
#include "app/tools/ScaleTool.h"
#include "app/tools/SpringTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/EntityInfo.h"
#include "app/widgets/IconAttribToggleButton.h"
#include "app/widgets/InfoLabel.h"
#include "app/widgets/Navigator.h"
#include "app/widgets/SeparatorLines.h"
#include "app/widgets/SimPlayPauseButton.h"
#include "app/widgets/ToolIcon.h"
#include "app/widgets/Tooltip.h"
#include "app/widgets/UndoRedoButtons.h"
#include "app/widgets/UndoRedoListButtons.h"
#include "app/widgets/ZoomSlider.h"
#include "gui/Border.h"
#include "gui/Layout.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/RadioGroup.h"
#include "physics/Simulation.h"

namespace app
{

namespace
{

// Without the Vertical flag the list runs as a row, and AlignCenter centres the entries across it.
const int kCentredRow = gui::Layout::KeepCrossSize | gui::Layout::AlignCenter;

gui::ComponentPtr MakeRow(int flags)
{
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr(new gui::ListLayout(flags, 0))));
}

// After the first state update, which sets the step's tooltip; the next change of the history
// sets it again.
void AddHistoryButton(const gui::ComponentPtr& row, const util::SharedPtr<UndoRedoBase>& button,
                      const util::String& key)
{
    button->UpdateState();
    SetTranslatedTooltip(*button, key);
    row->AddChild(button);
}

// One toolbar icon as data. The tables are static, so they hold a function and an address instead
// of a tool and a string: neither is read until the toolbar is built, whatever the order in which
// static objects are set up.
struct ToolEntry
{
    // ToolIcon tries this key with "_Tooltip" added first, so "ToolMove" looks for
    // "ToolMove_Tooltip"; failing that, it shows the translated name, followed by the hot key in
    // brackets if there is one.
    const char* key;
    ToolPtr (*tool)(const Tools& tools);
    // Must not be null, as AddToolIcons dereferences it; a tool without options points to
    // kNoOptions.
    const util::String* options;
};

// The getters return pointers to different tool classes, so they have no common function type.
// Taking the getter as a template argument gives every instance the one signature that ToolEntry
// stores. Wrapping the raw pointer again relies on separately made pointers to one tool sharing
// its reference count.
template <class T, util::SharedPtr<T> (Tools::*Get)() const> ToolPtr Take(const Tools& tools)
{
    return ToolPtr((tools.*Get)().Get());
}

// An empty ID makes ToolIcon::ShowOptions return before it asks the widget factory.
const util::String kNoOptions;

// The three groups of the toolbar, split by separators.
const ToolEntry kEditTools[] = {
    {"ToolMove", &Take<MoveTool, &Tools::GetMoveTool>, &kNoOptions},
    {"ToolDrag", &Take<DragTool, &Tools::GetDragTool>, &kNoOptions},
    {"ToolRotate", &Take<RotateTool, &Tools::GetRotateTool>, &kNoOptions},
    {"ToolScale", &Take<ScaleTool, &Tools::GetScaleTool>, &kNoOptions},
    {"ToolCut", &Take<CutTool, &Tools::GetCutTool>, &kNoOptions},
};
// The brush, gears and chain name an options widget. The icon makes its body the first time the
// options are shown and keeps it for later.
const ToolEntry kShapeTools[] = {
    {"ToolPolygon", &Take<PolyTool, &Tools::GetPolyTool>, &kNoOptions},
    {"ToolBrush", &Take<CSGBrushTool, &Tools::GetCSGBrushTool>, &WIDGET_CSG_BRUSH_TOOL_OPTIONS},
    {"ToolBox", &Take<BoxTool, &Tools::GetBoxTool>, &kNoOptions},
    {"ToolCircle", &Take<CircleTool, &Tools::GetCircleTool>, &kNoOptions},
    {"ToolGears", &Take<GearTool, &Tools::GetGearTool>, &WIDGET_GEAR_TOOL_OPTIONS},
    {"ToolPlane", &Take<PlaneTool, &Tools::GetPlaneTool>, &kNoOptions},
    {"ToolChain", &Take<ChainTool, &Tools::GetChainTool>, &WIDGET_CHAIN_TOOL_OPTIONS},
};
const ToolEntry kJointTools[] = {
    {"ToolSpring", &Take<SpringTool, &Tools::GetSpringTool>, &kNoOptions},
    {"ToolFixJoint", &Take<FixJointTool, &Tools::GetFixJointTool>, &kNoOptions},
    {"ToolHinge", &Take<HingeTool, &Tools::GetHingeTool>, &kNoOptions},
    {"ToolTracer", &Take<TracerTool, &Tools::GetTracerTool>, &kNoOptions},
};

// N is deduced from the array, so a new table row needs no count changed elsewhere. The icons
// follow the order of the table.
template <size_t N>
void AddToolIcons(const gui::ComponentPtr& row, const gui::RadioGroupPtr& group,
                  const ToolEntry (&entries)[N])
{
    const Tools& tools = *Tools::GetInstance();
    for (const ToolEntry& entry : entries)
        row->AddChild(
            gui::ComponentPtr(new ToolIcon(group, entry.key, entry.tool(tools), *entry.options)));
}

gui::ComponentPtr MakeReadOnlyText(const util::String& text)
{
    const util::SharedPtr<gui::TextBox> box(new gui::TextBox(text));
    MakeReadOnly(*box);
    return box;
}

} // namespace

gui::ComponentPtr MakeSimControl(const GroupPtr&)
{
    // The controls stand in the row in the order in which they are added.
    const gui::ComponentPtr row = MakeRow(kCentredRow);
    row->AddChild(gui::ComponentPtr(new UndoListButton));
    AddHistoryButton(row, UndoButtonPtr(new UndoButton), "Undo");
    AddHistoryButton(row, RedoButtonPtr(new RedoButton), "Redo");
    row->AddChild(gui::ComponentPtr(new RedoListButton));
    row->AddChild(gui::ComponentPtr(new SimPlayPauseButton));
    row->AddChild(gui::ComponentPtr(new gui::LabeledSlider(
        Language::GetInstance()->Translate("Zoom"), gui::SliderPtr(new ZoomSlider), "x")));
    row->AddChild(gui::ComponentPtr(new Zoomer));
    row->AddChild(gui::ComponentPtr(new Panner));
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    row->AddChild(
        gui::ComponentPtr(new IconAttribToggleButton("gravity", sim.m_gravitySwitch.GetPtr())));
    row->AddChild(gui::ComponentPtr(new IconAttribToggleButton("air", sim.m_airSwitch.GetPtr())));
    return row;
}

gui::ComponentPtr MakeSimInfo(const GroupPtr&)
{
    return gui::ComponentPtr(new InfoLabel);
}

// The row's border only lays down the look and feel's background: no outline.
gui::ComponentPtr MakeToolbar()
{
    // All three tables share this group, so picking a joint tool deselects an edit tool; the
    // separators divide only the look.
    const gui::RadioGroupPtr group(new gui::RadioGroup);
    const gui::ComponentPtr row = MakeRow(0);
    row->SetBorder(gui::BorderPtr(new gui::SimpleBorder(0, math::Vec4(0, 0, 0, 0))));
    AddToolIcons(row, group, kEditTools);
    // The line is made only 1 high and relies on the row's layout for its length.
    row->AddChild(gui::ComponentPtr(new VerticalLine));
    AddToolIcons(row, group, kShapeTools);
    row->AddChild(gui::ComponentPtr(new VerticalLine));
    AddToolIcons(row, group, kJointTools);
    Tools& tools = *Tools::GetInstance();
    // No icon is selected here. The move tool's icon finds in its own Update that its tool is
    // active and selected, and clicks itself. Building the toolbar again therefore drops whatever
    // tool was selected before.
    tools.SelectTool(ToolPtr(tools.GetMoveTool().Get()));
    return row;
}

gui::ComponentPtr MakeHelp(const GroupPtr&)
{
    // The text is passed in now, so a later change of language needs a new widget.
    return MakeReadOnlyText(Language::GetInstance()->GetHelpText());
}

gui::ComponentPtr MakeEntityInfo(const GroupPtr& group)
{
    return gui::ComponentPtr(new EntityInfo(group));
}

} // namespace app
