#pragma once

#include "app/undo/Snapshot.h"
#include "util/String.h"

namespace app
{

// A tool's change of the scene as one undo step: the before-state is taken when the edit
// begins, and Record hands it to the undo service under the step's key. An edit that ends
// unrecorded (a failure on its way out) puts that state back first, so that nothing it did
// half (a shape glued into the world body, a weld) is left where no undo reaches it.
class ToolEdit
{
public:
    ToolEdit();
    ~ToolEdit();
    ToolEdit(const ToolEdit&) = delete;
    ToolEdit& operator=(const ToolEdit&) = delete;

    void Record(const util::String& key);

private:
    SnapshotPtr m_before;
    bool m_recorded;
};

// The before-state of an edit put back on the way out of a failure: a failure of the restore
// itself is only noted, so that the failure that ended the edit is the one reported.
void PutBack(Snapshot& before);

} // namespace app
