/*
 * Settles the selection first, then returns it alone or as GetMoveGroup widens it. The water test
 * runs only where no entity lies, so an entity over selected water wins.
 */
#include "app/tools/SelectionPick.h"

#include "app/scene/Group.h"
#include "app/scene/Scene.h"

namespace app
{

GroupPtr PickSelectionGroup(const math::Vec2& point, const input::ModifierKeys& held)
{
    Scene& scene = *Scene::GetInstance();
    if (const EntityPtr entity = scene.GetEntityAt(point, true))
    {
        const EntitySet& selected = scene.m_selection->m_entities;
        if (selected.find(entity) == selected.end())
            scene.SelectAt(point, true);
    }
    else if (!scene.IsSelectedWaterAt(point))
        return GroupPtr();
    if (held.alt)
        return scene.m_selection;
    return scene.GetMoveGroup(scene.m_selection);
}

} // namespace app
