#pragma once

#include "math/Math.h"
#include "math/Vector2.h"
#include "physics/Forward.h"
#include "physics/StepContext.h"
#include "util/Pointee.h"
#include "util/VectorPOD.h"

namespace physics
{

// A velocity-level constraint as the iterative solvers drive it: prepared once per solve,
// then impulses computed and applied per iteration, always through the bodies' velocity
// changes, never their velocities.
class Constraint : public util::Pointee
{
public:
    Constraint();
    ~Constraint() override;

    // False when the constraint sits out this solve; the step's coefficients are written.
    virtual bool SolveInit(const StepContext& step) = 0;
    // Computes this iteration's impulse and the error; changes no body.
    virtual void CalcImpulse(int iteration, int iterations) = 0;
    virtual void SolveStiff();
    virtual void ApplyImpulse() = 0;
    virtual void SolveExit();
    virtual void Activate();
    virtual void Deactivate();
    // False once the constraint must leave the simulation.
    virtual bool IsGood() const;
    // Appends the bodies it acts on, static ones included; takes no references.
    virtual void GetBodies(util::VectorPOD<AbstractBody*>& bodies) const = 0;
    virtual void CalcPosition() = 0;
    // The contact this constraint is, for the solvers' dense contact path; else null.
    virtual Contact* AsContact();

    math::real m_positionCorrectionFactor;
    math::real m_warmStartFactor;
    // Sum of the squares of the impulse components found last.
    math::real m_error;
    math::real m_relaxation;
    // A world point that stands for the constraint; the sweep solver orders by it.
    math::Vec2 m_position;
};

// Plain pointers, valid for one solve.
using ConstraintList = util::VectorPOD<Constraint*>;

// The error as the solvers rank it: a NaN ranks above everything, so that sorting stays sound.
inline math::real ErrorRank(const Constraint* constraint)
{
    const math::real error = constraint->m_error;
    return error == error ? error : math::Infinity();
}

} // namespace physics
