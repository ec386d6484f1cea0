/*
 * Spends its impulses one at a time where the error is largest, using a set ordered by error as
 * the queue. Each application changes the velocities its neighbours see, so they are taken out,
 * recomputed and queued again.
 */
#include "physics/constraint/PrioritizedSolver.h"

#include "physics/constraint/BinaryConstraint.h"
#include "util/Profiler.h"

#include <algorithm>

namespace physics
{

PrioritizedSolver::PrioritizedSolver(const StepContext& step,
                                     const util::VectorPOD<AbstractBody*>& bodies,
                                     const ConstraintList& constraints)
    : m_step(step), m_stepBodies(bodies), m_constraints(constraints)
{
}

void PrioritizedSolver::Solve()
{
    const util::ProfileScope scope("PrioritizedSolver");
    for (AbstractBody* body : m_stepBodies)
        body->m_solverConstraints.clear();
    // 10 iterations over 30 constraints make 300 single applications. An empty list gives 0 steps,
    // so the empty set below is never read.
    const int steps = m_step.iterations * int(m_constraints.size());
    for (Constraint* constraint : m_constraints)
    {
        ListOnMovableBodies(constraint, m_bodies);
        constraint->CalcImpulse(0, steps);
        Insert(constraint);
    }
    for (int step = 0; step < steps; ++step)
    {
        Constraint* worst = m_priority.begin()->second;
        worst->ApplyImpulse();
        GatherNeighbours(worst);
        for (Constraint* neighbour : m_neighbours)
        {
            // Goes before CalcImpulse, because the entry is looked up by the current error; with a
            // new error it would not be found and would stay behind.
            Erase(neighbour);
            neighbour->CalcImpulse(step, steps);
            Insert(neighbour);
        }
    }
    m_priority.clear();
}

void PrioritizedSolver::Insert(Constraint* constraint)
{
    m_priority.insert(std::make_pair(ErrorRank(constraint), constraint));
}

void PrioritizedSolver::Erase(Constraint* constraint)
{
    m_priority.erase(std::make_pair(ErrorRank(constraint), constraint));
}

// Every constraint on the movable bodies of the given one, once each, by address.
void PrioritizedSolver::GatherNeighbours(const Constraint* constraint)
{
    m_neighbours.clear();
    m_bodies.clear();
    constraint->GetBodies(m_bodies);
    for (AbstractBody* body : m_bodies)
        for (Constraint* neighbour : body->m_solverConstraints)
            m_neighbours.push_back(neighbour);
    // A constraint between two movable bodies is collected from both lists, and unique only drops
    // adjacent duplicates.
    std::sort(m_neighbours.begin(), m_neighbours.end());
    m_neighbours.erase(std::unique(m_neighbours.begin(), m_neighbours.end()), m_neighbours.end());
}

} // namespace physics
