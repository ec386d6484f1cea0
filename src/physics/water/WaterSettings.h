#pragma once

#include "math/Math.h"

namespace physics
{

// The "SPH" settings that particles, collision and the water's kernels read, as plain data:
// the water model keeps g_waterSettings equal to its attributes, and the initial values are
// their defaults.
struct WaterSettings
{
    // Particle radius r; the influence radius is r times "influence".
    math::real radius = 0.05f;
    math::real influence = 2.0f;
    math::real density = 1.0f;
    math::real friction = 0.01f;
    math::real restitution = 0.0f;
    bool geometryFields = false;
    bool nonPenetration = true;
    math::real geomFieldOffset = 0.6f;
    math::real kernelMultiplier = 1.0f;
};

// Main thread; read by the narrow phase's pooled threads, which nothing writes it during.
inline WaterSettings g_waterSettings;

} // namespace physics
