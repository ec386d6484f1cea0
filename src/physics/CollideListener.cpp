/*
 * Defines the collision listener's destructor out of line, with default behaviour.
 */
#include "physics/CollideListener.h"

namespace physics
{

CollideListener::~CollideListener() = default;

} // namespace physics
