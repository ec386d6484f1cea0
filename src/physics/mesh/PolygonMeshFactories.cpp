/*
 * Funnels mesh requests into the shared PolygonManager: two box corners become an outline, an
 * outline becomes a one-entry surface list, and the list goes to Create.
 */
#include "physics/mesh/PolygonMeshFactories.h"

#include "geom/Simplify.h"
#include "physics/mesh/PolygonManager.h"

#include <utility>

namespace physics
{

PolygonMeshPtr MakePolygonMesh(const geom::SurfaceList& surfaces, PolygonMesh::Flags flags,
                               math::Vec2* offset)
{
    return PolygonManager::GetInstance()->Create(surfaces, flags, offset);
}

PolygonMeshPtr MakePolygonMesh(const math::Vec2List& outline, math::Vec2* offset)
{
    return MakePolygonMesh(geom::SurfaceList{outline}, 0, offset);
}

PolygonMeshPtr MakeBoxMesh(math::real x0, math::real y0, math::real x1, math::real y1,
                           math::Vec2* offset)
{
    return MakePolygonMesh(BoxOutline(x0, y0, x1, y1), offset);
}

math::Vec2List BoxOutline(math::real x0, math::real y0, math::real x1, math::real y1)
{
    // Ordering each axis keeps the winding counter-clockwise: (3, 0) and (1, 2) become (1, 0) and
    // (3, 2). Flipped on one axis only, the outline would run clockwise, and PolygonMesh throws on
    // wrong winding.
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    const math::Vec2 corners[4] = {math::Vec2(x0, y0), math::Vec2(x1, y0), math::Vec2(x1, y1),
                                   math::Vec2(x0, y1)};
    math::Vec2List outline;
    // The modulo closes the loop: side 3 runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        geom::BoxToPolygon(outline, corners[i], corners[(i + 1) % 4]);
    return outline;
}

} // namespace physics
