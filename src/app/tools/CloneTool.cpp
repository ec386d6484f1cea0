#include "app/tools/CloneTool.h"

#include "app/base/Shell.h"
#include "app/scene/Camera.h"
#include "app/scene/Grid.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "app/tools/ToolEdit.h"
#include "app/tools/ToolInput.h"
#include "app/undo/EraseEntities.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/KeyEvent.h"

#include <algorithm>

namespace app
{

namespace
{

const int kBackspace = 8;
const int kDelete = 127;
const char* const kUndoClone = "UndoClone";
const char* const kUndoErase = "UndoErase";

} // namespace

CloneTool::CloneTool() : m_offset(0, 0) {}

CloneTool::~CloneTool() = default;

void CloneTool::BeginClone(const GroupPtr& group, const math::Vec2& offset)
{
    m_group = group->Copy();
    m_offset = offset;
    SetDrag(true);
}

math::Vec2 CloneTool::SnapOffset(const math::Vec2& offset, bool shift)
{
    return LockAxisWithShift(GetShell().GetGrid().Snap(offset), shift);
}

// A pick on an unselected entity joins the selection by the modifiers held, Ctrl among them,
// and then the whole selection is cloned.
void CloneTool::OnDragStart(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || !event.ctrl)
        return;
    Scene& scene = *Scene::GetInstance();
    const math::Vec2 p = WorldPoint(event.start);
    if (const EntityPtr entity = scene.GetEntityAt(p, true))
    {
        const EntitySet& selected = scene.m_selection->m_entities;
        if (selected.find(entity) == selected.end())
            scene.SelectAt(p, false);
    }
    else if (!scene.IsSelectedWaterAt(p))
        return;
    BeginClone(scene.m_selection, math::Vec2(0, 0));
    event.SetHandled(true);
}

// The copies are shown in the scene's own drawing order.
void CloneTool::OnDrag(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    m_offset += Scene::GetInstance()->GetCamera().GUIToWorldDir(event.delta);
    EntityList copies;
    copies.reserve(m_group->m_entities.size());
    for (const EntityPtr& entity : m_group->m_entities)
        copies.push_back(entity);
    std::stable_sort(copies.begin(), copies.end(), CompareZDepth);
    GetShell().GetSceneDrawer().m_clonePreview =
        ClonePreview{m_group, std::move(copies), SnapOffset(m_offset, event.shift)};
    event.SetHandled(true);
}

// The before-state is the scene at the release, so that an undo keeps nothing of what the
// simulation did before it. A copy that fails on the way puts that state back.
void CloneTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    SetDrag(false);
    ToolEdit edit;
    m_offset = SnapOffset(m_offset, event.shift);
    const GroupPtr source = m_group;
    GetShell().GetSceneDrawer().m_clonePreview.reset();
    m_group = GroupPtr();
    Scene& scene = *Scene::GetInstance();
    const GroupPtr copies = scene.FindCloneIntersections(source, true, m_offset.x, m_offset.y);
    if (event.ctrl)
        scene.m_selection->AddGroup(copies);
    else
        scene.Select(copies);
    edit.Record(kUndoClone);
    event.SetHandled(true);
}

void CloneTool::Cancel()
{
    Tool::Cancel();
    if (!m_group)
        return;
    GetShell().GetSceneDrawer().m_clonePreview.reset();
    m_group = GroupPtr();
}

// The key event's own Ctrl flag decides, not the keyboard's state now.
void CloneTool::OnKey(const input::KeyEvent& event)
{
    Tool::OnKey(event);
    if (!IsDragging() || event.handled || !event.pressed)
        return;
    if (event.key != kDelete && event.key != kBackspace)
        return;
    if (event.ctrl)
        Undoer::GetInstance()->Do(ActionPtr(new EraseEntities(kUndoErase, m_group)));
    DropSelection();
    event.SetHandled(true);
}

void CloneTool::DropSelection()
{
    Scene::GetInstance()->Select(GroupPtr(new Group(util::String())));
    Cancel();
}

} // namespace app
