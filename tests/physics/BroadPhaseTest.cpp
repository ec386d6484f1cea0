#include "physics/collision/BroadPhase.h"
#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/body/Plane.h"
#include "physics/body/WorldGeom.h"
#include "physics/water/Particle.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>

namespace
{

using math::BoundingBox2;
using math::Vec2;
using physics::AbstractGeom;
using physics::BroadPhase;

// A swept shape whose box the test sets directly.
class BoxedGeom : public AbstractGeom
{
public:
    // The type matters as much as the box: it decides whether the broad phase treats the shape as
    // a particle.
    BoxedGeom(int type, const BoundingBox2& box) : AbstractGeom(type), m_box(box) {}
    // Assigning m_box is how a test moves a shape. The broad phase is not told and takes in the
    // new box at its next Update.
    BoundingBox2 GetBoundingBox() const override { return m_box; }
    BoundingBox2 m_box;
};

// Copying the bytes is the defined way to reinterpret them. It gives the tests NaNs of an exact
// bit pattern, which arithmetic does not promise.
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Comparing bits tells -0 from +0 and lets a NaN equal itself, neither of which == on floats does.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using PairSet = std::set<std::pair<const AbstractGeom*, const AbstractGeom*>>;

// std::less gives a total order even for pointers to unrelated objects, where a plain < leaves the
// result unspecified. Each pair thus has a single form.
std::pair<const AbstractGeom*, const AbstractGeom*> Ordered(const AbstractGeom* a,
                                                            const AbstractGeom* b)
{
    return std::less<const AbstractGeom*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Pairs are inserted as reported, without reordering, so equality with the brute-force set also
// requires the broad phase to put the lower address first. A set hides duplicates; the tests that
// check the size of the pair list cover those.
PairSet PairsOf(const BroadPhase& broadPhase)
{
    PairSet pairs;
    for (const physics::GeomPair& pair : broadPhase.GetPairs())
        pairs.insert(pair);
    return pairs;
}

// The comparisons include equality, so boxes that share just an edge or a corner overlap.
bool Overlap(const BoundingBox2& a, const BoundingBox2& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// Every pair of boxes that overlap or touch, except two particles.
PairSet BruteForcePairs(const std::vector<BoxedGeom*>& geoms)
{
    PairSet pairs;
    for (size_t i = 0; i < geoms.size(); ++i)
        for (size_t j = i + 1; j < geoms.size(); ++j)
        {
            // Two particles are left out whatever their boxes do, but a particle with any other
            // type counts.
            const bool particles = geoms[i]->GetType() == AbstractGeom::TYPE_PARTICLE &&
                                   geoms[j]->GetType() == AbstractGeom::TYPE_PARTICLE;
            if (!particles && Overlap(geoms[i]->m_box, geoms[j]->m_box))
                pairs.insert(Ordered(geoms[i], geoms[j]));
        }
    return pairs;
}

// The entries and both lists agree, and after an update each list is sorted.
std::string CheckLists(const BroadPhase& broadPhase, bool sorted)
{
    // Returns an empty string if all is well and otherwise the first mismatch, so that a failing
    // comparison with "" prints the reason and the position.
    const uint32_t count = broadPhase.GetCount();
    for (int axis = 0; axis < 2; ++axis)
    {
        const BroadPhase::EndPoint* points = broadPhase.GetEndPoints(axis);
        for (uint32_t p = 0; p < 2 * count; ++p)
        {
            // The low part of a tag is the index of an entry and the high bits are flags, so the
            // mask has to come off before the lookup. Only the first 2 x count end points are
            // live, two for each shape.
            const BroadPhase::Entry& entry =
                broadPhase.GetEntries()[points[p].tag & BroadPhase::kEntryMask];
            if (!entry.geometry)
                return "free entry in the live range at " + std::to_string(p);
            const bool upper = (points[p].tag & BroadPhase::kUpperBit) != 0;
            // The link must hold in both directions: the end point names the entry, and the entry
            // stores the end point's position. Every swap in a sort has to update both.
            if ((upper ? entry.maxIndex[axis] : entry.minIndex[axis]) != p)
                return "entry does not point at " + std::to_string(p);
            const bool particle = entry.geometry->GetType() == AbstractGeom::TYPE_PARTICLE;
            if (((points[p].tag & BroadPhase::kParticleBit) != 0) != particle)
                return "particle bit wrong at " + std::to_string(p);
            // Equal neighbours are allowed, since different shapes may share a key.
            if (sorted && p > 0 && points[p - 1].key > points[p].key)
                return "unsorted at " + std::to_string(p);
        }
    }
    return "";
}

// Both live lists as (tag, key), x first.
std::vector<std::pair<uint32_t, uint32_t>> EndPointLists(const BroadPhase& broadPhase)
{
    // Comparing tags as well as keys is stricter than checking the order: two equal lists also
    // agree on the slot of each shape and on the order among equal keys.
    std::vector<std::pair<uint32_t, uint32_t>> points;
    for (int axis = 0; axis < 2; ++axis)
        for (uint32_t p = 0; p < 2 * broadPhase.GetCount(); ++p)
            points.emplace_back(broadPhase.GetEndPoints(axis)[p].tag,
                                broadPhase.GetEndPoints(axis)[p].key);
    return points;
}

// The order of end points of the other shapes, as (entry, upper) per axis.
std::vector<uint32_t> OrderWithout(const BroadPhase& broadPhase, uint32_t entry)
{
    // Removing a shape closes the gaps but must not reorder the others, so this list has to be the
    // same before and after. With 0xffffffff as entry nothing is left out, because a masked tag
    // cannot have the flag bits set.
    std::vector<uint32_t> order;
    for (int axis = 0; axis < 2; ++axis)
        for (uint32_t p = 0; p < 2 * broadPhase.GetCount(); ++p)
        {
            const uint32_t tag = broadPhase.GetEndPoints(axis)[p].tag;
            if ((tag & BroadPhase::kEntryMask) != entry)
                order.push_back(tag);
        }
    return order;
}

// The loop has no end of its own: the shape must be in the sweep at the time of the call, so look
// up its entry before removing it.
uint32_t EntryOf(const BroadPhase& broadPhase, const AbstractGeom* geom)
{
    for (uint32_t i = 0;; ++i)
        if (broadPhase.GetEntries()[i].geometry == geom)
            return i;
}

class BroadPhaseTest : public testsupport::PhysicsTest
{
protected:
    // The fixture owns the shape and hands out a plain pointer, which stays valid when the vector
    // grows. Shapes taken out of a broad phase live on until the test ends, so no address is used
    // twice and pointer comparisons stay meaningful.
    BoxedGeom* Make(int type, Vec2 min, Vec2 max)
    {
        m_geoms.emplace_back(new BoxedGeom(type, BoundingBox2(min, max)));
        return m_geoms.back().get();
    }

    std::vector<std::unique_ptr<BoxedGeom>> m_geoms;
};

TEST_F(BroadPhaseTest, SortKeysOrderAsTheFloats)
{
    // The values rise strictly and include both zeros, subnormals and the infinities, where a
    // mapping from float bits to integers is most likely to go wrong.
    const float values[] = {-std::numeric_limits<float>::infinity(),
                            -FLT_MAX,
                            -1,
                            -FLT_MIN,
                            -std::numeric_limits<float>::denorm_min(),
                            -0.0f,
                            0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            2 * std::numeric_limits<float>::denorm_min(),
                            FLT_MIN,
                            1,
                            std::nextafter(1.0f, 2.0f),
                            FLT_MAX,
                            std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < std::size(values); ++i)
    {
        const uint32_t key = BroadPhase::SortKey(values[i]);
        // The key must convert back to the very same bits, including the sign of zero.
        EXPECT_EQ(Bits(values[i]), Bits(BroadPhase::KeyValue(key))) << values[i];
        if (i > 0)
        {
            EXPECT_LT(BroadPhase::SortKey(values[i - 1]), key) << values[i];
        }
    }
    // The two zeros are equal as floats but get neighbouring keys, 0x7fffffff and 0x80000000.
    EXPECT_EQ(BroadPhase::SortKey(-0.0f) + 1, BroadPhase::SortKey(0.0f));
    EXPECT_EQ(0x80000000u, BroadPhase::SortKey(0.0f));
    // NaNs sort beyond the infinities, at the very ends of the key range.
    EXPECT_EQ(0xffffffffu, BroadPhase::SortKey(FromBits(0x7fffffffu)));
    EXPECT_EQ(0u, BroadPhase::SortKey(FromBits(0xffffffffu)));
}

TEST_F(BroadPhaseTest, UpdateWidensByOneKeyAndSaturatesAtTheEnds)
{
    // The widening makes touching boxes overlap in the sorted lists: if one ends and another
    // begins at 1, the end gets key + 1 and the beginning key - 1, so the beginning sorts first.
    // It also keeps the two ends of a zero-width box apart.
    BroadPhase broadPhase;
    const float nan = FromBits(0x7fffffffu);
    const float negativeNaN = FromBits(0xffffffffu);
    const struct
    {
        // At the ends of the key range the step must stop instead of wrapping: the NaN with the
        // highest key keeps 0xffffffff as its upper end, and the one with the lowest keeps 0 as
        // its lower end.
        Vec2 min, max;
        uint32_t lowerX, upperX;
    } cases[] = {
        {{1, 1}, {2, 2}, BroadPhase::SortKey(1) - 1, BroadPhase::SortKey(2) + 1},
        {{0, 0}, {0, 0}, BroadPhase::SortKey(0) - 1, BroadPhase::SortKey(0) + 1},
        {{nan, 0}, {nan, 0}, 0xfffffffeu, 0xffffffffu},
        {{negativeNaN, 0}, {negativeNaN, 0}, 0u, 1u},
    };
    for (const auto& c : cases)
    {
        const BoxedGeom* geom = Make(AbstractGeom::TYPE_BOX, c.min, c.max);
        broadPhase.AddGeom(const_cast<BoxedGeom*>(geom));
        broadPhase.Update();
        // The end points have been sorted by now, so they are reached through the positions stored
        // in the entry.
        const BroadPhase::Entry& entry = broadPhase.GetEntries()[EntryOf(broadPhase, geom)];
        const std::string row = std::to_string(c.min.x);
        EXPECT_EQ(c.lowerX, broadPhase.GetEndPoints(0)[entry.minIndex[0]].key) << row;
        EXPECT_EQ(c.upperX, broadPhase.GetEndPoints(0)[entry.maxIndex[0]].key) << row;
        // Leaves the broad phase empty for the next row, so each shape is swept alone.
        broadPhase.RemoveGeom(const_cast<BoxedGeom*>(geom));
    }
}

// Random moves, adds and removes of boxes and particles on a coarse grid, so that boxes
// either touch or keep well apart; zero-width boxes among them.
TEST_F(BroadPhaseTest, PairsMatchABruteForceSearchThroughRandomChanges)
{
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may give other numbers with another one.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> cell(0, 40);
    std::uniform_int_distribution<int> extent(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    const auto randomBox = [&]
    {
        // Corners lie on multiples of 0.25 from 0 to 10 and sides are 0 to 1 long. Gaps are thus
        // either 0 or at least 0.25, far more than one key step, so the widened sweep and the
        // exact Overlap test must agree.
        const Vec2 min(0.25f * cell(random), 0.25f * cell(random));
        return BoundingBox2(min, min + 0.25f * Vec2(float(extent(random)), float(extent(random))));
    };
    BroadPhase broadPhase;
    std::vector<BoxedGeom*> live;
    for (int step = 0; step < 300; ++step)
    {
        const std::string where = "step " + std::to_string(step);
        // About a fifth of the shapes jump anywhere in the area at each step, so end points travel
        // far and pass many others in a single update.
        for (BoxedGeom* geom : live)
            if (percent(random) < 20)
                geom->m_box = randomBox();
        // Gives 0 to 3 new shapes a step, 1.5 on average, against a removal in 40 % of the steps.
        // After 300 steps about 330 shapes are left.
        const int adds = percent(random) % 4;
        for (int i = 0; i < adds; ++i)
        {
            const int type =
                percent(random) < 30 ? AbstractGeom::TYPE_PARTICLE : AbstractGeom::TYPE_BOX;
            const BoundingBox2 box = randomBox();
            BoxedGeom* geom = Make(type, box.min, box.max);
            // Adding must leave the pairs alone, so the set is taken just before each add.
            const PairSet before = PairsOf(broadPhase);
            broadPhase.AddGeom(geom);
            // No pairs before the next update.
            ASSERT_EQ(before, PairsOf(broadPhase)) << where;
            live.push_back(geom);
        }
        if (!live.empty() && percent(random) < 40)
        {
            const size_t victim = size_t(percent(random)) % live.size();
            // Both the slot and the order of the others have to be recorded while the victim is
            // still in the lists.
            const uint32_t entry = EntryOf(broadPhase, live[victim]);
            const std::vector<uint32_t> others = OrderWithout(broadPhase, entry);
            broadPhase.RemoveGeom(live[victim]);
            // This runs before the next Update: a removed shape may be destroyed right away, so no
            // pair may still name it.
            for (const physics::GeomPair& pair : broadPhase.GetPairs())
                ASSERT_TRUE(pair.first != live[victim] && pair.second != live[victim]) << where;
            ASSERT_EQ(others, OrderWithout(broadPhase, entry)) << where;
            live.erase(live.begin() + long(victim));
        }
        broadPhase.Update();
        // The lists are checked before the pairs, so a broken link or order is reported as such
        // and not as a puzzling difference in pairs.
        ASSERT_EQ("", CheckLists(broadPhase, true)) << where;
        ASSERT_EQ(live.size(), broadPhase.GetCount()) << where;
        ASSERT_EQ(BruteForcePairs(live), PairsOf(broadPhase)) << where;
    }
    // Guards the test itself: had the scene stayed small or sparse, the comparisons above would
    // have passed without proving much.
    EXPECT_GT(live.size(), 100u);
    EXPECT_GT(broadPhase.GetPairs().size(), 50u);
}

// A whole scene cleared, or much of it, at once: every list, pair and free slot as one by one,
// and shapes added afterwards take the same slots and pairs.
TEST_F(BroadPhaseTest, RemovingManyAtOnceLeavesWhatRemovingOneByOneLeaves)
{
    // The predicate sees the index in the scene and the shape, so a row can choose by position or
    // by type.
    struct Row
    {
        const char* name;
        std::function<bool(size_t index, const AbstractGeom& geom)> removed;
    };
    const Row rows[] = {
        {"all", [](size_t, const AbstractGeom&) { return true; }},
        {"every other", [](size_t index, const AbstractGeom&) { return index % 2 == 0; }},
        {"the particles", [](size_t, const AbstractGeom& geom)
         { return geom.GetType() == AbstractGeom::TYPE_PARTICLE; }},
        {"a few", [](size_t index, const AbstractGeom&) { return index % 37 == 5; }},
        {"none", [](size_t, const AbstractGeom&) { return false; }},
    };
    for (const Row& row : rows)
    {
        // Seeding inside the loop gives each row the same scene, so the rows differ only in what
        // they remove.
        std::mt19937 random(99);
        std::uniform_real_distribution<float> place(0, 30);
        const auto randomGeom = [&]
        {
            const Vec2 min(place(random), place(random));
            // A draw below 10 out of 30 makes about a third of the shapes particles.
            const int type =
                place(random) < 10 ? AbstractGeom::TYPE_PARTICLE : AbstractGeom::TYPE_BOX;
            return Make(type, min, min + Vec2(1.5f, 1.5f));
        };
        // Both get the same shapes in the same order and so start out with identical slots and
        // lists.
        BroadPhase oneByOne;
        BroadPhase atOnce;
        std::vector<AbstractGeom*> scene;
        for (int i = 0; i < 300; ++i)
            scene.push_back(randomGeom());
        // The plane is kept outside the sweep, so the batch removal has to handle that list too.
        // It is at index 300, which the "all" and "every other" rows remove and the others keep.
        const physics::GeomPtr plane(new physics::Plane(math::Vec3(0, 1, 0)));
        scene.push_back(plane.Get());
        for (AbstractGeom* geom : scene)
        {
            oneByOne.AddGeom(geom);
            atOnce.AddGeom(geom);
        }
        oneByOne.Update();
        atOnce.Update();
        std::vector<AbstractGeom*> gone;
        for (size_t i = 0; i < scene.size(); ++i)
            if (row.removed(i, *scene[i]))
                gone.push_back(scene[i]);
        // Both ways of removing have to ignore a shape they do not know.
        gone.push_back(Make(AbstractGeom::TYPE_BOX, Vec2(0, 0), Vec2(1, 1))); // never added
        for (AbstractGeom* geom : gone)
            oneByOne.RemoveGeom(geom);
        atOnce.RemoveGeoms(gone);
        // No Update has run since the removal, so the removal itself must leave the lists linked
        // and sorted.
        EXPECT_EQ("", CheckLists(atOnce, true)) << row.name;
        EXPECT_EQ(oneByOne.GetCount(), atOnce.GetCount()) << row.name;
        EXPECT_EQ(EndPointLists(oneByOne), EndPointLists(atOnce)) << row.name;
        EXPECT_EQ(PairsOf(oneByOne), PairsOf(atOnce)) << row.name;
        EXPECT_EQ(oneByOne.GetPlanes().size(), atOnce.GetPlanes().size()) << row.name;
        // The free slots cannot be compared directly. New shapes make them visible: tags contain
        // the slot, so if the two had freed or ordered their slots differently, the end point
        // lists would differ.
        for (int i = 0; i < 40; ++i)
        {
            AbstractGeom* geom = randomGeom();
            oneByOne.AddGeom(geom);
            atOnce.AddGeom(geom);
        }
        oneByOne.Update();
        atOnce.Update();
        EXPECT_EQ(EndPointLists(oneByOne), EndPointLists(atOnce))
            << row.name << ", shapes added again";
        EXPECT_EQ(PairsOf(oneByOne), PairsOf(atOnce)) << row.name << ", shapes added again";
        // Goes over the whole scene, including what is gone already, which must have no effect.
        // The plane is declared after the two broad phases and is destroyed before them, so it has
        // to be taken out while it still exists.
        for (AbstractGeom* geom : scene)
        {
            oneByOne.RemoveGeom(geom);
            atOnce.RemoveGeom(geom);
        }
    }
}

// A scene loaded at once takes the batch update; fed in batches small enough for the bubble
// sort, the same shapes must come out in the same lists with the same pairs.
TEST_F(BroadPhaseTest, ABigBatchSortsOnceToTheListsAndPairsOfSmallBatches)
{
    // A row settles a first group of shapes, then piles up a batch and removals before one single
    // update. With removed at 7 the indices 3, 10, 17 and so on go; 0 removes nothing.
    struct Row
    {
        const char* name;
        int before;   // shapes added and updated first
        int batch;    // shapes added then, before one update
        int removed;  // of the earlier and the batch's shapes, every removed-th, before it
        float spread; // of the positions, on a grid of quarters
    };
    const Row rows[] = {
        {"all at once", 0, 3000, 0, 60},
        {"onto a settled world whose shapes moved", 700, 2500, 0, 50},
        {"with removals before the update", 400, 2200, 7, 50},
        {"crowded, touching and zero-width", 0, 2100, 0, 8},
    };
    for (const Row& row : rows)
    {
        std::mt19937 random(5);
        // Positions fall on quarters from 0 to spread. With a spread of 8 there are just 33 places
        // per axis for 2100 shapes, so equal keys and touching boxes abound.
        std::uniform_int_distribution<int> cell(0, int(4 * row.spread));
        std::uniform_int_distribution<int> extent(0, 6);
        std::uniform_int_distribution<int> percent(0, 99);
        const auto randomBox = [&]
        {
            const Vec2 min(0.25f * cell(random), 0.25f * cell(random));
            return BoundingBox2(min,
                                min + 0.25f * Vec2(float(extent(random)), float(extent(random))));
        };
        const auto make = [&]
        {
            const int type =
                percent(random) < 30 ? AbstractGeom::TYPE_PARTICLE : AbstractGeom::TYPE_BOX;
            const BoundingBox2 box = randomBox();
            return Make(type, box.min, box.max);
        };
        // Both broad phases hold the same shape objects, so a box changed through m_box changes
        // for both.
        BroadPhase batched;
        BroadPhase small;
        std::vector<BoxedGeom*> live;
        for (int i = 0; i < row.before; ++i)
        {
            live.push_back(make());
            batched.AddGeom(live.back());
            small.AddGeom(live.back());
        }
        batched.Update();
        small.Update();
        // Moves settled shapes without an update, so the big update has to sort old end points
        // that are out of place together with the new ones.
        for (BoxedGeom* geom : live)
            if (percent(random) < 30)
                geom->m_box = randomBox();
        std::vector<BoxedGeom*> added;
        for (int i = 0; i < row.batch; ++i)
            added.push_back(make());
        std::vector<BoxedGeom*> kept;
        for (BoxedGeom* geom : added)
            batched.AddGeom(geom);
        live.insert(live.end(), added.begin(), added.end());
        // Index runs over the earlier shapes and then the batch, so some removals hit shapes that
        // were added but never yet updated.
        for (size_t i = 0; i < live.size(); ++i)
        {
            if (row.removed != 0 && i % size_t(row.removed) == 3)
                batched.RemoveGeom(live[i]);
            else
                kept.push_back(live[i]);
        }
        batched.Update();
        // The same, with the batch fed in pieces each sorted by the bubble sort.
        for (size_t i = 0; i < live.size(); ++i)
            if (row.removed != 0 && i % size_t(row.removed) == 3 && i < size_t(row.before))
                small.RemoveGeom(live[i]);
        // Shapes of the batch that the other side removed are simply not added here; index repeats
        // the numbering of the joined list to pick the same ones.
        for (size_t i = 0; i < added.size(); ++i)
        {
            const size_t index = size_t(row.before) + i;
            if (row.removed != 0 && index % size_t(row.removed) == 3)
                continue;
            small.AddGeom(added[i]);
            // Counts places in the batch, skipped ones included, so a piece has at most 500
            // shapes. The update after the loop takes in the remainder.
            if ((i + 1) % 500 == 0)
                small.Update();
        }
        small.Update();
        EXPECT_EQ("", CheckLists(batched, true)) << row.name;
        EXPECT_EQ(kept.size(), batched.GetCount()) << row.name;
        // Checked against the brute-force search as well as the small batches, since both broad
        // phases could share the same mistake.
        EXPECT_EQ(BruteForcePairs(kept), PairsOf(batched)) << row.name;
        EXPECT_EQ(PairsOf(small), PairsOf(batched)) << row.name;
        // With removals the lists may differ in their tags: batched gave slots to shapes it then
        // dropped, while small never added them. Only the pairs are compared then.
        if (row.removed == 0)
        {
            // Many keys are equal on this grid, so this also requires both ways of sorting to put
            // ties in the same order.
            EXPECT_EQ(EndPointLists(small), EndPointLists(batched)) << row.name;
        }
        EXPECT_GT(batched.GetPairs().size(), 100u) << row.name;
        // A step after it runs as every step does.
        for (BoxedGeom* geom : kept)
            if (percent(random) < 20)
                geom->m_box = randomBox();
        // The big update must leave its lists and pairs in a state from which the ordinary update
        // can go on.
        batched.Update();
        EXPECT_EQ(BruteForcePairs(kept), PairsOf(batched)) << row.name << ", a step later";
    }
}

TEST_F(BroadPhaseTest, TouchingAndZeroWidthBoxesPairButTwoParticlesNever)
{
    // Each row has two boxes and says whether they pair. The gap of 0.001 in "apart in x" is far
    // more than one key step, so the widening must not bridge it. In "-0 against +0" the ends are
    // equal as floats but have different keys, and still count as touching.
    const struct
    {
        const char* name;
        int typeA;
        Vec2 minA, maxA;
        int typeB;
        Vec2 minB, maxB;
        bool pair;
    } cases[] = {
        {"touching in x",
         AbstractGeom::TYPE_BOX,
         {0, 0},
         {1, 1},
         AbstractGeom::TYPE_BOX,
         {1, 0.5f},
         {2, 2},
         true},
        {"apart in x",
         AbstractGeom::TYPE_BOX,
         {0, 0},
         {1, 1},
         AbstractGeom::TYPE_BOX,
         {1.001f, 0},
         {2, 1},
         false},
        {"a point on an edge",
         AbstractGeom::TYPE_BOX,
         {0, 0},
         {1, 1},
         AbstractGeom::TYPE_BOX,
         {1, 1},
         {1, 1},
         true},
        {"two equal points",
         AbstractGeom::TYPE_BOX,
         {3, 3},
         {3, 3},
         AbstractGeom::TYPE_BOX,
         {3, 3},
         {3, 3},
         true},
        {"-0 against +0",
         AbstractGeom::TYPE_BOX,
         {-1, -1},
         {-0.0f, 1},
         AbstractGeom::TYPE_BOX,
         {0, -1},
         {1, 1},
         true},
        {"particle and box",
         AbstractGeom::TYPE_PARTICLE,
         {0, 0},
         {1, 1},
         AbstractGeom::TYPE_BOX,
         {0.5f, 0.5f},
         {2, 2},
         true},
        {"two particles",
         AbstractGeom::TYPE_PARTICLE,
         {0, 0},
         {1, 1},
         AbstractGeom::TYPE_PARTICLE,
         {0.5f, 0.5f},
         {2, 2},
         false},
    };
    for (const auto& c : cases)
    {
        BroadPhase broadPhase;
        // An update with no shapes at all has to work and find nothing.
        broadPhase.Update();
        EXPECT_TRUE(broadPhase.GetPairs().empty());
        BoxedGeom* a = Make(c.typeA, c.minA, c.maxA);
        BoxedGeom* b = Make(c.typeB, c.minB, c.maxB);
        broadPhase.AddGeom(a);
        broadPhase.AddGeom(b);
        // Adding alone reports no pair, even for boxes that overlap from the start.
        EXPECT_TRUE(broadPhase.GetPairs().empty()) << c.name;
        broadPhase.Update();
        EXPECT_EQ(c.pair ? 1u : 0u, broadPhase.GetPairs().size()) << c.name;
        // Nothing moved: a second update exchanges nothing and keeps the pair.
        broadPhase.Update();
        EXPECT_EQ(c.pair ? 1u : 0u, broadPhase.GetPairs().size()) << c.name;
    }
}

// A shape at a NaN position has the empty box, whose ends are reversed; once it is placed
// again its ends cross back, and it must not pair with itself.
TEST_F(BroadPhaseTest, AShapeNeverPairsWithItself)
{
    BroadPhase broadPhase;
    BoxedGeom* geom = Make(AbstractGeom::TYPE_BOX, Vec2(0, 0), Vec2(1, 1));
    BoxedGeom* other = Make(AbstractGeom::TYPE_BOX, Vec2(0.5f, 0.5f), Vec2(2, 2));
    broadPhase.AddGeom(geom);
    broadPhase.AddGeom(other);
    // A default box is empty, with its minimum above its maximum. The shape's lower end therefore
    // sorts after its own upper end, and it overlaps nothing.
    geom->m_box = BoundingBox2();
    broadPhase.Update();
    EXPECT_TRUE(broadPhase.GetPairs().empty());
    geom->m_box = BoundingBox2(Vec2(0, 0), Vec2(1, 1));
    // While sorting, the shape's lower end now passes its own upper end, which is the same
    // exchange that signals a new overlap between two shapes. The only pair allowed is the one
    // with the other box.
    broadPhase.Update();
    EXPECT_EQ((PairSet{Ordered(geom, other)}), PairsOf(broadPhase));
    EXPECT_EQ("", CheckLists(broadPhase, true));
}

TEST_F(BroadPhaseTest, PlanesAndNeverCollidingShapesAreNotSwept)
{
    BroadPhase broadPhase;
    physics::Plane plane(math::Vec3(0, 1, 0));
    // The world shape is neither swept nor listed as a plane, so of the three shapes added one is
    // counted and one is in the plane list.
    physics::WorldGeom* world = m_sim.GetWorldGeom().Get();
    BoxedGeom* box = Make(AbstractGeom::TYPE_BOX, Vec2(-1, -1), Vec2(1, 1));
    broadPhase.AddGeom(&plane);
    broadPhase.AddGeom(world);
    broadPhase.AddGeom(box);
    broadPhase.Update();
    EXPECT_EQ(1u, broadPhase.GetCount());
    EXPECT_EQ(1u, broadPhase.GetSweptGeoms().size());
    EXPECT_EQ(1u, broadPhase.GetPlanes().size());
    EXPECT_TRUE(broadPhase.GetPairs().empty());
    // Removing a shape that was never taken in, or removing the plane a second time, must change
    // nothing.
    broadPhase.RemoveGeom(world);
    broadPhase.RemoveGeom(&plane);
    broadPhase.RemoveGeom(&plane);
    EXPECT_TRUE(broadPhase.GetPlanes().empty());
    EXPECT_EQ(1u, broadPhase.GetCount());
}

TEST_F(BroadPhaseTest, FreedSlotsAreReusedSmallestFirstAndDuplicatesIgnored)
{
    BroadPhase broadPhase;
    std::vector<BoxedGeom*> geoms;
    for (int i = 0; i < 70; ++i)
    {
        // Boxes 1.5 wide at a spacing of 1 reach into the next one but not the one after, so 70
        // boxes form a chain of 69 pairs.
        geoms.push_back(Make(AbstractGeom::TYPE_BOX, Vec2(float(i), 0), Vec2(i + 1.5f, 1)));
        broadPhase.AddGeom(geoms.back());
    }
    broadPhase.Update();
    EXPECT_EQ(69u, broadPhase.GetPairs().size());
    EXPECT_EQ(70u, broadPhase.GetCount());

    // A second add changes neither the lists nor the pairs.
    const std::vector<uint32_t> order = OrderWithout(broadPhase, 0xffffffffu);
    // The shape already has a slot; a second one would raise the count and pair its neighbours
    // twice.
    broadPhase.AddGeom(geoms[5]);
    broadPhase.Update();
    EXPECT_EQ(70u, broadPhase.GetCount());
    EXPECT_EQ(order, OrderWithout(broadPhase, 0xffffffffu));
    EXPECT_EQ(69u, broadPhase.GetPairs().size());

    // The higher slot is freed first, so that reuse in order of removal could be told from
    // smallest first. Each of the two boxes stood in two pairs, so 69 - 4 = 65 remain; the
    // repeated removal of number 3 takes nothing more.
    broadPhase.RemoveGeom(geoms[40]);
    broadPhase.RemoveGeom(geoms[3]);
    broadPhase.RemoveGeom(geoms[3]);
    EXPECT_EQ(68u, broadPhase.GetCount());
    EXPECT_EQ(65u, broadPhase.GetPairs().size());
    EXPECT_EQ("", CheckLists(broadPhase, true));
    BoxedGeom* first = Make(AbstractGeom::TYPE_BOX, Vec2(3, 0), Vec2(4.5f, 1));
    BoxedGeom* second = Make(AbstractGeom::TYPE_BOX, Vec2(40, 0), Vec2(41.5f, 1));
    broadPhase.AddGeom(first);
    broadPhase.AddGeom(second);
    // The original boxes got slots in the order they were added, so slots 3 and 40 are the free
    // ones. The new boxes fill the same gaps in the chain, and the 69 pairs return after the
    // update.
    EXPECT_EQ(first, broadPhase.GetEntries()[3].geometry);
    EXPECT_EQ(second, broadPhase.GetEntries()[40].geometry);
    broadPhase.Update();
    EXPECT_EQ(69u, broadPhase.GetPairs().size());
}

TEST_F(BroadPhaseTest, DumpPrintsBothListsWithKeysValuesAndTags)
{
    BroadPhase broadPhase;
    // There is no Update before the dump, so the keys are still those of the exact box ends:
    // 3212836864 is the key of 1.0 without the step of one. The tags show entry 0 with the
    // particle bit 0x40000000, and the upper ends add 0x80000000.
    broadPhase.AddGeom(Make(AbstractGeom::TYPE_PARTICLE, Vec2(1, 2), Vec2(1.5f, 2.5f)));
    testing::internal::CaptureStdout();
    broadPhase.Dump();
    const std::string text = testing::internal::GetCapturedStdout();
    const std::string expected = "SAP2: \n"
                                 "\tX-axis: \n"
                                 "\t\t3212836864 (  1.00),          0, 0x  40000000\n"
                                 "\t\t3217031168 (  1.50),          0, 0x  c0000000\n"
                                 "\tY-axis: \n"
                                 "\t\t3221225472 (  2.00),          0, 0x  40000000\n"
                                 "\t\t3223322624 (  2.50),          0, 0x  c0000000\n";
    EXPECT_EQ(expected, text);
}

TEST_F(BroadPhaseTest, TheWorldKeepsItsBroadPhaseInStepWithShapesAndParticles)
{
    const physics::BroadPhase& broadPhase = *m_sim.GetBroadPhase();
    // The reference stays bound to the simulation's own broad phase, so each check below sees the
    // effect of the call before it.
    EXPECT_EQ(0u, broadPhase.GetCount());
    const physics::GeomPtr a(new physics::Box(Vec2(1, 1), Vec2(0, 0)));
    const physics::GeomPtr b(new physics::Box(Vec2(1, 1), Vec2(0.5f, 0)));
    const physics::GeomPtr plane(new physics::Plane(math::Vec3(0, 1, 0)));
    const physics::BodyPtr body = MakeBody({a});
    const physics::BodyPtr other = MakeBody({b, plane});
    m_sim.AddBody(body);
    m_sim.AddBody(other);
    // Adding the bodies brings in their shapes: the two boxes are swept and the plane goes to its
    // own list.
    EXPECT_EQ(2u, broadPhase.GetCount());
    EXPECT_EQ(1u, broadPhase.GetPlanes().size());

    const physics::ParticlePtr p(new physics::Particle(Vec2(0.2f, 0), Vec2(0, 0)));
    const physics::ParticlePtr q(new physics::Particle(Vec2(0.2f, 0.001f), Vec2(0, 0)));
    EXPECT_FALSE(m_sim.HasParticle(p));
    m_sim.AddParticle(p);
    m_sim.AddParticle(q);
    // A second add of the same particle is ignored, leaving 2 particles and, with the boxes, 4
    // swept shapes.
    m_sim.AddParticle(p);
    EXPECT_TRUE(m_sim.HasParticle(p));
    ASSERT_EQ(2u, m_sim.GetParticles().size());
    EXPECT_EQ(p, m_sim.GetParticles()[0]);
    EXPECT_EQ(4u, broadPhase.GetCount());
    // Pairs need an update, which the test runs itself because no simulation step does it here.
    // Both particles, at x = 0.2, lie in both boxes, so there are 1 + 2 x 2 = 5 pairs.
    m_sim.GetBroadPhase()->Update();
    // a-b, and each particle with each box; the particles not with each other.
    EXPECT_EQ(5u, broadPhase.GetPairs().size());

    // Takes the particle and its two pairs out at once, without an update; the second removal
    // finds nothing to do.
    m_sim.RemoveParticle(p);
    m_sim.RemoveParticle(p);
    EXPECT_FALSE(m_sim.HasParticle(p));
    EXPECT_EQ(3u, broadPhase.GetCount());
    EXPECT_EQ(3u, broadPhase.GetPairs().size());
    m_sim.AddParticle(p);
    // The particle added again is cleared together with the other one, which leaves the two boxes
    // and their pair.
    m_sim.ClearParticles();
    EXPECT_EQ(0u, m_sim.GetParticleCount());
    EXPECT_EQ(2u, broadPhase.GetCount());
    EXPECT_EQ(1u, broadPhase.GetPairs().size());

    // Emptying a body that is in the world must also take its shape out of the sweep, and the pair
    // of the two boxes with it.
    body->SetGeoms(physics::GeomSet());
    EXPECT_EQ(1u, broadPhase.GetCount());
    EXPECT_TRUE(broadPhase.GetPairs().empty());
    // Removing the body drops its box and its plane, so both lists end up empty.
    m_sim.RemoveBody(other);
    EXPECT_EQ(0u, broadPhase.GetCount());
    EXPECT_TRUE(broadPhase.GetPlanes().empty());
}

} // namespace
