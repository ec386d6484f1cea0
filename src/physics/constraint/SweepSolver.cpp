/*
 * Solves a list of constraints by repeated passes over two sorted copies of it. Solve has each
 * constraint compute its position, sorts by those positions, then runs the stiff passes and spends
 * what is left of the iteration count on velocity passes. The step and the list are held by
 * reference and must outlive the solver.
 */
#include "physics/constraint/SweepSolver.h"

#include "util/Profiler.h"

#include <algorithm>

namespace physics
{

namespace
{

// A NaN coordinate sorts last, so that the order stays sound.
bool Before(math::real a, math::real b)
{
    // With a plain a < b a NaN would be equivalent to every number, which breaks the ordering
    // std::sort requires.
    return a < b || (b != b && a == a);
}

} // namespace

SweepSolver::SweepSolver(const StepContext& step, const ConstraintList& constraints)
    : m_step(step), m_constraints(constraints)
{
}

void SweepSolver::Solve()
{
    const util::ProfileScope scope("SweepSolver");
    {
        const util::ProfileScope position("Position calc");
        for (Constraint* constraint : m_constraints)
            constraint->CalcPosition();
    }
    Sort();
    const int stiffIterations = m_step.stiffIterations;
    const int iterations = m_step.iterations;
    int p = 0;
    for (; p < stiffIterations; ++p)
        for (size_t i = m_byX.size(); i-- > 0;)
            m_byX[i]->SolveStiff();
    // The velocity passes go on counting from the stiff ones.
    for (; p < iterations; ++p)
    {
        // With 2 stiff iterations of 6, passes 2 to 5 run x forwards, y forwards, x backwards, y
        // backwards.
        const int k = (p - stiffIterations) % 4;
        Pass(k % 2 == 0 ? m_byX : m_byY, k < 2, p, iterations);
    }
}

void SweepSolver::Sort()
{
    const util::ProfileScope scope("Sorting");
    m_byX = m_constraints;
    m_byY = m_constraints;
    std::sort(m_byX.begin(), m_byX.end(),
              [](const Constraint* a, const Constraint* b)
              { return Before(a->m_position.x, b->m_position.x); });
    std::sort(m_byY.begin(), m_byY.end(),
              [](const Constraint* a, const Constraint* b)
              { return Before(a->m_position.y, b->m_position.y); });
}

void SweepSolver::Pass(const ConstraintList& order, bool forwards, int p, int iterations)
{
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i)
    {
        Constraint* constraint = order[forwards ? i : n - 1 - i];
        // Applied at once, so that later constraints in the pass build on this impulse.
        constraint->CalcImpulse(p, iterations);
        constraint->ApplyImpulse();
    }
}

} // namespace physics
