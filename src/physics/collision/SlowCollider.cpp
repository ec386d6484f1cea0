/*
 * Finds contacts by trying pairs directly. AssignBodies sorts the shapes by concrete type into
 * flat lists and has to run before Collide, which tries the lists against each other and hands the
 * caller's contact list to the pair routines without clearing it. Circles keep their centre and
 * radius from the time of assignment, while the particles' positions are read during Collide, so a
 * moved circle needs a new AssignBodies. Particles go last, against shapes that pass a bounding
 * test around the water and take part in water collisions.
 */
#include "physics/collision/SlowCollider.h"

#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/collision/PairCollision.h"
#include "physics/water/WaterSettings.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <cmath>

namespace physics
{

namespace
{

// The filter of the narrow phase; a shape without a body never collides.
bool MayCollide(AbstractBody* bodyA, Geom* a, AbstractBody* bodyB, Geom* b)
{
    return bodyA && bodyB && Collider::ShouldCollide(bodyA, a, bodyB, b);
}

template <class A, class B>
void CollideIfAllowed(void (*routine)(A*, B*, FastContactList&), A* a, B* b, FastContactList& list)
{
    if (MayCollide(a->GetBodyPtr(), a, b->GetBodyPtr(), b))
        routine(a, b, list);
}

// Every pair (i, j), i < j, of one list.
template <class Entry, class Collide>
void EveryPairWithin(const std::vector<Entry>& entries, const Collide& collide)
{
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            collide(entries[i], entries[j]);
}

// An axis-aligned box as an oriented one.
math::OBB2D AlignedBox(const math::Vec2& min, const math::Vec2& max)
{
    math::OBB2D box;
    box.center = (min + max) * 0.5f;
    box.axis1 = math::Vec2(1, 0);
    box.axis2 = math::Vec2(0, 1);
    box.halfExtents = (max - min) * 0.5f;
    return box;
}

// Reads the box's centre and half extents but not its axes, so the box has to be axis-aligned, as
// AlignedBox makes it. ex and ey are how far the circle's centre lies beyond the sides, negative
// between them.
bool CircleMeetsBox(math::real x, math::real y, math::real r, const math::OBB2D& box)
{
    const math::real ex = std::fabs(x - box.center.x) - box.halfExtents.x;
    if (ex > r)
        return false;
    const math::real ey = std::fabs(y - box.center.y) - box.halfExtents.y;
    if (ey > r)
        return false;
    // Past both sides the corner is nearest. For a box of half extents 1 at the origin and a
    // circle of radius 1 at (1.8, 1.8), ex and ey are 0.8 and pass alone, but 1 is not above 1.28,
    // so they miss.
    if (ex > 0 && ey > 0)
        return math::Sqr(r) > math::Sqr(ex) + math::Sqr(ey);
    return true;
}

// A finite shape near enough to the particles' box to be tested against each of them.
bool NearWater(const Geom& shape, const math::OBB2D& water)
{
    const math::Vec3 circle = shape.GetBoundingCircle();
    if (!CircleMeetsBox(circle.x, circle.y, circle.z, water))
        return false;
    const math::OBB2D own = shape.GetOBB();
    // Two rectangles are apart exactly when one of their four side directions separates them, so
    // these axes suffice.
    for (const math::Vec2& axis : {water.axis1, water.axis2, own.axis1, own.axis2})
        if (math::SeparatedOnAxis(water, own, axis))
            return false;
    return shape.GetCollideWater();
}

} // namespace

SlowCollider::SlowCollider() : m_waterMargin(0) {}

void SlowCollider::AssignBodies(const BodyList& bodies, const ParticleList& particles)
{
    const util::ProfileScope profile("SlowCollider::AssignBodies");
    m_planeList.clear();
    m_polygonList.clear();
    m_circleList.clear();
    m_boxList.clear();
    m_particleList.clear();
    m_particleList.reserve(particles.size());
    for (const ParticlePtr& particle : particles)
        m_particleList.push_back(particle.Get());
    // Read once here: a change of the radius in the settings takes effect at the next
    // AssignBodies.
    m_waterMargin = 0.1f * g_waterSettings.radius;

    for (const BodyPtr& body : bodies)
    {
        const GeomSet geoms = body->GetGeoms();
        for (auto g = geoms.begin(); g != geoms.end(); ++g)
        {
            CODE_ASSERT((*g)->GetBody());
            Geom* geom = g->Get();
            AbstractBody* owner = geom->GetBodyPtr();
            // The first cast that succeeds picks the list, so a shape lands in at most one; a
            // shape of none of these four types takes no part in the collisions.
            if (Polygon* polygon = dynamic_cast<Polygon*>(geom))
                m_polygonList.push_back({owner, polygon});
            else if (Circle* circle = dynamic_cast<Circle*>(geom))
            {
                const math::Vec3 c = circle->GetBoundingCircle();
                m_circleList.push_back({owner, circle, c.x, c.y, c.z});
            }
            else if (Plane* plane = dynamic_cast<Plane*>(geom))
                m_planeList.push_back(plane);
            else if (Box* box = dynamic_cast<Box*>(geom))
                m_boxList.push_back(box);
        }
    }
}

void SlowCollider::Collide(FastContactList& list)
{
    const util::ProfileScope profile("SlowCollider::Collide");
    CollidePlanes(list);
    CollideSameTypes(list);
    CollideMixedTypes(list);
    // Without particles the water's box would stay inverted, from plus to minus infinity, and its
    // centre would be NaN.
    if (!m_particleList.empty())
        CollideWater(list);
}

// Planes never meet planes.
void SlowCollider::CollidePlanes(FastContactList& list) const
{
    const util::ProfileScope profile("Plane");
    for (Plane* plane : m_planeList)
    {
        AbstractBody* body = plane->GetBodyPtr();
        for (const CircleEntry& c : m_circleList)
            if (MayCollide(body, plane, c.body, c.geom))
                CollideCirclePlaneAt(plane, c.geom, c.Disc(), list);
        for (const PolygonEntry& p : m_polygonList)
            if (MayCollide(body, plane, p.body, p.geom))
                CollidePlanePolygon(plane, p.geom, list);
        for (Box* box : m_boxList)
            CollideIfAllowed(CollideBoxPlane, plane, box, list);
    }
}

void SlowCollider::CollideSameTypes(FastContactList& list) const
{
    {
        const util::ProfileScope profile("Polygon-Polygon");
        EveryPairWithin(m_polygonList,
                        [&](const PolygonEntry& a, const PolygonEntry& b)
                        {
                            if (MayCollide(a.body, a.geom, b.body, b.geom))
                                CollidePolygonPolygonFull(a.geom, b.geom, list);
                        });
    }
    {
        const util::ProfileScope profile("Circle-Circle");
        EveryPairWithin(m_circleList,
                        [&](const CircleEntry& a, const CircleEntry& b)
                        {
                            if (MayCollide(a.body, a.geom, b.body, b.geom))
                                CollideCircleCircleAt(a.geom, a.Disc(), b.geom, b.Disc(), list);
                        });
    }
}

// Together with CollidePlanes and CollideSameTypes this covers each pairing of the four shape
// types once, planes against planes left out. Boxes against boxes are handled here too, not in
// CollideSameTypes.
void SlowCollider::CollideMixedTypes(FastContactList& list) const
{
    {
        const util::ProfileScope profile("Circle-Polygon");
        for (const CircleEntry& c : m_circleList)
            for (const PolygonEntry& p : m_polygonList)
                if (MayCollide(c.body, c.geom, p.body, p.geom))
                    CollideCirclePolygon(c.geom, p.geom, list);
    }
    {
        const util::ProfileScope profile("Box-Box");
        EveryPairWithin(m_boxList,
                        [&](Box* a, Box* b) { CollideIfAllowed(CollideBoxBox, a, b, list); });
    }
    {
        const util::ProfileScope profile("Box-Polygon");
        for (Box* box : m_boxList)
            for (const PolygonEntry& p : m_polygonList)
                if (MayCollide(box->GetBodyPtr(), box, p.body, p.geom))
                    CollideBoxPolygonFull(box, p.geom, list);
    }
    {
        const util::ProfileScope profile("Box-Circle");
        for (Box* box : m_boxList)
            for (const CircleEntry& c : m_circleList)
                if (MayCollide(box->GetBodyPtr(), box, c.body, c.geom))
                    CollideBoxCircleAt(box, c.geom, c.Disc(), list);
    }
}

void SlowCollider::CollideWater(FastContactList& list) const
{
    const util::ProfileScope profile("Water");
    math::OBB2D water;
    {
        const util::ProfileScope step("Creating BB");
        // Inverted at first, so that the first particle sets both corners. fmin and fmax return
        // the other operand when one is NaN, so a single bad position does not spoil the box.
        math::Vec2 min(math::Infinity(), math::Infinity());
        math::Vec2 max(-math::Infinity(), -math::Infinity());
        for (const Particle* particle : m_particleList)
        {
            min = math::Vec2(std::fmin(min.x, particle->m_pos.x),
                             std::fmin(min.y, particle->m_pos.y));
            max = math::Vec2(std::fmax(max.x, particle->m_pos.x),
                             std::fmax(max.y, particle->m_pos.y));
        }
        // A particle makes contact while closer than the margin, so a shape almost that far
        // outside the box of the centres still has to be found.
        const math::Vec2 margin(m_waterMargin, m_waterMargin);
        water = AlignedBox(min - margin, max + margin);
    }
    {
        const util::ProfileScope step("Plane-Water");
        for (Plane* plane : m_planeList)
        {
            const math::Vec3& e = plane->GetEquation();
            // How far the water's box extends from its centre along the plane's normal. For the
            // plane y = 0 with its normal up and a half height of 2, a centre at y = 5 is skipped
            // and one at y = 1 is tested. Water wholly behind the plane passes too, as the
            // distance below keeps its sign.
            const math::real reach =
                std::fabs(e.x) * water.halfExtents.x + std::fabs(e.y) * water.halfExtents.y;
            if (e.x * water.center.x + e.y * water.center.y + e.z <= reach &&
                plane->GetCollideWater())
                CollideParticles(plane, list);
        }
    }
    {
        const util::ProfileScope step("Circle-Water");
        for (const CircleEntry& c : m_circleList)
            if (CircleMeetsBox(c.x, c.y, c.radius, water) && c.geom->GetCollideWater())
                CollideParticles(c.geom, list);
    }
    {
        const util::ProfileScope step("Poly-Water");
        for (const PolygonEntry& p : m_polygonList)
            if (NearWater(*p.geom, water))
                CollideParticles(p.geom, list);
    }
    {
        const util::ProfileScope step("Box-Water");
        for (Box* box : m_boxList)
            if (NearWater(*box, water))
                CollideParticles(box, list);
    }
}

// Particles do not go through MayCollide; the callers ask GetCollideWater of the shape instead,
// and do so once before this loop rather than for each particle.
void SlowCollider::CollideParticles(Geom* shape, FastContactList& list) const
{
    for (Particle* particle : m_particleList)
    {
        const math::Vec2 p = particle->m_pos;
        const math::real d = shape->Distance(p);
        // With a margin of 0.1, a distance of 0.04 gives the contact a depth of 0.06, and a
        // distance of 0.1 or more gives no contact. The particle stands as both body and shape of
        // the first side.
        if (d < m_waterMargin)
            CreateContact(list, particle, particle, shape->GetBodyPtr(), shape, 0, p,
                          -shape->Normal(p), m_waterMargin - d);
    }
}

} // namespace physics
