#pragma once

#include "math/Math.h"
#include "math/Vector3.h"
#include "physics/Forward.h"
#include "physics/body/Body.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/water/Particle.h"

#include <vector>

namespace physics
{

// Every contact of a set of bodies and particles without a broad phase: each pair of shape
// lists is tested pair by pair, and every particle against every shape near the water. Its
// cost grows with the product of the list sizes; it serves as the oracle of the fast phases.
class SlowCollider
{
public:
    SlowCollider();

    // Sorts the shapes by type. The caller keeps bodies, shapes and particles alive until the
    // last Collide.
    void AssignBodies(const BodyList& bodies, const ParticleList& particles);
    void Collide(FastContactList& list);

private:
    struct PolygonEntry
    {
        AbstractBody* body;
        Polygon* geom;
    };
    // The circle as it stood when the entry was made.
    struct CircleEntry
    {
        AbstractBody* body;
        Circle* geom;
        math::real x;
        math::real y;
        math::real radius;

        math::Vec3 Disc() const { return math::Vec3(x, y, radius); }
    };

    void CollidePlanes(FastContactList& list) const;
    void CollideSameTypes(FastContactList& list) const;
    void CollideMixedTypes(FastContactList& list) const;
    void CollideWater(FastContactList& list) const;
    // The non-penetration contact of every particle within the water margin of the shape.
    void CollideParticles(Geom* shape, FastContactList& list) const;

    std::vector<Plane*> m_planeList;
    std::vector<PolygonEntry> m_polygonList;
    std::vector<CircleEntry> m_circleList;
    std::vector<Box*> m_boxList;
    std::vector<Particle*> m_particleList;
    math::real m_waterMargin;
};

} // namespace physics
