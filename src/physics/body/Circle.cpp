/*
 * Builds a disc by passing its type tag to Circular.
 */
#include "physics/body/Circle.h"

namespace physics
{

Circle::Circle(math::real radius, const math::Vec2& position)
    : Circular(TYPE_CIRCLE, radius, position)
{
}

Circle::~Circle() = default;

} // namespace physics
