#pragma once

#include "math/Math.h"
#include "math/Vector2.h"

namespace physics
{

// The weights one family of constraints builds its biases and soft masses from.
struct SolverCoefficients
{
    // Of the position error.
    math::real distance;
    // Of the relative velocity.
    math::real velocity;
    // Of the relative acceleration.
    math::real acceleration;
    // Added to the inverse effective masses.
    math::real regularization;
};

// The group of the two-body joints, which also need the step length.
struct JointCoefficients : SolverCoefficients
{
    math::real timeStep;
};

// The contacts' group, with the settings their SolveInit reads.
struct ContactCoefficients : SolverCoefficients
{
    math::real targetPenetration;
    math::real maxPositionCorrection;
    bool warmStart;
    math::real warmStartFactor;
};

// The joints' group, with the settings a hinge's SolveInit reads.
struct HingeCoefficients : JointCoefficients
{
    math::real maxPositionCorrection;
    bool warmStart;
    math::real warmStartFactor;
};

// The solver "solver" names.
enum SolverKind
{
    SOLVER_GAUSS_SEIDEL,
    SOLVER_PRIORITIZED,
    SOLVER_SWEEP,
    SOLVER_JACOBI,
};

// What one step depends on: the "Sim" settings as they stood when it began, filled once by
// the world and handed down the pipeline, and the coefficient groups the solver run derives
// from them. Below the world nothing reads the settings during a step.
struct StepContext
{
    // "timeDelta".
    math::real timeStep;
    // The scene's gravity while "gravitySwitch" is on, else none.
    math::Vec2 gravity;

    // The force pass.
    bool airSwitch;
    math::real airFrictionMultiplier;
    math::real airFrictionLinear;
    math::real airFrictionQuadratic;
    math::real rotFrictionLinear;
    math::real airDensity;
    math::real springForce;

    // The solve.
    SolverKind solver;
    // "solveIter" and "solveStiffIter".
    int iterations;
    int stiffIterations;
    // The Gauss-Seidel relaxation blend, "solverSORPre", "solverSORMiddle" and "solverSORPost".
    math::real relaxationPre;
    math::real relaxationMiddle;
    math::real relaxationPost;
    bool presortConstraints;
    bool randomizeConstraints;
    bool warmStart;
    math::real warmStartFactor;
    // Written by the solver run before its constraints are prepared.
    ContactCoefficients contacts;
    HingeCoefficients joints;
    SolverCoefficients cableCoefficients;

    // The cables: "cables" and the "cable…" settings.
    bool cables;
    bool cableLineConstraint;
    bool cableDistanceConstraint;
    bool cableLineInternalize;
    bool cableLineSmartChoice;
    math::real cableMaxMassRatio;
    math::real cableMaxSlack;
    bool cableAdaptiveSlack;
    int cableSafetyDistance;
    math::real cableJacobianScale;
};

} // namespace physics
