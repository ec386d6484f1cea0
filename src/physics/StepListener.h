#pragma once

#include "math/Math.h"
#include "physics/Forward.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

namespace physics
{

// Told, inside every step, that simulated time advanced.
class StepListener : public util::Pointee
{
public:
    ~StepListener() override;

    // Stage 0 from the solver run, 1 after the step; the step length is 0 for a step that
    // is not full.
    virtual void OnStep(int stage, math::real stepLength) = 0;
};

using StepListenerSet = util::HashSet_Closed<StepListenerPtr>;

} // namespace physics
