#include "app/undo/SnapshotRestorer.h"

namespace app
{

SnapshotRestorer::SnapshotRestorer(const util::String& name, const SnapshotPtr& before,
                                   const SnapshotPtr& after)
    : Action(name), m_before(before), m_after(after)
{
}

SnapshotRestorer::~SnapshotRestorer() = default;

void SnapshotRestorer::Do()
{
    m_after->Restore();
}

void SnapshotRestorer::Undo()
{
    m_before->Restore();
}

} // namespace app
