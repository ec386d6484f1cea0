#pragma once

#include "geom/Poly.h"
#include "math/BoundingBox2.h"

namespace geom
{

// The resolution of the polygon collision-mesh grid, until the simulation hands in its own.
constexpr math::Vec2i kDefaultPolygonMeshSize(128, 128);

// Drops vertices closer than one mesh cell (the reference box's diagonal over the larger
// component of meshSize) to the previous kept vertex when they barely turn the contour.
// Returns true when a vertex was dropped; a result of 2 points or fewer is replaced by a copy.
bool SimplifyPolygon(math::Vec2List& out, const math::Vec2List& in, const math::BoundingBox2& box,
                     const math::Vec2i& meshSize = kDefaultPolygonMeshSize);
// Against the input's own bounding box.
bool SimplifyPolygon(math::Vec2List& out, const math::Vec2List& in,
                     const math::Vec2i& meshSize = kDefaultPolygonMeshSize);
// Every contour against the box of the outline.
bool SimplifySurfaces(SurfaceList& out, const SurfaceList& in,
                      const math::Vec2i& meshSize = kDefaultPolygonMeshSize);

// No edge longer than a sixteenth of the diagonal of the outline's bounding box.
SurfaceList AssertMaxDistSurfaces(const SurfaceList& in);

// Moves every vertex by `distance` along its averaged outward normal: positive distances grow a
// counter-clockwise outline and shrink its clockwise holes. Corners are not corrected.
void OffsetSurfaces(SurfaceList& out, const SurfaceList& in, math::real distance);
// Cuts off the small loops an offset makes where a contour turns back within a few vertices:
// where an edge crosses one of the next kOffsetLoopSpan edges, the vertices between them give
// way to the crossing point. Crossings of parts farther apart stay. Returns true when a loop
// was cut.
constexpr size_t kOffsetLoopSpan = 8;
bool CutOffsetLoops(SurfaceList& surfaces);

// Appends one side of a box from a towards b, with extra vertices near both ends and in the
// middle; b itself starts the next side.
void BoxToPolygon(math::Vec2List& out, math::Vec2 a, math::Vec2 b);

} // namespace geom

// Subdivides the edges so that none is longer than maxDist. A maximum that is not a positive
// finite number adds no points; zero-length edges are dropped either way.
math::Vec2List AssertMaxDist(const math::Vec2List& in, math::real maxDist, bool closed);

namespace geom
{
using ::AssertMaxDist;
}
