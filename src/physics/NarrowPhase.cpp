/*
 * Turns candidate pairs of shapes into contacts. A Collider takes the water settings once, filters
 * a pair and picks the routine for its two shape types from a table, while a particle meeting a
 * shape goes to CollideWater instead. Planes are tested apart from the pair set, against the swept
 * shapes, with the same filter. New contacts end up as plain pointers in the caller's list, so
 * whoever supplies the list must delete them, as GeomsTouch does.
 */
#include "physics/NarrowPhase.h"

#include "logging/Log.h"
#include "physics/Box.h"
#include "physics/Circle.h"
#include "physics/Contact.h"
#include "physics/PairCollision.h"
#include "physics/Particle.h"
#include "physics/Plane.h"
#include "physics/Polygon.h"
#include "physics/SPH.h"
#include "util/Profiler.h"
#include "util/SafeDelete.h"

#include <utility>

namespace physics
{

namespace
{

// The two shape types of a routine, read from its signature.
template <class Routine> struct RoutineShapes;
// Matches only a function taking two shape pointers and the contact list, so a routine of another
// form in the table fails to compile.
template <class A, class B> struct RoutineShapes<void (*)(A*, B*, FastContactList&)>
{
    using First = A;
    using Second = B;
};

// Filters the pair in its own order, then hands it to the routine in the routine's order.
template <auto Routine, bool swapped>
void FilterAndCollide(AbstractGeom* first, AbstractGeom* second, FastContactList& list, bool force)
{
    using Shapes = RoutineShapes<decltype(Routine)>;
    // A forced test skips the filter, which lets GeomsTouch ask about shapes that would normally
    // pass through each other. The casts to Geom hold because Collide sends no particle here.
    if (!force && !Collider::ShouldCollide(static_cast<Geom*>(first), static_cast<Geom*>(second)))
        return;
    // Swapped after the filter and before the casts below, which rely on the routine's own
    // argument order.
    if (swapped)
        std::swap(first, second);
    Routine(static_cast<typename Shapes::First*>(first),
            static_cast<typename Shapes::Second*>(second), list);
}

template <auto Routine> constexpr Collider::PairFunction InOrder = FilterAndCollide<Routine, false>;
// For a pair that arrives in the opposite order to the routine's parameters: box and plane go to
// CollideBoxPlane, which takes the plane first.
template <auto Routine> constexpr Collider::PairFunction Swapped = FilterAndCollide<Routine, true>;

constexpr int kTypeCount = 6;

// Both orders of a mixed pair have a row, so callers need not sort their shapes. Plane against
// plane has none and therefore makes no contact.
const struct
{
    int first;
    int second;
    Collider::PairFunction collide;
} kDispatchTable[] = {
    {AbstractGeom::TYPE_BOX, AbstractGeom::TYPE_BOX, InOrder<CollideBoxBox>},
    {AbstractGeom::TYPE_BOX, AbstractGeom::TYPE_CIRCLE, InOrder<CollideBoxCircle>},
    {AbstractGeom::TYPE_BOX, AbstractGeom::TYPE_PLANE, Swapped<CollideBoxPlane>},
    {AbstractGeom::TYPE_BOX, AbstractGeom::TYPE_POLYGON, InOrder<CollideBoxPolygon>},
    {AbstractGeom::TYPE_CIRCLE, AbstractGeom::TYPE_BOX, Swapped<CollideBoxCircle>},
    {AbstractGeom::TYPE_CIRCLE, AbstractGeom::TYPE_CIRCLE, InOrder<CollideCircleCircle>},
    {AbstractGeom::TYPE_CIRCLE, AbstractGeom::TYPE_PLANE, Swapped<CollideCirclePlane>},
    {AbstractGeom::TYPE_CIRCLE, AbstractGeom::TYPE_POLYGON, InOrder<CollideCirclePolygon>},
    {AbstractGeom::TYPE_PLANE, AbstractGeom::TYPE_BOX, InOrder<CollideBoxPlane>},
    {AbstractGeom::TYPE_PLANE, AbstractGeom::TYPE_CIRCLE, InOrder<CollideCirclePlane>},
    {AbstractGeom::TYPE_PLANE, AbstractGeom::TYPE_POLYGON, InOrder<CollidePlanePolygon>},
    {AbstractGeom::TYPE_POLYGON, AbstractGeom::TYPE_BOX, Swapped<CollideBoxPolygon>},
    {AbstractGeom::TYPE_POLYGON, AbstractGeom::TYPE_CIRCLE, Swapped<CollideCirclePolygon>},
    {AbstractGeom::TYPE_POLYGON, AbstractGeom::TYPE_PLANE, Swapped<CollidePlanePolygon>},
    {AbstractGeom::TYPE_POLYGON, AbstractGeom::TYPE_POLYGON, InOrder<CollidePolygonPolygon>},
};

// A particle is its own body.
AbstractBody* BodyOf(AbstractGeom* geom)
{
    if (geom->GetType() == AbstractGeom::TYPE_PARTICLE)
        return geom;
    return static_cast<Geom*>(geom)->GetBodyPtr();
}

// A missing body counts as immovable, like a static one or one whose inverse mass is 0.
bool IsMovable(const AbstractBody* body)
{
    return body && !body->m_static && body->m_massInv != 0;
}

bool IsParticle(const AbstractGeom* geom)
{
    return geom->GetType() == AbstractGeom::TYPE_PARTICLE;
}

} // namespace

// The settings are read here once, so a collider must be built anew to see a change. The dispatch
// table starts out all null, which marks the pairs without a routine.
Collider::Collider() : m_dispatch()
{
    const SPH& sph = *SPH::GetInstance();
    const math::real radius = sph.m_radius.Get();
    m_geometryFields = sph.m_geometryFields.Get();
    // With non-penetration off the limit is minus infinity, which no distance lies below, so
    // CollideWater makes no solver contact. With it on and a radius of 0.05 the limit is 0.005.
    m_nonPenetrationDistance = sph.m_nonPenetration.Get() ? 0.1f * radius : -math::Infinity();
    // With fields on, an offset of 0.6, a radius of 0.05 and an influence of 2 give a field 0.06
    // deep; with them off only particles inside the shape get past the distance test.
    m_fieldDistance =
        m_geometryFields ? sph.m_geomFieldOffset.Get() * radius * sph.m_influence.Get() : 0;
    // The slot is the first type times 6 plus the second, so types 2 and 3 share slot 15. Collide
    // must compute the same index, and a type number of 6 or more would need a larger kTypeCount.
    for (const auto& row : kDispatchTable)
        m_dispatch[row.first * kTypeCount + row.second] = row.collide;
}

// Hetero shapes of one layer set keep apart unless exactly one of them meets water; a joint
// switches its two shapes off through the no-collide counters.
bool Collider::ShouldCollide(AbstractBody* bodyA, Geom* a, AbstractBody* bodyB, Geom* b)
{
    if (a->GetHeteroCollide() && b->GetHeteroCollide() &&
        a->GetCollideSet() == b->GetCollideSet() && a->GetCollideWater() == b->GetCollideWater())
        return false;
    // Only the low seven bits count as layers, and one shared bit is enough: sets 3 and 2 meet,
    // sets 1 and 2 do not.
    if ((a->GetCollideSet() & b->GetCollideSet() & 127) == 0)
        return false;
    // Shapes of one body never collide with each other; two shapes without a body are stopped here
    // as well.
    if (bodyA == bodyB)
        return false;
    // A contact between two immovable bodies could push neither of them.
    if (!IsMovable(bodyA) && !IsMovable(bodyB))
        return false;
    return !a->IsNoCollide(b);
}

bool Collider::ShouldCollide(Geom* a, Geom* b)
{
    return ShouldCollide(a->GetBodyPtr(), a, b->GetBodyPtr(), b);
}

void Collider::Collide(AbstractGeom* a, AbstractGeom* b, FastContactList& list, bool force) const
{
    const int type0 = a->GetType();
    const int type1 = b->GetType();
    // The condition text is the report text, so keep it as written.
    // clang-format off
    CODE_ASSERT(type0!=AbstractGeom::TYPE_NO_COLLIDE && type1!=AbstractGeom::TYPE_NO_COLLIDE);
    // clang-format on
    const bool particle0 = type0 == AbstractGeom::TYPE_PARTICLE;
    const bool particle1 = type1 == AbstractGeom::TYPE_PARTICLE;
    // The water path takes the particle first, whichever side it came from, and does not look at
    // force. Two particles match no branch and make no contact here.
    if (particle0 && !particle1)
        CollideWater(static_cast<Particle*>(a), static_cast<Geom*>(b), list);
    else if (!particle0 && !particle1)
    {
        const PairFunction collide = m_dispatch[type0 * kTypeCount + type1];
        if (collide)
            collide(a, b, list, force);
    }
    else if (particle1 && !particle0)
        CollideWater(static_cast<Particle*>(b), static_cast<Geom*>(a), list);
}

void Collider::CollideWater(Particle* particle, Geom* shape, FastContactList& list) const
{
    if (!shape->GetCollideWater())
        return;
    const math::Vec2 p = particle->m_pos;
    const math::real d = shape->Distance(p);
    // Written as a negated less-than so that a distance that is not a number also leaves here.
    if (!(d < m_fieldDistance))
        return;
    const math::Vec2 n = shape->Normal(p);
    // The value handed over is how deep the particle is in the field: at distance 0.04 in a field
    // of 0.06 it is 0.02.
    if (m_geometryFields)
        SPH::GetInstance()->AddGeomContact(particle, shape->GetBodyPtr(), n, m_fieldDistance - d);
    // The particle stands as both body and geometry A, so the normal is turned round to point from
    // it into the shape. At distance -0.001 and a limit of 0.005 the depth is 0.006.
    if (m_nonPenetrationDistance > d)
        CreateContact(list, particle, particle, shape->GetBodyPtr(), shape, 0, p, -n,
                      m_nonPenetrationDistance - d);
}

void AddContact(FastContactList& list, AbstractGeom* a, AbstractGeom* b, size_t feature,
                const math::Vec2& point, const math::Vec2& normal, math::real depth)
{
    CreateContact(list, BodyOf(a), a, BodyOf(b), b, feature, point, normal, depth);
}

// The contact is handed back for further use, but the list's owner is the one to delete it.
Contact* CreateContact(FastContactList& list, AbstractBody* bodyA, AbstractGeom* a,
                       AbstractBody* bodyB, AbstractGeom* b, size_t feature,
                       const math::Vec2& point, const math::Vec2& normal, math::real depth)
{
    Contact* contact = new Contact(bodyA, a, bodyB, b, feature, point, normal, depth);
    try
    {
        list.push_back(contact);
    }
    catch (...)
    {
        // The list did not take the pointer, so nobody else could free the contact.
        delete contact;
        throw;
    }
    return contact;
}

void NarrowPhase::Collide(const GeomPairSet& pairs, FastContactList& list)
{
    const Collider collider;
    for (const GeomPair& pair : pairs)
        collider.Collide(pair.first, pair.second, list, false);
}

void CollidePlanes(const PlaneSet& planes, const SweptGeomSet& geoms, FastContactList& list)
{
    const Collider collider;
    // The set is walked once for each plane, so it is first copied into a flat array.
    util::VectorPOD<AbstractGeom*> swept;
    {
        util::ProfileScope scope("Set -> vector");
        swept.reserve(geoms.size());
        for (AbstractGeom* geom : geoms)
            swept.push_back(geom);
    }
    for (Plane* plane : planes)
        for (AbstractGeom* geom : swept)
        {
            // Must come before the cast to Geom below, since a particle is an AbstractGeom but not
            // a Geom.
            if (IsParticle(geom))
            {
                collider.CollideWater(static_cast<Particle*>(geom), plane, list);
                continue;
            }
            Geom* shape = static_cast<Geom*>(geom);
            // The routines below are called directly, without the table's wrapper, so the filter
            // has to be applied here.
            if (!Collider::ShouldCollide(plane, shape))
                continue;
            switch (geom->GetType())
            {
            case AbstractGeom::TYPE_BOX:
                CollideBoxPlane(plane, static_cast<Box*>(shape), list);
                break;
            case AbstractGeom::TYPE_CIRCLE:
                CollideCirclePlane(plane, static_cast<Circle*>(shape), list);
                break;
            case AbstractGeom::TYPE_POLYGON:
                CollidePlanePolygon(plane, static_cast<Polygon*>(shape), list);
                break;
            default:
                logging::Log(logging::LOG_WARNING, "Plane colliding with unknown geometry");
            }
        }
}

bool GeomsTouch(AbstractGeom* a, AbstractGeom* b)
{
    const Collider collider;
    FastContactList list;
    bool touch = false;
    try
    {
        collider.Collide(a, b, list, true);
    }
    catch (...)
    {
        // The list does not free its contacts, so those made before the failure are deleted before
        // it is passed on.
        for (Contact* contact : list)
            util::SafeDelete(contact);
        throw;
    }
    for (Contact* contact : list)
    {
        // Contacts no deeper than 0.005 do not count: 0.004 is no touch, 0.006 is one. The loop
        // runs on after a hit because the remaining contacts still have to be deleted.
        touch = touch || contact->m_depth > 0.005f;
        util::SafeDelete(contact);
    }
    return touch;
}

} // namespace physics
