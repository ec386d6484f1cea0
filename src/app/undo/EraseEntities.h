#pragma once

#include "app/undo/Action.h"
#include "app/undo/Snapshot.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// Erases a group of entities and its water. It keeps a copy of the group it is given, so a
// later change of that group (the selection, say) changes nothing it erases; each Do takes a
// fresh snapshot first, which its undo restores.
class EraseEntities : public Action
{
public:
    EraseEntities(const util::String& name, const GroupPtr& group);
    ~EraseEntities() override;

    void Do() override;
    // Throws when no Do took its snapshot.
    void Undo() override;
    size_t GetByteSize() const override;

private:
    SnapshotPtr m_snapshot;
    GroupPtr m_group;
};

} // namespace app
