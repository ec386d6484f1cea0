#include "physics/collision/BroadPhase.h"

#include "logging/Log.h"
#include "physics/body/Plane.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace physics
{

namespace
{

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kInitialCapacity = 64;
constexpr uint32_t kNoEntry = 0xffffffffu;

// One representable value outward; the ends of the key range stay where they are.
uint32_t StepDown(uint32_t key)
{
    return key == 0 ? key : key - 1;
}

uint32_t StepUp(uint32_t key)
{
    return key == 0xffffffffu ? key : key + 1;
}

GeomPair Ordered(AbstractGeom* a, AbstractGeom* b)
{
    return std::less<AbstractGeom*>()(a, b) ? GeomPair(a, b) : GeomPair(b, a);
}

} // namespace

uint32_t BroadPhase::SortKey(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & kSignBit) ? ~bits : (bits | kSignBit);
}

float BroadPhase::KeyValue(uint32_t key)
{
    const uint32_t bits = (key & kSignBit) ? (key & ~kSignBit) : ~key;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

BroadPhase::BroadPhase()
    : m_margin(0), m_count(0), m_added(0), m_capacity(kInitialCapacity),
      m_entries(kInitialCapacity), m_isNew(kInitialCapacity)
{
    m_axes[0].resize(2 * kInitialCapacity);
    m_axes[1].resize(2 * kInitialCapacity);
}

BroadPhase::~BroadPhase() = default;

void BroadPhase::AddGeom(AbstractGeom* geom)
{
    const int type = geom->GetType();
    if (type == AbstractGeom::TYPE_NO_COLLIDE)
        return;
    if (type == AbstractGeom::TYPE_PLANE)
    {
        m_planes.insert(static_cast<Plane*>(geom));
        return;
    }
    // A second entry would put the shape's end points twice into both lists.
    if (m_sweptGeoms.find(geom) != m_sweptGeoms.end())
        return;
    AddEntry(geom);
    m_sweptGeoms.insert(geom);
    m_neighbours[geom].clear();
}

// The new end points stand at the right end of both lists, where by position they overlap
// nothing; the next Update moves them to their places and makes their pairs.
void BroadPhase::AddEntry(AbstractGeom* geom)
{
    if (m_capacity < m_count + 1)
    {
        m_capacity *= 2;
        m_entries.resize(m_capacity);
        m_isNew.resize(m_capacity);
        m_axes[0].resize(2 * size_t(m_capacity));
        m_axes[1].resize(2 * size_t(m_capacity));
    }
    uint32_t index = m_count;
    if (!m_freeEntries.empty())
    {
        index = m_freeEntries.top();
        m_freeEntries.pop();
    }
    m_entryOfGeom.insert(geom, index);
    const uint32_t n = m_count;
    Entry& entry = m_entries[index];
    entry.minIndex[0] = entry.minIndex[1] = 2 * n;
    entry.maxIndex[0] = entry.maxIndex[1] = 2 * n + 1;
    entry.geometry = geom;
    m_isNew[index] = 1;
    ++m_added;
    const uint32_t tag =
        index | (geom->GetType() == AbstractGeom::TYPE_PARTICLE ? kParticleBit : 0);
    const math::BoundingBox2 box = geom->GetBoundingBox();
    m_axes[0][2 * n] = {tag, SortKey(box.min.x)};
    m_axes[0][2 * n + 1] = {tag | kUpperBit, SortKey(box.max.x)};
    m_axes[1][2 * n] = {tag, SortKey(box.min.y)};
    m_axes[1][2 * n + 1] = {tag | kUpperBit, SortKey(box.max.y)};
    ++m_count;
}

void BroadPhase::RemoveGeom(AbstractGeom* geom)
{
    if (Untrack(geom))
        RemoveEntry(geom);
}

// Moving each shape's end points out one by one would cost the length of the lists per shape.
void BroadPhase::RemoveGeoms(const std::vector<AbstractGeom*>& geoms)
{
    const uint32_t oldCount = m_count;
    for (AbstractGeom* geom : geoms)
        if (Untrack(geom))
            FreeEntry(geom);
    if (m_count == oldCount)
        return;
    CloseUp(0, oldCount);
    CloseUp(1, oldCount);
}

// Forgets the shape and its pairs; true when it was swept and still holds its entry.
bool BroadPhase::Untrack(AbstractGeom* geom)
{
    const int type = geom->GetType();
    if (type == AbstractGeom::TYPE_NO_COLLIDE)
        return false;
    if (type == AbstractGeom::TYPE_PLANE)
    {
        m_planes.erase(static_cast<Plane*>(geom));
        return false;
    }
    const auto swept = m_sweptGeoms.find(geom);
    if (!(swept != m_sweptGeoms.end()))
        return false;
    m_sweptGeoms.erase(swept);
    DropPairs(geom);
    return true;
}

void BroadPhase::DropPairs(AbstractGeom* geom)
{
    const util::HashSet_Closed<AbstractGeom*> neighbours = m_neighbours[geom];
    for (AbstractGeom* other : neighbours)
        RemovePair(geom, other);
    m_neighbours.erase(geom);
}

// Marks the shape's slot free and gives its index; its end points stay where they are until
// moved out.
uint32_t BroadPhase::FreeEntry(AbstractGeom* geom)
{
    const auto found = m_entryOfGeom.find(geom);
    if (!(found != m_entryOfGeom.end()))
    {
        logging::Log(logging::LOG_ERROR, "BroadPhase: Geometry not found");
        return kNoEntry;
    }
    const uint32_t index = found->second;
    if (m_isNew[index])
    {
        m_isNew[index] = 0;
        --m_added;
    }
    m_entries[index].geometry = nullptr;
    m_freeEntries.push(index);
    m_entryOfGeom.erase(found);
    --m_count;
    return index;
}

// Carries the entry's end points past the live range without touching any pair; the others
// keep their order.
void BroadPhase::RemoveEntry(AbstractGeom* geom)
{
    const uint32_t index = FreeEntry(geom);
    if (index == kNoEntry)
        return;
    Entry& entry = m_entries[index];
    const uint32_t end = 2 * m_count + 1;
    for (int axis = 0; axis < 2; ++axis)
    {
        while (entry.minIndex[axis] < end)
            Exchange(axis, entry.minIndex[axis]);
        while (entry.maxIndex[axis] < end)
            Exchange(axis, entry.maxIndex[axis]);
    }
}

// The live end points move down over the freed ones in one pass, in the order they had.
void BroadPhase::CloseUp(int axis, uint32_t oldCount)
{
    std::vector<EndPoint>& points = m_axes[axis];
    uint32_t write = 0;
    for (uint32_t read = 0; read < 2 * oldCount; ++read)
    {
        const EndPoint point = points[read];
        if (!m_entries[point.tag & kEntryMask].geometry)
            continue;
        points[write] = point;
        PositionOf(point, axis) = write;
        ++write;
    }
}

void BroadPhase::Update()
{
    const uint32_t slots = m_count + uint32_t(m_freeEntries.size());
    const math::real lowerOffset = -0.5f * m_margin;
    const math::real upperOffset = 0.5f * m_margin;
    for (uint32_t i = 0; i < slots; ++i)
    {
        const Entry& entry = m_entries[i];
        if (!entry.geometry)
            continue;
        const math::BoundingBox2 box = entry.geometry->GetBoundingBox();
        m_axes[0][entry.minIndex[0]].key = StepDown(SortKey(box.min.x + lowerOffset));
        m_axes[1][entry.minIndex[1]].key = StepDown(SortKey(box.min.y + lowerOffset));
        m_axes[0][entry.maxIndex[0]].key = StepUp(SortKey(box.max.x + upperOffset));
        m_axes[1][entry.maxIndex[1]].key = StepUp(SortKey(box.max.y + upperOffset));
    }
    const uint32_t added = m_added;
    if (added <= kBatchSize)
    {
        Sort(0, m_count);
        Sort(1, m_count);
    }
    else
    {
        // The earlier shapes as every step sorts them, then the batch sorted once and merged.
        const uint32_t oldCount = m_count - added;
        Sort(0, oldCount);
        Sort(1, oldCount);
        MergeNew(0, oldCount);
        MergeNew(1, oldCount);
        AddNewPairs();
    }
    if (added != 0)
        std::fill(m_isNew.begin(), m_isNew.end(), 0);
    m_added = 0;
}

// Bubble sort in both directions of the first count entries' end points: a step in which
// little moved costs about one pass.
void BroadPhase::Sort(int axis, uint32_t count)
{
    if (count == 0)
        return;
    const uint32_t last = 2 * count - 2;
    for (;;)
    {
        bool exchanged = false;
        for (uint32_t p = 0; p <= last; ++p)
            exchanged |= SwapEndPoints(axis, p);
        if (!exchanged)
            return;
        exchanged = false;
        for (uint32_t p = last + 1; p-- > 0;)
            exchanged |= SwapEndPoints(axis, p);
        if (!exchanged)
            return;
    }
}

// Stable, and earlier points first among equal keys: the order the bubble sort would reach.
void BroadPhase::MergeNew(int axis, uint32_t oldCount)
{
    const auto byKey = [](const EndPoint& a, const EndPoint& b) { return a.key < b.key; };
    const auto first = m_axes[axis].begin();
    const auto middle = first + 2 * ptrdiff_t(oldCount);
    const auto last = first + 2 * ptrdiff_t(m_count);
    std::stable_sort(middle, last, byKey);
    std::inplace_merge(first, middle, last, byKey);
    for (uint32_t p = 0; p < 2 * m_count; ++p)
        PositionOf(m_axes[axis][p], axis) = p;
}

// One sweep along x: a shape whose lower end point comes pairs with every shape open there
// that overlaps it along y, when either of the two is new.
void BroadPhase::AddNewPairs()
{
    m_open.clear();
    for (uint32_t p = 0; p < 2 * m_count; ++p)
    {
        const EndPoint point = m_axes[0][p];
        const uint32_t index = point.tag & kEntryMask;
        if (point.tag & kUpperBit)
        {
            CloseOpen(index);
            continue;
        }
        const Entry& a = m_entries[index];
        for (const uint32_t openTag : m_open)
        {
            const uint32_t other = openTag & kEntryMask;
            if ((!m_isNew[index] && !m_isNew[other]) || (openTag & point.tag & kParticleBit))
                continue;
            const Entry& b = m_entries[other];
            if (b.minIndex[1] < a.maxIndex[1] && a.minIndex[1] < b.maxIndex[1])
                AddPair(a.geometry, b.geometry);
        }
        m_open.push_back(point.tag);
    }
}

void BroadPhase::CloseOpen(uint32_t index)
{
    for (size_t i = 0; i < m_open.size(); ++i)
        if ((m_open[i] & kEntryMask) == index)
        {
            m_open[i] = m_open.back();
            m_open.pop_back();
            return;
        }
}

// An upper end point passing a lower one to its right starts an overlap on this axis, the
// reverse ends one; either changes the pair only if the boxes overlap on the other axis.
bool BroadPhase::SwapEndPoints(int axis, uint32_t p)
{
    const EndPoint left = m_axes[axis][p];
    const EndPoint right = m_axes[axis][p + 1];
    if (left.key <= right.key)
        return false;
    const bool bothParticles = (left.tag & right.tag & kParticleBit) != 0;
    const bool sameEntry = ((left.tag ^ right.tag) & kEntryMask) == 0;
    const bool leftUpper = (left.tag & kUpperBit) != 0;
    const bool rightUpper = (right.tag & kUpperBit) != 0;
    if (!bothParticles && !sameEntry && leftUpper != rightUpper)
    {
        const Entry& b = m_entries[left.tag & kEntryMask];
        const Entry& a = m_entries[right.tag & kEntryMask];
        const int other = 1 - axis;
        if (b.minIndex[other] < a.maxIndex[other] && a.minIndex[other] < b.maxIndex[other])
        {
            if (leftUpper)
                AddPair(a.geometry, b.geometry);
            else
                RemovePair(a.geometry, b.geometry);
        }
    }
    Exchange(axis, p);
    return true;
}

uint32_t& BroadPhase::PositionOf(const EndPoint& point, int axis)
{
    Entry& entry = m_entries[point.tag & kEntryMask];
    return (point.tag & kUpperBit) ? entry.maxIndex[axis] : entry.minIndex[axis];
}

void BroadPhase::Exchange(int axis, uint32_t p)
{
    std::vector<EndPoint>& points = m_axes[axis];
    ++PositionOf(points[p], axis);
    --PositionOf(points[p + 1], axis);
    std::swap(points[p], points[p + 1]);
}

void BroadPhase::AddPair(AbstractGeom* a, AbstractGeom* b)
{
    m_pairs.insert(Ordered(a, b));
    m_neighbours[a].insert(b);
    m_neighbours[b].insert(a);
}

void BroadPhase::RemovePair(AbstractGeom* a, AbstractGeom* b)
{
    m_pairs.erase(Ordered(a, b));
    m_neighbours[a].erase(b);
    m_neighbours[b].erase(a);
}

void BroadPhase::Dump() const
{
    std::printf("SAP2: \n");
    const char names[2] = {'X', 'Y'};
    for (int axis = 0; axis < 2; ++axis)
    {
        std::printf("\t%c-axis: \n", names[axis]);
        for (uint32_t p = 0; p < 2 * m_count; ++p)
        {
            const EndPoint& point = m_axes[axis][p];
            std::printf("\t\t%10u (%6.2f), %10u, 0x%10x\n", point.key, double(KeyValue(point.key)),
                        point.tag & kEntryMask, point.tag);
        }
    }
}

} // namespace physics
