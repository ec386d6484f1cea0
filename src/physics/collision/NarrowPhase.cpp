#include "physics/collision/NarrowPhase.h"

#include "logging/Log.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldMembership.h"
#include "physics/collision/PairCollision.h"
#include "physics/constraint/Contact.h"
#include "physics/water/Particle.h"
#include "physics/water/WaterSettings.h"
#include "threads/PhaseWork.h"
#include "util/Profiler.h"
#include "util/SafeDelete.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace physics
{

namespace
{

// The two shape types of a routine, read from its signature.
template <class Routine> struct RoutineShapes;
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
    if (!force && !Collider::ShouldCollide(static_cast<Geom*>(first), static_cast<Geom*>(second)))
        return;
    if (swapped)
        std::swap(first, second);
    Routine(static_cast<typename Shapes::First*>(first),
            static_cast<typename Shapes::Second*>(second), list);
}

template <auto Routine> constexpr Collider::PairFunction InOrder = FilterAndCollide<Routine, false>;
template <auto Routine> constexpr Collider::PairFunction Swapped = FilterAndCollide<Routine, true>;

constexpr int kTypeCount = 6;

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

bool IsMovable(const AbstractBody* body)
{
    return body && !body->m_static && body->m_massInv != 0;
}

bool IsParticle(const AbstractGeom* geom)
{
    return geom->GetType() == AbstractGeom::TYPE_PARTICLE;
}

// What a pair routine found on a pooled thread, for the main thread to make into a contact in
// the same order: a contact made on the pooled thread would sit in that thread's cache, and
// every later pass over the contacts would fetch its lines one by one from there.
struct ContactRecord
{
    AbstractBody* bodyA;
    AbstractGeom* a;
    AbstractBody* bodyB;
    AbstractGeom* b;
    size_t feature;
    math::Vec2 point;
    math::Vec2 normal;
    math::real depth;
};
using ContactRecordList = util::VectorPOD<ContactRecord>;

// Set while a pooled thread runs its chunk: contacts are recorded there instead of made.
thread_local ContactRecordList* t_contactRecords = nullptr;

// Calls visit on count pairs from the given one, asking for each pair's shapes and bodies
// some pairs ahead: the set runs in hash order, so every shape would otherwise be a cache miss
// in the dispatch. The kind comes first, then the fields that need the kind, then the bodies
// that need those.
template <class Visit>
void ForEachPairPrefetched(GeomPairSet::const_iterator pair, size_t count, Visit visit)
{
    constexpr size_t kRing = 16;
    constexpr size_t kFilterAhead = 8;
    constexpr size_t kBodyAhead = 4;
    GeomPair ring[kRing];
    size_t fed = 0;
    for (size_t i = 0; i < count; ++i)
    {
        for (; fed < count && fed < i + kRing; ++fed, ++pair)
        {
            ring[fed % kRing] = *pair;
            pair->first->PrefetchKind();
            pair->second->PrefetchKind();
        }
        if (i + kFilterAhead < fed)
            for (AbstractGeom* geom :
                 {ring[(i + kFilterAhead) % kRing].first, ring[(i + kFilterAhead) % kRing].second})
                if (!IsParticle(geom))
                    static_cast<Geom*>(geom)->PrefetchFilter();
        if (i + kBodyAhead < fed)
            for (AbstractGeom* geom :
                 {ring[(i + kBodyAhead) % kRing].first, ring[(i + kBodyAhead) % kRing].second})
                if (!IsParticle(geom))
                    if (AbstractBody* body = static_cast<Geom*>(geom)->GetBodyPtr())
                        body->PrefetchMotion();
        const GeomPair& current = ring[i % kRing];
        visit(current.first, current.second);
    }
}

} // namespace

Collider::Collider() : m_dispatch()
{
    const WaterSettings& water = g_waterSettings;
    const math::real radius = water.radius;
    m_geometryFields = water.geometryFields;
    m_nonPenetrationDistance = water.nonPenetration ? 0.1f * radius : -math::Infinity();
    m_fieldDistance = m_geometryFields ? water.geomFieldOffset * radius * water.influence : 0;
    m_influenceRadius = water.influence * water.radius;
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
    if ((a->GetCollideSet() & b->GetCollideSet() & 127) == 0)
        return false;
    if (bodyA == bodyB)
        return false;
    if (!IsMovable(bodyA) && !IsMovable(bodyB))
        return false;
    return !a->IsNoCollide(b);
}

bool Collider::ShouldCollide(Geom* a, Geom* b)
{
    return ShouldCollide(a->GetBodyPtr(), a, b->GetBodyPtr(), b);
}

void Collider::Collide(AbstractGeom* a, AbstractGeom* b, FastContactList& list, bool force,
                       FieldContactList* fields) const
{
    const int type0 = a->GetType();
    const int type1 = b->GetType();
    // The condition text is the report text, so keep it as written.
    // clang-format off
    CODE_ASSERT(type0!=AbstractGeom::TYPE_NO_COLLIDE && type1!=AbstractGeom::TYPE_NO_COLLIDE);
    // clang-format on
    const bool particle0 = type0 == AbstractGeom::TYPE_PARTICLE;
    const bool particle1 = type1 == AbstractGeom::TYPE_PARTICLE;
    if (particle0 && !particle1)
        CollideWater(static_cast<Particle*>(a), static_cast<Geom*>(b), list, fields);
    else if (!particle0 && !particle1)
    {
        const PairFunction collide = m_dispatch[type0 * kTypeCount + type1];
        if (collide)
            collide(a, b, list, force);
    }
    else if (particle1 && !particle0)
        CollideWater(static_cast<Particle*>(b), static_cast<Geom*>(a), list, fields);
}

void Collider::CollideWater(Particle* particle, Geom* shape, FastContactList& list,
                            FieldContactList* fields) const
{
    if (!shape->GetCollideWater())
        return;
    const math::Vec2 p = particle->m_pos;
    const math::real d = shape->Distance(p);
    // The solver contact starts at the non-penetration distance, not at the surface: one that
    // appeared only once the centre was inside would push the particle back out of its own
    // range, and water on a floor would hop for ever.
    if (!(d < std::max(m_fieldDistance, m_nonPenetrationDistance)))
        return;
    const math::Vec2 n = shape->Normal(p);
    if (m_geometryFields && d < m_fieldDistance)
    {
        const FieldContact field = {particle, shape->GetBodyPtr(), n, m_fieldDistance - d};
        if (fields)
            fields->push_back(field);
        else
            HandOver(field);
    }
    if (m_nonPenetrationDistance > d)
        CreateContact(list, particle, particle, shape->GetBodyPtr(), shape, 0, p, -n,
                      m_nonPenetrationDistance - d);
}

void Collider::HandOver(const FieldContact& field) const
{
    field.particle->AddGeomContact(field.body, field.normal, m_influenceRadius - field.value);
}

void AddContact(FastContactList& list, AbstractGeom* a, AbstractGeom* b, size_t feature,
                const math::Vec2& point, const math::Vec2& normal, math::real depth)
{
    CreateContact(list, BodyOf(a), a, BodyOf(b), b, feature, point, normal, depth);
}

Contact* CreateContact(FastContactList& list, AbstractBody* bodyA, AbstractGeom* a,
                       AbstractBody* bodyB, AbstractGeom* b, size_t feature,
                       const math::Vec2& point, const math::Vec2& normal, math::real depth)
{
    if (ContactRecordList* records = t_contactRecords)
    {
        records->push_back({bodyA, a, bodyB, b, feature, point, normal, depth});
        return nullptr;
    }
    Contact* contact = new Contact(bodyA, a, bodyB, b, feature, point, normal, depth);
    try
    {
        list.push_back(contact);
    }
    catch (...)
    {
        delete contact;
        throw;
    }
    return contact;
}

void DeleteContacts(FastContactList& list)
{
    for (Contact* contact : list)
        util::SafeDelete(contact);
    list.clear();
}

void NarrowPhase::Collide(const GeomPairSet& pairs, FastContactList& list)
{
    const Collider collider;
    ForEachPairPrefetched(pairs.begin(), pairs.size(),
                          [&](AbstractGeom* a, AbstractGeom* b)
                          { collider.Collide(a, b, list, false); });
}

// One chunk of the pair array, collided into lists of its own that the main thread hands on
// in chunk order, so that the result is the serial one and no particle is written by two
// threads.
class NarrowPhaseWork : public threads::PhaseWork
{
public:
    NarrowPhaseWork() : m_collider(nullptr), m_pairCount(0), m_pooled(false) {}

    // On the main thread; a chunk for a pooled thread records its contacts instead of making
    // them.
    void Prepare(const Collider& collider, GeomPairSet::const_iterator firstPair,
                 uint32_t pairCount, bool pooled)
    {
        m_collider = &collider;
        m_firstPair = firstPair;
        m_pairCount = pairCount;
        m_pooled = pooled;
    }

    size_t GetContactCount() const { return m_contacts.size() + m_records.size(); }

    // Appends the chunk's contacts to the list, which owns them from then on, making the
    // recorded ones here, and hands its field records to the water model.
    void HandOn(FastContactList& list)
    {
        for (Contact* contact : m_contacts)
            list.push_back(contact);
        m_contacts.clear();
        try
        {
            for (const ContactRecord& r : m_records)
                CreateContact(list, r.bodyA, r.a, r.bodyB, r.b, r.feature, r.point, r.normal,
                              r.depth);
        }
        catch (...)
        {
            m_records.clear();
            throw;
        }
        m_records.clear();
        for (const FieldContact& field : m_fieldContacts)
            m_collider->HandOver(field);
        m_fieldContacts.clear();
    }

protected:
    void RunChunk() override
    {
        struct Recording
        {
            explicit Recording(ContactRecordList* records) { t_contactRecords = records; }
            ~Recording() { t_contactRecords = nullptr; }
        } recording(m_pooled ? &m_records : nullptr);
        ForEachPairPrefetched(m_firstPair, m_pairCount,
                              [this](AbstractGeom* a, AbstractGeom* b)
                              { m_collider->Collide(a, b, m_contacts, false, &m_fieldContacts); });
    }

private:
    const Collider* m_collider;
    GeomPairSet::const_iterator m_firstPair;
    uint32_t m_pairCount;
    bool m_pooled;
    FastContactList m_contacts;
    ContactRecordList m_records;
    FieldContactList m_fieldContacts;
};

NarrowPhaseChunks::NarrowPhaseChunks() = default;

NarrowPhaseChunks::~NarrowPhaseChunks() = default;

namespace
{

constexpr size_t kMinParallelPairs = 100;

using NarrowPhaseWorkPtr = util::SharedPtr<NarrowPhaseWork>;

void HandOnAll(const std::vector<NarrowPhaseWorkPtr>& works, size_t count, FastContactList& list)
{
    size_t total = list.size();
    for (size_t i = 0; i < count; ++i)
        total += works[i]->GetContactCount();
    list.reserve(total);
    for (size_t i = 0; i < count; ++i)
        works[i]->HandOn(list);
}

} // namespace

size_t NarrowPhase::CollideParallelized(const GeomPairSet& pairs, FastContactList& list,
                                        std::vector<size_t>* chunkSizes, NarrowPhaseChunks* chunks)
{
    if (chunkSizes)
        chunkSizes->clear();
    threads::ThreadPool& pool = *threads::ThreadPool::GetInstance();
    if (pairs.size() < kMinParallelPairs || pool.GetNumThreads() < 2 ||
        pool.GetIdleThreadCount() == 0)
    {
        Collide(pairs, list);
        return 0;
    }
    // A polygon's world data and distance maps are made on first use: not on two threads.
    if (util::ClassTracker<Polygon>::GetCount() > 0)
    {
        util::ProfileScope scope("Polygon precalc");
        if (const WorldMembership* world = WorldMembership::Get())
            for (const GeomPtr& geom : world->GetGeoms())
                geom->Precalc();
    }

    // The chunks walk the set itself from their first pair; the factory is called in order,
    // and the caller runs the last chunk.
    const Collider collider;
    NarrowPhaseChunks local;
    std::vector<NarrowPhaseWorkPtr>& works = (chunks ? *chunks : local).m_works;
    size_t made = 0;
    GeomPairSet::const_iterator next = pairs.begin();
    const size_t total = pairs.size();
    const auto makeWork = [&](size_t first, size_t count)
    {
        if (made == works.size())
            works.emplace_back(new NarrowPhaseWork());
        NarrowPhaseWork& work = *works[made++];
        work.Prepare(collider, next, uint32_t(count), first + count < total);
        next.Advance(count);
        if (chunkSizes)
            chunkSizes->push_back(count);
        return threads::PhaseWorkPtr(&work);
    };
    size_t handedOut = 0;
    try
    {
        handedOut = threads::RunParallel(pool, total, makeWork);
    }
    catch (...)
    {
        // What the chunks made so far belongs to the list, as on the serial path.
        HandOnAll(works, made, list);
        throw;
    }
    HandOnAll(works, made, list);
    return handedOut;
}

void CollidePlanes(const PlaneSet& planes, const SweptGeomSet& geoms, FastContactList& list)
{
    const Collider collider;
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
            if (IsParticle(geom))
            {
                collider.CollideWater(static_cast<Particle*>(geom), plane, list);
                continue;
            }
            Geom* shape = static_cast<Geom*>(geom);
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

bool GeomsOverlap(AbstractGeom* a, AbstractGeom* b)
{
    return OverlapTest().Overlap(a, b);
}

OverlapTest::OverlapTest() = default;

OverlapTest::~OverlapTest()
{
    DeleteContacts(m_contacts);
}

bool OverlapTest::Overlap(AbstractGeom* a, AbstractGeom* b)
{
    try
    {
        m_collider.Collide(a, b, m_contacts, true);
    }
    catch (...)
    {
        DeleteContacts(m_contacts);
        throw;
    }
    bool touch = false;
    for (const Contact* contact : m_contacts)
        touch = touch || contact->m_depth > 0.005f;
    DeleteContacts(m_contacts);
    return touch;
}

} // namespace physics
