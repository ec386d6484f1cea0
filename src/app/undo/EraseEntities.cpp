/*
 * Erases through the scene and undoes by restoring the whole snapshot, not by adding the erased
 * entities back one by one.
 */
#include "app/undo/EraseEntities.h"

#include "app/scene/Group.h"
#include "app/scene/Scene.h"

namespace app
{

EraseEntities::EraseEntities(const util::String& name, const GroupPtr& group)
    : Action(name), m_group(group->Copy())
{
}

EraseEntities::~EraseEntities() = default;

void EraseEntities::Do()
{
    // Taken before the erase, while the scene still holds the group.
    m_snapshot = SnapshotPtr(new Snapshot);
    Scene::GetInstance()->EraseGroup(m_group);
}

void EraseEntities::Undo()
{
    m_snapshot->Restore();
}

size_t EraseEntities::GetByteSize() const
{
    return Action::GetByteSize() + (m_snapshot ? m_snapshot->GetByteSize() : 0);
}

} // namespace app
