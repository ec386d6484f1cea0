/*
 * Keeps the contact listener's destructor out of line, in one place.
 */
#include "physics/body/CollideListener.h"

namespace physics
{

CollideListener::~CollideListener() = default;

} // namespace physics
