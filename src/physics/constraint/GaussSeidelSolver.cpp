/*
 * Runs a fixed number of relaxed passes over a private copy of the constraint list, reordered at
 * most once beforehand. Solve either loads the whole list into the shared arrays, iterates there
 * and stores the results back, or falls back to visiting the constraints directly. Both ways take
 * the same relaxation for a given pass.
 */
#include "physics/constraint/GaussSeidelSolver.h"

#include "physics/constraint/ContactArrays.h"

#include "util/Profiler.h"

#include <algorithm>
#include <random>
#include <utility>

namespace physics
{

namespace
{

// The solver's own generator, seeded alike in every run so that runs repeat step for step.
std::minstd_rand& ShuffleGenerator()
{
    // The state lives on between solves, so each shuffle continues the sequence instead of
    // repeating the first one.
    static std::minstd_rand generator(1);
    return generator;
}

math::real SmoothStep(math::real s)
{
    return 3 * s * s - 2 * s * s * s;
}

} // namespace

GaussSeidelSolver::GaussSeidelSolver(const StepContext& step, const ConstraintList& constraints,
                                     ContactArrays& arrays)
    : m_step(step), m_order(constraints), m_arrays(arrays)
{
}

math::real GaussSeidelSolver::Relaxation(int t, int n, math::real pre, math::real middle,
                                         math::real post)
{
    // With n = 5, half is 2: t = 0 gives pre, t = 1 an even mix of pre and middle, t = 2 middle
    // and t = 4 post. With n = 1, half is 0 and would divide by zero below.
    const math::real half = math::real(n - 1) / 2;
    if (!(half > 0))
        return pre;
    if (t < half)
    {
        const math::real s = SmoothStep(t / half);
        return (1 - s) * pre + s * middle;
    }
    const math::real s = SmoothStep((t - half) / half);
    return (1 - s) * middle + s * post;
}

void GaussSeidelSolver::Solve()
{
    const util::ProfileScope scope("GaussSeidelSolver");
    const int iterations = m_step.iterations;
    if (m_step.randomizeConstraints)
        Shuffle();
    else if (m_step.presortConstraints)
        SortByError(iterations);
    // Contacts alone run on the dense arrays.
    const bool dense = iterations > 0 && m_arrays.Load(m_order);
    const math::real pre = m_step.relaxationPre;
    const math::real middle = m_step.relaxationMiddle;
    const math::real post = m_step.relaxationPost;
    math::real relaxation = pre;
    for (int t = 0; t < iterations; ++t)
    {
        const util::ProfileScope pass("GS-iter");
        relaxation = Relaxation(t, iterations, pre, middle, post);
        if (dense)
            m_arrays.Iterate(relaxation);
        else
            Pass(t, iterations, relaxation);
    }
    // Has to follow a successful Load: besides the results, it resets the slot kept in each body.
    if (dense)
        m_arrays.Store(relaxation);
}

void GaussSeidelSolver::Pass(int t, int iterations, math::real relaxation)
{
    for (Constraint* constraint : m_order)
    {
        constraint->CalcImpulse(t, iterations);
        // Set before applying, because ApplyImpulse scales by it.
        constraint->m_relaxation = relaxation;
        constraint->ApplyImpulse();
    }
}

void GaussSeidelSolver::Shuffle()
{
    const util::ProfileScope scope("Randomize");
    std::minstd_rand& generator = ShuffleGenerator();
    // Position i trades with one of 0 to i, itself included, so lists of fewer than two stay as
    // they are.
    for (size_t i = 1; i < m_order.size(); ++i)
        std::swap(m_order[i], m_order[generator() % (i + 1)]);
}

// Computing an impulse only sets the error and the pending impulse.
void GaussSeidelSolver::SortByError(int iterations)
{
    const util::ProfileScope scope("Sorting");
    for (Constraint* constraint : m_order)
        constraint->CalcImpulse(0, iterations);
    std::sort(m_order.begin(), m_order.end(),
              [](const Constraint* a, const Constraint* b) { return ErrorRank(a) > ErrorRank(b); });
}

} // namespace physics
