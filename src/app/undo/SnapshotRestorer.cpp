/*
 * Switches the world by restoring a whole captured state, so neither direction depends on what the
 * scene holds at that moment.
 */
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

size_t SnapshotRestorer::GetByteSize() const
{
    size_t bytes = Action::GetByteSize();
    // A null snapshot adds nothing to the base class's own size.
    for (const SnapshotPtr* snapshot : {&m_before, &m_after})
        if (*snapshot)
            bytes += (*snapshot)->GetByteSize();
    return bytes;
}

} // namespace app
