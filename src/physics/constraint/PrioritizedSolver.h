#pragma once

#include "physics/constraint/Constraint.h"

#include <set>
#include <utility>

namespace physics
{

// Always re-applies the constraint with the largest error, then re-evaluates every constraint
// that shares a body with it. Quadratic in the worst case.
class PrioritizedSolver
{
public:
    // bodies: the step's, whose constraint lists it fills.
    PrioritizedSolver(const StepContext& step, const util::VectorPOD<AbstractBody*>& bodies,
                      const ConstraintList& constraints);

    void Solve();

private:
    // Largest error first; equal errors by identity, so that every constraint has its place.
    struct ByError
    {
        bool operator()(const std::pair<math::real, Constraint*>& a,
                        const std::pair<math::real, Constraint*>& b) const
        {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        }
    };
    using PrioritySet = std::set<std::pair<math::real, Constraint*>, ByError>;

    void Insert(Constraint* constraint);
    // The error must be the one it was inserted with.
    void Erase(Constraint* constraint);
    void GatherNeighbours(const Constraint* constraint);

    const StepContext& m_step;
    const util::VectorPOD<AbstractBody*>& m_stepBodies;
    const ConstraintList& m_constraints;
    PrioritySet m_priority;
    util::VectorPOD<AbstractBody*> m_bodies;
    ConstraintList m_neighbours;
};

} // namespace physics
