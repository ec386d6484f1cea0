/*
 * Defines the listener's defaulted virtual destructor outside its class definition.
 */
#include "physics/StepListener.h"

namespace physics
{

StepListener::~StepListener() = default;

} // namespace physics
