#pragma once

#include "math/Math.h"
#include "math/Vector2.h"
#include "physics/Forward.h"
#include "physics/mesh/LineID.h"

#include <cstdint>

namespace physics
{

// A cell of the grid the closest-edge map is built on.
struct BuildCell
{
    // Visit mark of the worm that last stood here.
    uint32_t stamp;
    LineID closest;
    // Squared distance from the cell centre to the closest edge, biased against the outer side.
    float sqDist;

    BuildCell() : stamp(0xffffffffu), closest(), sqDist(math::REAL_INFINITY) {}

    // Takes the candidate edge when it lies strictly closer to the centre q than the current one.
    bool TryLine(const math::Vec2& q, LineID candidate, const PolygonMesh& mesh);
};

} // namespace physics
