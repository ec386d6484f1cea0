/*
 * Pairs one snapshot with the running flag: Do only sets the flag, while Undo and Redo restore the
 * snapshot first.
 */
#include "app/undo/SimStart.h"

#include "physics/Simulation.h"

namespace app
{

namespace
{

void SetRunning(bool running)
{
    physics::Simulation::GetInstance()->m_running->Set(running);
}

} // namespace

SimStart::SimStart() : Action("UndoSimStart"), m_snapshot(new Snapshot) {}

SimStart::~SimStart() = default;

void SimStart::Do()
{
    SetRunning(true);
}

void SimStart::Undo()
{
    m_snapshot->Restore();
    SetRunning(false);
}

void SimStart::Redo()
{
    // Do needs no restore because the snapshot was just taken; by a redo the scene may differ.
    m_snapshot->Restore();
    SetRunning(true);
}

size_t SimStart::GetByteSize() const
{
    return Action::GetByteSize() + (m_snapshot ? m_snapshot->GetByteSize() : 0);
}

} // namespace app
