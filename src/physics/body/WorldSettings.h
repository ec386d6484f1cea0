#pragma once

#include "math/Math.h"

namespace physics
{

// The "Sim" settings that shapes, springs, cables and the water read outside the step, as
// plain data: the world keeps g_worldSettings equal to its attributes, and the initial values
// are their defaults. A new shape takes its material from here.
struct WorldSettings
{
    // "defaultBodyDensity", "defaultBodyFriction" and "defaultBodyRestitution".
    math::real bodyDensity = 2.0f;
    math::real bodyFriction = 0.5f;
    math::real bodyRestitution = 0.5f;
    // "springForce", which the constants of a spring follow.
    math::real springForce = 1000.0f;
    // "timeDelta": a spring's energy looks half a step ahead.
    math::real timeStep = 0.01f;
    // "cableMaxMassRation", the mass rule of a cable's links.
    math::real cableMaxMassRatio = 2.0f;
    // "warmStart" and "warmStartFactor", for the water's density constraints.
    bool warmStart = true;
    math::real warmStartFactor = 0.5f;
};

// Main thread.
inline WorldSettings g_worldSettings;

} // namespace physics
