#pragma once

#include "physics/constraint/Constraint.h"

namespace physics
{

// Every impulse of a pass is computed from the velocity changes as they stood before the
// pass, then all are applied, each scaled down by the largest number of constraints that
// share one of its bodies so that the sum does not overshoot.
class JacobiSolver
{
public:
    JacobiSolver(const StepContext& step, const ConstraintList& constraints);

    void Solve();

private:
    void Setup();

    const StepContext& m_step;
    const ConstraintList& m_constraints;
};

} // namespace physics
