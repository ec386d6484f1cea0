#pragma once

#include "app/undo/Action.h"
#include "app/undo/Snapshot.h"

namespace app
{

// Starting the simulation as one undoable step, "UndoSimStart". The snapshot is of the scene
// just before the start, taken when the action is made: an undone start goes back to that
// moment and stops, a redone one runs again from it; the motion in between is not kept.
class SimStart : public Action
{
public:
    SimStart();
    ~SimStart() override;

    // Each sets "running" of "Sim" through its setter, so an equal value notifies nothing.
    void Do() override;
    void Undo() override;
    void Redo() override;
    size_t GetByteSize() const override;

private:
    SnapshotPtr m_snapshot;
};

} // namespace app
