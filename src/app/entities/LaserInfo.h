#pragma once

#include "math/Vector2.h"
#include "math/Vector3.h"

namespace app
{

// One pending segment of a laser beam: plain data, kept by the thousand in a heap.
struct LaserInfo
{
    // The ends of the beam's cross-section where the segment starts.
    math::Vec2 edgeA;
    math::Vec2 edgeB;
    math::Vec2 origin;
    // Of unit length, or zero.
    math::Vec2 direction;
    // Hue in degrees, saturation, and the value, which is the segment's brightness.
    math::Vec3 hsv;
    // Of the medium the segment runs in; nested media multiply.
    math::real refractiveIndex;
    // The path length from the muzzle to the origin.
    math::real distance;
    // The path length at which the beam was last bent.
    math::real bendDistance;
};

} // namespace app
