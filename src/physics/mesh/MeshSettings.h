#pragma once

#include "math/Math.h"
#include "math/Vector2.h"

namespace physics
{

// What a new polygon mesh is built with, as plain data: the grid of "Sim".polygonMeshSize,
// which the world keeps current, and the reach of the water's geometry fields, which the water
// model keeps current. The initial values are those of the default settings.
struct MeshSettings
{
    math::Vec2i gridSize = math::Vec2i(128, 128);
    // The padding the water needs around a mesh: without geometry fields a tenth of the
    // default radius 0.05.
    math::real waterMargin = 0.1f * 0.05f;
};

// Main thread.
inline MeshSettings g_meshSettings;

} // namespace physics
