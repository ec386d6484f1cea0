#pragma once

#include "app/undo/Action.h"
#include "app/undo/Snapshot.h"

namespace app
{

class Undoer;

// An edit recorded after the fact: it switches the scene between the snapshots taken before
// and after it, neither of which it ever changes. Only the undo service makes one.
class SnapshotRestorer : public Action
{
public:
    ~SnapshotRestorer() override;

    void Do() override;
    void Undo() override;
    size_t GetByteSize() const override;

private:
    friend class Undoer;
    SnapshotRestorer(const util::String& name, const SnapshotPtr& before, const SnapshotPtr& after);

    SnapshotPtr m_before;
    SnapshotPtr m_after;
};

} // namespace app
