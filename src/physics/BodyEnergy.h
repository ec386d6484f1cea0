#pragma once

#include "math/Vector2.h"
#include "physics/Forward.h"

namespace physics
{

// Running sums of one group's energy, in double precision.
struct BodyEnergy
{
    double linear;
    double rotational;
    double potential;
};

// Adds the energy of a piece of matter at a world point that moves with the body, measured
// half a step ahead; the potential is taken from the origin along the gravity. A static piece
// (infinite mass or inertia) adds nothing.
void AddBodyEnergy(BodyEnergy& energy, const AbstractBody& body, const math::Vec2& point,
                   math::real mass, math::real inertia);

} // namespace physics
