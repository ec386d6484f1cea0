#pragma once

#include "math/Math.h"
#include "physics/Forward.h"
#include "util/HashMap_Closed.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace physics
{

using GeomPair = std::pair<AbstractGeom*, AbstractGeom*>;
// Each overlapping pair once, the geometry of lower address first.
using GeomPairSet = util::HashSet_Closed<GeomPair>;
using SweptGeomSet = util::HashSet_Closed<AbstractGeom*>;
using PlaneSet = util::HashSet_Closed<Plane*>;

// Sweep and prune over both world axes: the end points of every swept shape's box stay sorted
// by an integer form of the bounds, re-sorted each step from the last step's order, and the
// pair set changes only where two end points trade places. Planes are kept apart and never
// swept; shapes that never collide are not tracked; two particles never pair. Holds plain
// pointers: every shape is removed before it dies.
class BroadPhase : public util::Pointee
{
public:
    struct Entry
    {
        // Positions of the lower and upper end points in the x and y lists.
        uint32_t minIndex[2];
        uint32_t maxIndex[2];
        // Null in a free slot.
        AbstractGeom* geometry;
    };

    struct EndPoint
    {
        // Entry index, plus kParticleBit and kUpperBit.
        uint32_t tag;
        uint32_t key;
    };

    static constexpr uint32_t kEntryMask = 0x3fffffffu;
    static constexpr uint32_t kParticleBit = 0x40000000u;
    static constexpr uint32_t kUpperBit = 0x80000000u;
    static constexpr uint32_t kBatchSize = 1024;

    BroadPhase();
    ~BroadPhase() override;

    // A shape already tracked stays as it is.
    void AddGeom(AbstractGeom* geom);
    // Drops every pair of the shape; nothing for a shape not tracked.
    void RemoveGeom(AbstractGeom* geom);
    // As RemoveGeom for each in turn, with both lists closed up once at the end.
    void RemoveGeoms(const std::vector<AbstractGeom*>& geoms);
    // Refreshes every bound, re-sorts both lists and brings the pair set up to date. After a
    // batch of more than kBatchSize new shapes their end points are sorted once and merged in,
    // which gives the same lists and pairs, the pairs inserted in another order.
    void Update();
    // Both lists on the standard output, for debugging.
    void Dump() const;

    const GeomPairSet& GetPairs() const { return m_pairs; }
    const SweptGeomSet& GetSweptGeoms() const { return m_sweptGeoms; }
    const PlaneSet& GetPlanes() const { return m_planes; }
    uint32_t GetCount() const { return m_count; }
    // Slots 0 to GetCount() plus the free slots, less one.
    const Entry* GetEntries() const { return m_entries.data(); }
    // 2 GetCount() live end points; axis 0 is x.
    const EndPoint* GetEndPoints(int axis) const { return m_axes[axis].data(); }

    // Unsigned order of keys is the numeric order of the values; -0 sits just below +0.
    static uint32_t SortKey(float value);
    static float KeyValue(uint32_t key);

private:
    void AddEntry(AbstractGeom* geom);
    void RemoveEntry(AbstractGeom* geom);
    bool Untrack(AbstractGeom* geom);
    uint32_t FreeEntry(AbstractGeom* geom);
    void DropPairs(AbstractGeom* geom);
    void CloseUp(int axis, uint32_t oldCount);
    void Sort(int axis, uint32_t count);
    void MergeNew(int axis, uint32_t oldCount);
    void AddNewPairs();
    void CloseOpen(uint32_t index);
    bool SwapEndPoints(int axis, uint32_t p);
    // The adjacent end points at p and p + 1 trade places; their entries follow.
    void Exchange(int axis, uint32_t p);
    uint32_t& PositionOf(const EndPoint& point, int axis);
    void AddPair(AbstractGeom* a, AbstractGeom* b);
    void RemovePair(AbstractGeom* a, AbstractGeom* b);

    math::real m_margin;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> m_freeEntries;
    util::HashMap_Closed<AbstractGeom*, util::HashSet_Closed<AbstractGeom*>> m_neighbours;
    GeomPairSet m_pairs;
    util::HashMap_Closed<AbstractGeom*, uint32_t> m_entryOfGeom;
    SweptGeomSet m_sweptGeoms;
    PlaneSet m_planes;
    uint32_t m_count;
    // Entries added since the last update; their end points end both lists.
    uint32_t m_added;
    uint32_t m_capacity;
    std::vector<Entry> m_entries;
    std::vector<EndPoint> m_axes[2];
    // Per slot: added since the last update.
    std::vector<char> m_isNew;
    // The shapes open along x during the batch update's sweep, kept across updates.
    std::vector<uint32_t> m_open;
};

} // namespace physics
