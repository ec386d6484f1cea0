#pragma once

#include "physics/constraint/Constraint.h"

namespace physics
{
class ContactArrays;
}

namespace physics
{

// Sequential impulses: every pass visits the constraints one after another, each seeing the
// velocity changes of those before it. The order is shuffled or sorted by error once per solve,
// and the relaxation blends from the step's pre through middle to post value. A solve of
// contacts alone runs on the dense arrays, which give the same figures faster.
class GaussSeidelSolver
{
public:
    // The arrays are buffers kept across solves.
    GaussSeidelSolver(const StepContext& step, const ConstraintList& constraints,
                      ContactArrays& arrays);

    void Solve();

    // The relaxation of iteration t of n: pre, middle and post at the start, middle and end,
    // blended by a smooth step; a single iteration uses pre.
    static math::real Relaxation(int t, int n, math::real pre, math::real middle, math::real post);

private:
    void Shuffle();
    void SortByError(int iterations);
    // One pass over the constraints themselves.
    void Pass(int t, int iterations, math::real relaxation);

    const StepContext& m_step;
    ConstraintList m_order;
    ContactArrays& m_arrays;
};

} // namespace physics
