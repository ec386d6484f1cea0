#pragma once

#include "physics/AbstractBody.h"
#include "physics/Constraint.h"

#include <vector>

namespace physics
{

// First to last.
using AbstractBodyList = std::vector<AbstractBodyPtr>;

// One constraint over a chain of at least three bodies that keeps the chain from stretching.
// The simulation owns its cables; a cable's inner bodies point back at it while it is active.
class Cable : public Constraint
{
public:
    explicit Cable(const AbstractBodyList& bodies);
    // Detaches first.
    ~Cable() override;

    bool SolveInit() override;
    void CalcImpulse(int iteration, int iterations) override;
    void ApplyImpulse() override;
    // Marks the inner bodies as links of this cable.
    void Activate() override;
    // Every body is still in the simulation, and the cable was never detached.
    bool IsGood() const override;
    // The bodies of the line points; none before the first solve.
    void GetBodies(util::VectorPOD<AbstractBody*>& bodies) const override;
    void CalcPosition() override;

    // Undoes the cable for good: the inner bodies forget it and it lets go of its bodies.
    void Detach();

    // The cable family's coefficients, rewritten before every solve.
    static SolverCoefficients s_coefficients;

    // Once false, never true again.
    bool m_isGood;
    AbstractBodyList m_bodies;
};

using CablePtr = util::SharedPtr<Cable>;

} // namespace physics
