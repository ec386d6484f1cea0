/*
 * Builds four panels around one table of operations and carries out the clicks of two of them.
 * Both kinds of click go through OperateRecorded, which runs the operation and turns a change of
 * the scene into one undo step; ApplyCSGAndSelectTool then prepares the boolean tool as well. The
 * two option panels touch no shape: they bind controls to the settings of the tools that the
 * switcher holds.
 */
#include "app/widgets/CSGMenus.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/CSGTool.h"
#include "app/tools/ToolEdit.h"
#include "app/tools/Tools.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/CSGOpRadioButton.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Tooltip.h"
#include "gui/Component.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Checkbox.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/RadioGroup.h"
#include "script/TypedAttributes.h"
#include "util/Assert.h"
#include "util/Callback.h"

#include <cmath>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
// The brush slider has these fixed ends, while the ends of the scale slider are worked out from
// the current scale.
const double kMinBrushRadius = 0.1;
const double kMaxBrushRadius = 10;
// The scale slider reaches a tenth of the scale and ten times it.
const double kScaleSpan = 10;

// The operations in the order every body lists them; the direct menu names the difference
// after what it is, the tool's bodies after what it does.
const struct
{
    CSG::Operation op;
    const char* key;
    // Differs from the other key in the third row alone. It also enters the name of the undo step,
    // so a changed key changes that name too.
    const char* directKey;
    const char* icon;
} kOperations[] = {
    {CSG::CUT, "CSG_Cut", "CSG_Cut", "csg_cut"},
    {CSG::INTERSECT, "CSG_Intersect", "CSG_Intersect", "csg_intersection"},
    {CSG::DIFFERENCE, "CSG_Subtract", "CSG_Difference", "csg_difference"},
    {CSG::UNION, "CSG_Union", "CSG_Union", "csg_union"},
};

gui::ComponentPtr MakeBody(bool bordered)
{
    const gui::ComponentPtr body(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    if (bordered)
        body->SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    return body;
}

// A tool's own setting, which it keeps private.
template <class T, class Object>
util::SharedPtr<script::TAttrib<T>> FindAttrib(Object& object, const char* name)
{
    // The cast gives null for an attribute of another type, so T has to match the declaration
    // exactly: float for "radius", bool for "eraser".
    const util::SharedPtr<script::TAttrib<T>> attrib =
        util::SharedPtrDynamicCast<script::TAttrib<T>>(object.FindVariable(name));
    CODE_ASSERT(attrib);
    return attrib;
}

// The operation applied shape by shape: a failure at a later shape would keep the earlier
// ones' changes with no step to take them back, so the before-state is put back first.
bool OperateRecorded(const util::String& undoName, CSG::Operation op, const GroupPtr& group)
{
    // Taken before the operation runs, because both the undo step and the way back after a failure
    // need the scene as it was.
    const SnapshotPtr before(new Snapshot);
    try
    {
        // On false the snapshot is simply dropped, so a click without effect leaves no empty step
        // in the undo history.
        if (!CSG::OperateWithGroup(op, group))
            return false;
    }
    catch (...)
    {
        PutBack(*before);
        // The exception also skips the rest of the caller: ApplyCSGAndSelectTool then leaves the
        // tool, its operation and the menus as they were.
        throw;
    }
    Undoer::GetInstance()->PushSnapshot(before, undoName);
    return true;
}

} // namespace

gui::ComponentPtr MakeCSGMenu(const GroupPtr& group)
{
    const gui::ComponentPtr body = MakeBody(false);
    // The bind copies the row's operation now; the placeholder receives the group when the button
    // is clicked.
    for (const auto& row : kOperations)
        AddIconButton(
            body, row.icon, row.key,
            MakeCallback(boost::bind(&ApplyCSGAndSelectTool, row.op, boost::placeholders::_1),
                         group),
            util::String(), kWhite);
    return body;
}

// The group comes by value, so this call keeps it alive to the end, even if closing the menus
// drops other holders.
void ApplyCSGAndSelectTool(CSG::Operation op, GroupPtr group)
{
    const util::SharedPtr<CSGTool> tool = Tools::GetInstance()->GetCSGTool();
    // Tested ahead of the operation, so that a missing tool leaves the scene untouched too, not
    // just the selection.
    if (!tool)
        return;
    OperateRecorded("UndoCSGTool", op, group);
    // The operation and the drawn copy are set before the tool is selected, so it is ready once it
    // becomes current. The copy is made after the operation, from the group as that left it.
    tool->m_operation = op;
    tool->MakeExtraDraw(group);
    Tools::GetInstance()->SelectTool(tool);
    GetShell().CloseMenus();
}

gui::ComponentPtr MakeDirectCSGMenu(const GroupPtr& group)
{
    const gui::ComponentPtr body = MakeBody(true);
    for (const auto& row : kOperations)
        AddCSGButton(body, row.icon, row.directKey, row.op, group);
    return body;
}

void AddCSGButton(const gui::ComponentPtr& parent, const util::String& icon,
                  const util::String& key, CSG::Operation op, const GroupPtr& group)
{
    // The step's name is put together here: the key "CSG_Difference" gives "UndoCSG_Difference".
    // The bind holds its own pointer to the group, so the group lives at least as long as the
    // callback.
    const util::CallbackPtr callback(
        new util::Callback(boost::bind(&ApplyCSGWithGroup, "Undo" + key, op, group), parent.Get()));
    AddIconButton(parent, icon, key, callback, util::String(), kWhite);
}

void ApplyCSGWithGroup(util::String undoName, CSG::Operation op, GroupPtr group)
{
    OperateRecorded(undoName, op, group);
}

gui::ComponentPtr MakeCSGToolOptions()
{
    const gui::ComponentPtr body = MakeBody(true);
    const util::SharedPtr<CSGTool> csgTool = Tools::GetInstance()->GetCSGTool();
    // The radio buttons store the tool's address, so this panel cannot be built without the tool,
    // whereas the brush panel answers that case with null.
    CODE_ASSERT(csgTool);
    const gui::RadioGroupPtr radioGroup(new gui::RadioGroup);
    for (const auto& row : kOperations)
        body->AddChild(MakeCSGOpRadioButton(radioGroup, row.icon, row.key, *csgTool, row.op));
    const util::SharedPtr<script::TAttrib<float>> scale = FindAttrib<float>(*csgTool, "scale");
    double s = scale->GetValue();
    // Written as a negated comparison so that NaN is caught as well. Zero, negative, NaN and
    // infinite scales all get the range about 1, from 0.1 to 10.
    if (!(s > 0) || !std::isfinite(s))
        s = 1;
    // A scale of 2 gives a slider from 0.2 to 20. The ends stay fixed while the panel lives;
    // building it again centres them on the scale reached by then.
    MakeMultiAttribSlider(body, "CSG_Scale", s / kScaleSpan, s * kScaleSpan, {scale}, true);
    return body;
}

util::SharedPtr<CSGOpRadioButton> MakeCSGOpRadioButton(const gui::RadioGroupPtr& group,
                                                       const util::String& icon,
                                                       const util::String& key, CSGTool& tool,
                                                       CSG::Operation op)
{
    const util::SharedPtr<CSGOpRadioButton> button(
        new CSGOpRadioButton(group, icon, Language::GetInstance()->Translate(key), &tool, op));
    SetTranslatedTooltip(*button, key);
    return button;
}

gui::ComponentPtr MakeCSGBrushToolOptions()
{
    const util::SharedPtr<CSGBrushTool> brush = Tools::GetInstance()->GetCSGBrushTool();
    if (!brush)
        return gui::ComponentPtr();
    const gui::ComponentPtr body = MakeBody(true);
    MakeMultiAttribSlider(body, "CSGBrushRadius", kMinBrushRadius, kMaxBrushRadius,
                          {FindAttrib<float>(*brush, "radius")}, true);
    MakeDependantCheckboxFor(body, "CSGBrushEraser", FindAttrib<bool>(*brush, "eraser"),
                             gui::CheckboxPtr());
    // The level is read while the panel is built, so an existing panel keeps its boxes when the
    // level changes. Level 3 passes both tests and shows both extra boxes.
    if (GetShell().GetLevel() >= 2)
        MakeDependantCheckboxFor(body, "CSGBrushMultidraw", FindAttrib<bool>(*brush, "overdraw"),
                                 gui::CheckboxPtr());
    if (GetShell().GetLevel() >= 3)
        MakeDependantCheckboxFor(body, "CSGBrushCalligraphy",
                                 FindAttrib<bool>(*brush, "calligraphy"), gui::CheckboxPtr());
    return body;
}

} // namespace app
