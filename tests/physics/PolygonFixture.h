#pragma once

#include "MeshFixture.h"
#include "physics/mesh/PolygonManager.h"

#include <cmath>
#include <random>

namespace testsupport
{

// Meshes go through the cache, which every test leaves empty.
class PolygonTest : public MeshTest
{
protected:
    ~PolygonTest() override
    {
        for (const physics::BodyPtr& body : m_bodies)
            body->SetGeoms(physics::GeomSet());
        m_bodies.clear();
        Cache().Flush();
    }

    static physics::PolygonManager& Cache() { return *physics::PolygonManager::GetInstance(); }

    static physics::PolygonMeshPtr Request(const geom::SurfaceList& surfaces,
                                           physics::PolygonMesh::Flags flags = 0,
                                           math::Vec2* offset = nullptr)
    {
        return Cache().Create(surfaces, flags, offset);
    }
};

// A unit square from the corner, 16 points a side: fine enough that preparation adds none, and
// exact in single precision wherever an integer corner puts it.
inline math::Vec2List FineSquare(const math::Vec2& corner)
{
    const math::Vec2 steps[4] = {math::Vec2(1, 0), math::Vec2(0, 1), math::Vec2(-1, 0),
                                 math::Vec2(0, -1)};
    math::Vec2List out;
    math::Vec2 p = corner;
    for (const math::Vec2& step : steps)
        for (int i = 0; i < 16; ++i)
        {
            out.push_back(p);
            p += step * 0.0625f;
        }
    return out;
}

// A star of the given number of points around the origin, counter-clockwise, each at a
// random distance in [minRadius, maxRadius).
inline math::Vec2List RandomStar(std::mt19937& random, int points, float minRadius, float maxRadius)
{
    std::uniform_real_distribution<float> radius(minRadius, maxRadius);
    math::Vec2List star;
    for (int k = 0; k < points; ++k)
    {
        const float angle = 6.2831853f * float(k) / float(points);
        star.push_back(radius(random) * math::Vec2(std::cos(angle), std::sin(angle)));
    }
    return star;
}

// Both contours, point by point, exactly.
inline bool SameContour(const math::Vec2List& a, const math::Vec2List& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

} // namespace testsupport
