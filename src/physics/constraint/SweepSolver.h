#pragma once

#include "physics/constraint/Constraint.h"

namespace physics
{

// Stiff restitution passes over the constraints sorted by x, then velocity passes that sweep
// the x- and the y-sorted order forwards and backwards in turn, so that impulses travel
// through a pile in every direction.
class SweepSolver
{
public:
    SweepSolver(const StepContext& step, const ConstraintList& constraints);

    void Solve();

private:
    void Sort();
    // Pass p of the given count over the order, forwards or backwards.
    static void Pass(const ConstraintList& order, bool forwards, int p, int iterations);

    const StepContext& m_step;
    const ConstraintList& m_constraints;
    ConstraintList m_byX;
    ConstraintList m_byY;
};

} // namespace physics
