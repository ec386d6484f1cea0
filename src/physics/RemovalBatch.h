#pragma once

namespace physics
{

class Simulation;

// Holds back the simulation's removals while it lives: many bodies, shapes and particles leave
// the broad phase and the lists in one pass when the outermost batch ends.
class RemovalBatch
{
public:
    explicit RemovalBatch(Simulation& simulation);
    // A failure while closing up is logged, never thrown from here.
    ~RemovalBatch();
    RemovalBatch(const RemovalBatch&) = delete;
    RemovalBatch& operator=(const RemovalBatch&) = delete;

private:
    Simulation& m_simulation;
};

} // namespace physics
