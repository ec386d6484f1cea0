/*
 * Computes all impulses of a pass before applying any, so the order of the list does not influence
 * what each constraint sees. Setup fixes the scaling once per solve, and Solve puts it back to 1
 * at the end.
 */
#include "physics/constraint/JacobiSolver.h"

#include "physics/body/AbstractBody.h"
#include "physics/constraint/BinaryConstraint.h"
#include "util/Profiler.h"

#include <algorithm>

namespace physics
{

JacobiSolver::JacobiSolver(const StepContext& step, const ConstraintList& constraints)
    : m_step(step), m_constraints(constraints)
{
}

void JacobiSolver::Solve()
{
    const util::ProfileScope scope("Jacobi solver");
    Setup();
    const int iterations = m_step.iterations;
    for (int t = 0; t < iterations; ++t)
    {
        for (Constraint* constraint : m_constraints)
            constraint->CalcImpulse(t, iterations);
        for (Constraint* constraint : m_constraints)
            constraint->ApplyImpulse();
    }
    for (Constraint* constraint : m_constraints)
        constraint->m_relaxation = 1;
}

void JacobiSolver::Setup()
{
    const util::ProfileScope scope("Setup");
    util::VectorPOD<AbstractBody*> bodies;
    for (Constraint* constraint : m_constraints)
        ListOnMovableBodies(constraint, bodies);
    // Needs a second loop, since the counts are complete only once every constraint is listed.
    // Bodies with 3 and 5 constraints give 1/5; starting at 1 rules out a division by zero.
    for (Constraint* constraint : m_constraints)
    {
        bodies.clear();
        constraint->GetBodies(bodies);
        size_t shared = 1;
        for (AbstractBody* body : bodies)
            shared = std::max(shared, body->m_solverConstraints.size());
        constraint->m_relaxation = 1 / math::real(shared);
    }
}

} // namespace physics
