#pragma once

#include "math/Vector2.h"
#include "physics/Forward.h"
#include "physics/collision/BroadPhase.h"
#include "util/Pointee.h"
#include "util/VectorPOD.h"

#include <cstddef>
#include <vector>

namespace physics
{

// Contacts as collision appends them; whoever owns the list owns the contacts.
using FastContactList = util::VectorPOD<Contact*>;

// A particle in the geometry field of a shape, held back for the water model until the main
// thread hands it over.
struct FieldContact
{
    Particle* particle;
    AbstractBody* body;
    math::Vec2 normal;
    math::real value;
};
using FieldContactList = util::VectorPOD<FieldContact>;

// The collision filter, the table that picks a pair routine by the two shape types, and the
// water rule, with the water settings taken once when it is made.
class Collider
{
public:
    // Collides one pair, in the pair's order; the filter is skipped when force is set.
    using PairFunction = void (*)(AbstractGeom* first, AbstractGeom* second, FastContactList& list,
                                  bool force);

    Collider();

    static bool ShouldCollide(AbstractBody* bodyA, Geom* a, AbstractBody* bodyB, Geom* b);
    static bool ShouldCollide(Geom* a, Geom* b);

    // Neither may be of the never-colliding type. Field records go to fields when given,
    // else straight to the water model.
    void Collide(AbstractGeom* a, AbstractGeom* b, FastContactList& list, bool force,
                 FieldContactList* fields = nullptr) const;
    // A particle near or inside a shape: a field record for the water model and a contact
    // that pushes it out. Neither the filter nor the force flag plays a part.
    void CollideWater(Particle* particle, Geom* shape, FastContactList& list,
                      FieldContactList* fields = nullptr) const;
    // Gives the field record to its particle.
    void HandOver(const FieldContact& field) const;
    // GeomsOverlap under the collider's name.
    static bool Overlaps(AbstractGeom* a, AbstractGeom* b);

private:
    bool m_geometryFields;
    math::real m_nonPenetrationDistance;
    math::real m_fieldDistance;
    // Where the wall of a field stands at value 0.
    math::real m_influenceRadius;
    PairFunction m_dispatch[36];
};

// A contact between two shapes and their bodies; a particle is its own body.
void AddContact(FastContactList& list, AbstractGeom* a, AbstractGeom* b, size_t feature,
                const math::Vec2& point, const math::Vec2& normal, math::real depth);
// Returns the contact made, or null in a pooled thread's chunk of the parallel narrow phase,
// which only records it for the main thread to make.
Contact* CreateContact(FastContactList& list, AbstractBody* bodyA, AbstractGeom* a,
                       AbstractBody* bodyB, AbstractGeom* b, size_t feature,
                       const math::Vec2& point, const math::Vec2& normal, math::real depth);
// Frees every contact of the list and empties it.
void DeleteContacts(FastContactList& list);

class NarrowPhaseWork;

// The chunks of the parallel narrow phase kept from call to call, on the main thread: their
// lists keep their room, so that a steady world allocates nothing there.
class NarrowPhaseChunks
{
public:
    NarrowPhaseChunks();
    ~NarrowPhaseChunks();
    NarrowPhaseChunks(const NarrowPhaseChunks&) = delete;
    NarrowPhaseChunks& operator=(const NarrowPhaseChunks&) = delete;

    std::vector<util::SharedPtr<NarrowPhaseWork>> m_works;
};

// The pair routines make solver contacts directly: no manifold is copied, unlike Box2D.
namespace NarrowPhase
{
// Every pair on the calling thread; the contacts follow the set's iteration order.
void Collide(const GeomPairSet& pairs, FastContactList& list);
// The same contacts in the same order, from one chunk of pairs per idle pooled thread among the
// first "numThreads". Fewer than 100 pairs or fewer than two idle threads run Collide here.
// Every shape of the world builds its lazy data first, so that the chunks only read shapes.
// Returns the number of chunks handed to pooled threads (0 when they ran here); chunkSizes, when
// given, receives the pair counts of the chunks made, in order. Chunks, when given, are kept
// for the next call.
size_t CollideParallelized(const GeomPairSet& pairs, FastContactList& list,
                           std::vector<size_t>* chunkSizes = nullptr,
                           NarrowPhaseChunks* chunks = nullptr);
} // namespace NarrowPhase

// Every plane against every swept shape.
void CollidePlanes(const PlaneSet& planes, const SweptGeomSet& geoms, FastContactList& list);

// Whether the two shapes overlap by more than a sliver (a contact deeper than 0.005), whatever
// the filter says. Neither may be of the never-colliding type.
bool GeomsOverlap(AbstractGeom* a, AbstractGeom* b);

// GeomsOverlap for many pairs in a row, with one collider and one contact list for them all.
class OverlapTest
{
public:
    OverlapTest();
    ~OverlapTest();
    OverlapTest(const OverlapTest&) = delete;
    OverlapTest& operator=(const OverlapTest&) = delete;

    bool Overlap(AbstractGeom* a, AbstractGeom* b);

private:
    const Collider m_collider;
    FastContactList m_contacts;
};

inline bool Collider::Overlaps(AbstractGeom* a, AbstractGeom* b)
{
    return GeomsOverlap(a, b);
}

} // namespace physics
