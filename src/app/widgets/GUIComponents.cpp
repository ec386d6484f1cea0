#include "app/widgets/GUIComponents.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "app/tools/CloneTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/Tooltip.h"
#include "gui/components/Label.h"
#include "input/Events.h"
#include "input/Key.h"

namespace app
{

namespace
{

const math::real kMenuIconSize = 16;
const math::Vec4 kWhite(1, 1, 1, 1);

} // namespace

gui::LabelPtr AddLabel(gui::Component& container, const util::String& key)
{
    const gui::LabelPtr label(new gui::Label(Language::GetInstance()->Translate(key), kWhite));
    SetTranslatedTooltip(*label, key);
    container.AddChild(label);
    return label;
}

// The group owns the callback, so a button that outlives it does nothing.
CloneButton::CloneButton(const GroupPtr& group)
    : IconButton("clone", Language::GetInstance()->Translate("Clone"),
                 MakeCallback(&CloneSelection, group), kWhite, kMenuIconSize, kMenuIconSize),
      m_dragging(false), m_group(group)
{
    SetTranslatedTooltip(*this, "Clone");
}

CloneButton::~CloneButton() = default;

// The copy's weighted centre starts under the pointer.
void CloneButton::OnDragStart(const input::DragEvent& event)
{
    IconButton::OnDragStart(event);
    if (!IsHovered() || event.key != input::Key::MOUSE_LEFT)
        return;
    m_dragging = true;
    const math::Vec2 centre = m_group->CalcCenterByWeight(false);
    Tools::GetInstance()->GetCloneTool()->BeginClone(m_group, GetShell().GetMousePos() - centre);
    event.SetHandled(true);
}

void CloneButton::OnDrag(const input::DragEvent& event)
{
    IconButton::OnDrag(event);
    if (m_dragging)
        Tools::GetInstance()->GetCloneTool()->OnDrag(event);
}

// Held across the tool's end: the selection it changes may rebuild the menu without this
// button.
void CloneButton::OnDragEnd(const input::DragEvent& event)
{
    IconButton::OnDragEnd(event);
    if (!m_dragging)
        return;
    const util::LockPtr<CloneButton> hold(util::WeakPtr<CloneButton>(this));
    const CloneToolPtr tool = Tools::GetInstance()->GetCloneTool();
    tool->OnDragEnd(event);
    m_dragging = tool->IsDragging();
}

} // namespace app
