#pragma once

#include "geom/Poly.h"
#include "physics/mesh/PolygonMesh.h"

namespace physics
{

// Meshes from the cache, so equal outlines share one. offset, when given, receives the shift
// from the mesh's coordinates to the outline's (see PolygonManager::Create).
PolygonMeshPtr MakePolygonMesh(const geom::SurfaceList& surfaces, PolygonMesh::Flags flags,
                               math::Vec2* offset = nullptr);
// One outline without holes; the maps are built at once.
PolygonMeshPtr MakePolygonMesh(const math::Vec2List& outline, math::Vec2* offset = nullptr);
// The rectangle between two corners given in any order.
PolygonMeshPtr MakeBoxMesh(math::real x0, math::real y0, math::real x1, math::real y1,
                           math::Vec2* offset = nullptr);

// The outline MakeBoxMesh asks for: counter-clockwise from the lower left corner, four points
// a side, close to the corners and at the middle.
math::Vec2List BoxOutline(math::real x0, math::real y0, math::real x1, math::real y1);

} // namespace physics
