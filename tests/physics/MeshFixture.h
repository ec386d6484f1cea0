/*
 * Builds contours and polygon meshes for the mesh tests and resets the settings those meshes read.
 * A test hands a SurfaceList, such as UnitSquare(), to Make, which puts the new mesh in its smart
 * pointer at once. The destructor restores the settings, so what one test changes does not reach
 * the next.
 */
#pragma once

#include "PhysicsFixture.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/water/SPH.h"
#include "support/Contours.h"

#include <initializer_list>

namespace testsupport
{

// Counter-clockwise, centred on the given point.
inline math::Vec2List Rectangle(float width, float height, math::Vec2 centre = math::Vec2(0, 0))
{
    const float x = width / 2, y = height / 2;
    return Contour({centre + math::Vec2(-x, -y), centre + math::Vec2(x, -y),
                    centre + math::Vec2(x, y), centre + math::Vec2(-x, y)});
}

inline math::Vec2List Reversed(const math::Vec2List& contour)
{
    math::Vec2List out;
    // The comparison comes before the decrement, so index 0 is still copied and an empty contour
    // yields an empty list although the index is unsigned.
    for (size_t i = contour.size(); i-- > 0;)
        out.push_back(contour[i]);
    return out;
}

inline geom::SurfaceList UnitSquare()
{
    return geom::SurfaceList{Rectangle(1, 1)};
}

// Meshes read "Sim".polygonMeshSize and the water settings; every test starts from and goes
// back to their defaults.
class MeshTest : public PhysicsTest
{
protected:
    ~MeshTest() override
    {
        m_sim.m_polygonMeshSize = math::Vec2i(128, 128);
        m_sph.m_geometryFields = false;
    }

    static physics::PolygonMeshPtr Make(const geom::SurfaceList& surfaces,
                                        physics::PolygonMesh::Flags flags = 0)
    {
        return physics::PolygonMeshPtr(new physics::PolygonMesh(surfaces, flags));
    }

    physics::SPH& m_sph = *physics::SPH::GetInstance();
};

} // namespace testsupport
