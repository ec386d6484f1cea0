/*
 * Runs the constraint solve of a step, from coefficients to final velocities. The forces seed a
 * velocity change on each step object, the constraints are gathered into one list of raw pointers
 * and prepared, the chosen solver works on those that accept, and these are then closed. Only
 * after that do the listeners run and, on a full step, the changes reach the velocities.
 * Preparation reads the coefficients computed first, and the world's containers must keep the
 * constraints alive until the closing pass.
 */
#include "physics/Simulation.h"
#include "physics/constraint/BinaryConstraint.h"
#include "physics/constraint/GaussSeidelSolver.h"
#include "physics/constraint/JacobiSolver.h"
#include "physics/constraint/PrioritizedSolver.h"
#include "physics/constraint/SweepSolver.h"
#include "util/Assert.h"
#include "util/LexCast.h"
#include "util/Profiler.h"

namespace physics
{

namespace
{

const char* const kRunSolver = "void physics::Simulation::RunSolver(bool)";

// SPOOK's coefficients for a constraint of stiffness k relaxing over d steps of length h.
void SetSpook(SolverCoefficients& group, math::real h, math::real k, math::real d)
{
    // With h = 0.01, k = 1000000 and d = 3 the shared divisor 1 + 4 * d is 13, giving distance
    // 30.8, velocity 0.923 and regularization 0.0031. Both h and k must be nonzero; a larger k
    // lowers the regularization alone.
    group.distance = 4 / (h * (1 + 4 * d));
    group.velocity = 4 * d / (1 + 4 * d);
    group.acceleration = 0;
    group.regularization = 4 / (h * h * k * (1 + 4 * d));
}

// No softening here: 1 / h, or 100 for h = 0.01, asks for the velocity that closes the whole
// position error in one step.
void SetAdHoc(SolverCoefficients& group, math::real h)
{
    group.distance = 1 / h;
    group.velocity = 0;
    group.acceleration = 0;
    group.regularization = 0;
}

} // namespace

void Simulation::CalcSolverCoefficients(StepContext& step)
{
    const math::real h = m_timeDelta.Get();
    ContactCoefficients& contacts = step.contacts;
    HingeCoefficients& joints = step.joints;
    SolverCoefficients& cables = step.cableCoefficients;
    if (m_adHocSolver.Get())
    {
        SetAdHoc(contacts, h);
        SetAdHoc(joints, h);
        SetAdHoc(cables, h);
    }
    else
    {
        SetSpook(contacts, h, m_solveConstant.Get(), m_solveDcontacts.Get());
        SetSpook(joints, h, m_solveConstant.Get(), m_solveDconstraints.Get());
        SetSpook(cables, h, m_solveConstCables.Get(), m_solveDCables.Get());
    }
    // The setters above write only the four shared weights, so what the derived groups add is
    // filled in here.
    joints.timeStep = h;
    contacts.targetPenetration = m_targetPenetration.Get();
    contacts.maxPositionCorrection = m_maxPositionCorrection.Get();
    contacts.warmStart = m_warmStart.Get();
    contacts.warmStartFactor = m_warmStartFactor.Get();
    joints.maxPositionCorrection = contacts.maxPositionCorrection;
    joints.warmStart = contacts.warmStart;
    joints.warmStartFactor = contacts.warmStartFactor;
    for (SolverCoefficients* group : {static_cast<SolverCoefficients*>(&contacts),
                                      static_cast<SolverCoefficients*>(&joints), &cables})
    {
        // These factors scale both kinds of coefficients, but a weight the ad hoc setter left at 0
        // stays 0 under a finite factor.
        group->distance *= m_solveDistFactor.Get();
        group->velocity *= m_solveVelFactor.Get();
        group->acceleration *= m_solveAccFactor.Get();
        group->regularization *= m_solveRegularizationFactor.Get();
    }
    // Kept for the next step, whose contacts are started with this value before the solver runs
    // again.
    m_contactRegularization = contacts.regularization;
}

// No constraint writes a velocity: impulses add to the velocity changes, which the forces of
// the step seed and which reach the velocities once, at the end.
void Simulation::RunSolver(StepContext& step, bool full)
{
    const util::ProfileScope scope("RunSolver");
    CalcSolverCoefficients(step);
    InitVelocityChanges(step.timeStep);
    ConstraintList constraints;
    CollectConstraints(step, constraints);
    PASS_ON_AS(kRunSolver, InitConstraints(step, constraints));
    ClearSolverConstraints();
    PASS_ON_AS(kRunSolver, RunChosenSolver(step, constraints));
    ClearSolverConstraints();
    PASS_ON_AS(kRunSolver, ExitConstraints(constraints));
    {
        const util::ProfileScope listeners("Pre-int listeners");
        // Listeners still find the velocities from before the solve, as the changes are pending
        // until the end.
        CallStepListeners(m_preIntListeners, 0, full);
    }
    if (full)
        ApplyVelocityChanges();
}

void Simulation::InitVelocityChanges(math::real h)
{
    const util::ProfileScope scope("Init bodies");
    for (AbstractBody* body : m_stepObjects)
    {
        // Inverse mass 0.5, force 10 and h = 0.01 seed a change of 0.05; assigning instead of
        // adding drops the previous step's result.
        body->m_velChange = h * body->m_force * InverseMass(body);
        body->m_angVelChange = h * body->m_torque * InverseInertia(body);
    }
}

void Simulation::CollectConstraints(const StepContext& step, ConstraintList& constraints) const
{
    const util::ProfileScope scope("Collecting constraints");
    constraints.reserve(m_constraints.size() + m_contacts.size() + m_cables.size());
    for (const ConstraintPtr& constraint : m_constraints)
        constraints.push_back(constraint.Get());
    for (const ContactPtr& contact : m_contacts)
        constraints.push_back(contact.Get());
    if (step.cables)
        for (const CablePtr& cable : m_cables)
            constraints.push_back(cable.Get());
}

// A rejected constraint gives its place to the last one, which is asked in turn.
void Simulation::InitConstraints(const StepContext& step, ConstraintList& constraints)
{
    const util::ProfileScope scope("SolveInit");
    size_t i = 0;
    while (i < constraints.size())
    {
        if (constraints[i]->SolveInit(step))
        {
            ++i;
            continue;
        }
        // With A, B, C in the list and A rejected, it becomes C, B and i stays 0, so C is asked
        // next. A rejected last entry is assigned to itself and popped, which ends the loop.
        constraints[i] = constraints.back();
        constraints.pop_back();
    }
}

void Simulation::ClearSolverConstraints()
{
    for (AbstractBody* body : m_stepObjects)
        body->m_solverConstraints.clear();
}

void Simulation::RunChosenSolver(const StepContext& step, const ConstraintList& constraints)
{
    switch (step.solver)
    {
    case SOLVER_PRIORITIZED:
        PrioritizedSolver(step, m_stepObjects, constraints).Solve();
        break;
    case SOLVER_SWEEP:
        SweepSolver(step, constraints).Solve();
        break;
    case SOLVER_JACOBI:
        JacobiSolver(step, constraints).Solve();
        break;
    case SOLVER_GAUSS_SEIDEL:
        GaussSeidelSolver(step, constraints, m_contactArrays).Solve();
        break;
    }
}

// Rejected constraints have already left the list, so only those whose SolveInit accepted are
// closed.
void Simulation::ExitConstraints(const ConstraintList& constraints)
{
    const util::ProfileScope scope("SolveExit");
    for (Constraint* constraint : constraints)
        constraint->SolveExit();
}

// A velocity that the sum leaves as it was is not stored; a NaN counts as a change. The step
// length is read anew: the listeners before may have changed it.
void Simulation::ApplyVelocityChanges()
{
    const util::ProfileScope scope("Applying velchanges");
    const math::real h = m_timeDelta.Get();
    for (AbstractBody* body : m_stepObjects)
    {
        if (IsImmovable(body))
            continue;
        const math::Vec2 vel = body->m_vel + body->m_velChange;
        if (!(vel.x == body->m_vel.x && vel.y == body->m_vel.y))
        {
            body->m_vel = vel;
            body->Refresh();
        }
        const math::real angVel = body->m_angVel + body->m_angVelChange;
        if (!(angVel == body->m_angVel))
        {
            body->m_angVel = angVel;
            body->Refresh();
        }
        // The mean force that explains the whole change, applied forces and constraints together:
        // mass 2 and a change of 0.05 over h = 0.01 record 10. It is stored even when the velocity
        // stayed the same.
        const AppliedForce record = {math::Vec2(0, 0), body->m_mass * body->m_velChange / h,
                                     FORCE_VELOCITY_CHANGE};
        body->m_appliedForces.push_back(record);
    }
}

} // namespace physics
