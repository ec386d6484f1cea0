#include "app/undo/GroupSelection.h"

#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"

#include <vector>

namespace app
{

namespace
{

// The members of the group that the selection holds, taken out with one notification;
// whether there were any.
bool RemoveSelectedEntities(Group& group, const Group& selection)
{
    std::vector<EntityPtr> leaving;
    for (const EntityPtr& entity : group.m_entities)
        if (selection.m_entities.find(entity) != selection.m_entities.end())
            leaving.push_back(entity);
    for (const EntityPtr& entity : leaving)
        group.m_entities.erase(entity);
    if (!leaving.empty())
        group.OnChange();
    return !leaving.empty();
}

bool RemoveSelectedParticles(Group& group, const Group& selection)
{
    std::vector<physics::ParticlePtr> leaving;
    for (const physics::ParticlePtr& particle : group.m_particles)
        if (selection.m_particles.find(particle) != selection.m_particles.end())
            leaving.push_back(particle);
    for (const physics::ParticlePtr& particle : leaving)
        group.m_particles.erase(particle);
    if (!leaving.empty())
        group.OnChange();
    return !leaving.empty();
}

} // namespace

// Water alone makes no group: water never joins one, and an empty group would be a step
// that changes nothing.
bool GroupSelection()
{
    Scene& scene = *Scene::GetInstance();
    if (scene.m_selection->m_entities.empty())
        return false;
    const SnapshotPtr before(new Snapshot);
    scene.AddGroup(GroupPtr(new Group(scene.m_selection->m_entities)));
    GetShell().RefreshEntityOptions();
    Undoer::GetInstance()->PushSnapshot(before, "UndoGroupAssignment");
    return true;
}

bool UngroupSelection()
{
    Scene& scene = *Scene::GetInstance();
    const GroupPtr selection = scene.m_selection;
    if (selection->IsEmpty())
        return false;
    const SnapshotPtr before(new Snapshot);
    bool changed = false;
    // Groups leave the scene while the copy is walked.
    for (const GroupPtr& group : scene.GetOtherUserGroups())
    {
        const bool lostEntities = RemoveSelectedEntities(*group, *selection);
        const bool lostParticles = RemoveSelectedParticles(*group, *selection);
        if (!lostEntities && !lostParticles)
            continue;
        changed = true;
        if (group->IsEmpty())
            scene.RemoveGroup(group);
    }
    if (!changed)
        return false;
    GetShell().RefreshEntityOptions();
    Undoer::GetInstance()->PushSnapshot(before, "UndoGroupRemoval");
    return true;
}

} // namespace app
