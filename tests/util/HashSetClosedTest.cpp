/*
 * Checks a closed hash set's bucket counts, probe bound, iteration order, tombstones, assertions
 * and key ownership. Tests build a set with MakeRange or Make, change it, and read it back with
 * Keys, which gives the keys in bucket order. Where exact buckets matter, PlannedSet hashes a key
 * to itself and CountingEquals counts comparisons. Tracked keys report their destruction to a
 * vector owned by the test, which shows when the set lets go of them. The last test drives two
 * sets through the same churn and compares them after each step.
 */
#include "support/FailureText.h"
#include "support/KeyChurn.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using testsupport::FailureText;

// Keys land at their own value modulo the bucket count, so bucket positions can be planned.
struct IdentityHash
{
    uint32_t operator()(int key) const { return uint32_t(key); }
};

// Counts how often a lookup compares keys.
struct CountingEquals
{
    // Static, so that the const operator() can count and a test can read the total without
    // reaching the functor inside the set. The count carries on from test to test, so it must be
    // set to 0 just before the lookup being measured.
    static int s_calls;
    bool operator()(int a, int b) const
    {
        ++s_calls;
        return a == b;
    }
};
int CountingEquals::s_calls = 0;

using IntSet = util::HashSet_Closed<int>;
using PlannedSet = util::HashSet_Closed<int, IdentityHash, CountingEquals>;

// Bucket counts expected of the result hold only if the return hands over the table itself. A copy
// sizes its own: 4 keys built here sit in 11 buckets, while a copy of them has 7.
template <class Set> Set Make(std::initializer_list<int> keys)
{
    Set set;
    for (int key : keys)
        set.insert(key);
    return set;
}

IntSet MakeRange(int count)
{
    IntSet set;
    for (int key = 0; key < count; ++key)
        set.insert(key);
    return set;
}

// The keys in iteration order.
template <class Set> std::vector<int> Keys(const Set& set)
{
    std::vector<int> keys;
    for (int key : set)
        keys.push_back(key);
    return keys;
}

TEST(HashSetClosed, GrowsThroughThePrimeSequence)
{
    IntSet set;
    // An empty set starts without a table, and a bound of -1 means that no probe position is in
    // use.
    EXPECT_EQ(set.GetNumBuckets(), 0u);
    EXPECT_EQ(set.GetMaxProbe(), -1);
    std::vector<uint32_t> counts;
    // 1602 is the most keys the bound below allows in 3203 buckets: 2 * 1602 = 3204 = 3203 + 1.
    // The step from 1597 to 3203 comes at the 800th key, since 2 * 800 = 1600 is more than 1598.
    for (int key = 0; key < 1602; ++key)
    {
        set.insert(key);
        if (counts.empty() || counts.back() != set.GetNumBuckets())
            counts.push_back(set.GetNumBuckets());
        // In 5 buckets 3 keys fit, as 2 * 3 = 6 = 5 + 1, and a 4th needs a larger table. The
        // planned probes 0, 1 and 4 further down are squares, and squares modulo a prime p take (p
        // + 1) / 2 different values: 6 for 11 buckets, which is also the most keys allowed there.
        ASSERT_LE(2 * set.size(), set.GetNumBuckets() + 1) << "after key " << key;
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{5, 11, 23, 47, 97, 197, 397, 797, 1597, 3203}));
    EXPECT_EQ(set.size(), 1602u);
    for (int key = 0; key < 1602; ++key)
        ASSERT_TRUE(set.find(key) != set.end()) << key;
}

TEST(HashSetClosed, BucketCountForARequest)
{
    // Each row pairs a request with the smallest prime not below it, and 5 is the least answer.
    // The squares 25, 49 and 121 have no prime divisor but their root, so a divisor search that
    // stops short of the root would take them for primes. 3194 is twice 1597, the last growth step
    // of the test above.
    const uint32_t rows[][2] = {{0, 5},   {4, 5},   {5, 5},     {6, 7},      {7, 7},
                                {8, 11},  {9, 11},  {14, 17},   {15, 17},    {34, 37},
                                {25, 29}, {49, 53}, {121, 127}, {3194, 3203}};
    for (const auto& row : rows)
        EXPECT_EQ(IntSet::BucketCountFor(row[0]), row[1]) << "n = " << row[0];

    IntSet set = MakeRange(3);
    set.rehash(100);
    EXPECT_EQ(set.GetNumBuckets(), 101u);
    EXPECT_EQ(Keys(set).size(), 3u);
}

TEST(HashSetClosed, GrowthComesBeforeTheLookup)
{
    IntSet set = MakeRange(3);
    EXPECT_EQ(set.GetNumBuckets(), 5u);
    set.insert(3);
    EXPECT_EQ(set.GetNumBuckets(), 11u) << "the 4th key grows 5 to 11";

    // Insert tests the load before it knows whether the key is present. At 3 keys in 5 buckets
    // even a repeated key therefore rebuilds the table and can move keys to other buckets,
    // although size() stays 3.
    IntSet again = MakeRange(3);
    again.insert(1);
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(again.GetNumBuckets(), 11u) << "re-inserting a present key at 3/5 also grows";
}

TEST(HashSetClosed, InsertKeepsTheStoredKey)
{
    // Equality sees only the id, so the name tells which of two equal keys the set has stored.
    struct Named
    {
        int id;
        std::string name;
        bool operator==(const Named& o) const { return id == o.id; }
    };
    struct ById
    {
        uint32_t operator()(const Named& n) const { return util::DefaultHasher()(n.id); }
    };
    util::HashSet_Closed<Named, ById> set;
    set.insert(Named{1, "first"});
    set.insert(Named{1, "second"});
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.find(Named{1, ""})->name, "first");
}

TEST(HashSetClosed, CopySizesItsTable)
{
    // A copy does not take over the source's bucket count: 4 keys grow a set to 11 buckets but
    // their copy has 7. The counts 17 and 37 are what BucketCountFor gives for 14 and 34, twice 7
    // and twice 17. An empty source gives a copy without a table.
    const struct
    {
        int keys;
        uint32_t buckets;
    } rows[] = {{0, 0}, {1, 5}, {2, 5}, {3, 5}, {4, 7}, {5, 17}, {10, 37}};
    for (const auto& row : rows)
    {
        const IntSet source = MakeRange(row.keys);
        const IntSet copy(source);
        EXPECT_EQ(copy.GetNumBuckets(), row.buckets) << row.keys << " keys";
        std::vector<int> keys = Keys(copy);
        // Bucket order depends on the hash and the bucket count, so the keys are sorted before
        // they are compared.
        std::sort(keys.begin(), keys.end());
        std::vector<int> expected(row.keys);
        for (int key = 0; key < row.keys; ++key)
            expected[key] = key;
        EXPECT_EQ(keys, expected) << row.keys << " keys";
    }
}

TEST(HashSetClosed, AssignmentKeepsATableThatIsBigEnough)
{
    const IntSet four = MakeRange(4);

    IntSet small = MakeRange(1);
    ASSERT_EQ(small.GetNumBuckets(), 5u);
    // Five buckets are too few for 4 keys, so the target gets 7, the size a fresh copy would have,
    // and not the 11 of the source.
    small = four;
    EXPECT_EQ(small.GetNumBuckets(), 7u);
    EXPECT_EQ(small.size(), 4u);

    IntSet large = MakeRange(5);
    ASSERT_EQ(large.GetNumBuckets(), 11u);
    large = four;
    EXPECT_EQ(large.GetNumBuckets(), 11u);
    EXPECT_EQ(large.size(), 4u);
    // Key 4 was in the target but not in the source, so finding it would mean that assignment had
    // merged the two sets.
    EXPECT_FALSE(large.find(4) != large.end());

    // The reference hides the self-assignment from compiler warnings. An assignment that cleared
    // its target first would lose the keys here.
    IntSet& alias = large;
    large = alias;
    EXPECT_EQ(large.size(), 4u) << "self-assignment leaves the set unchanged";
    EXPECT_EQ(large.GetNumBuckets(), 11u);

    large = IntSet();
    EXPECT_EQ(large.size(), 0u);
    EXPECT_EQ(large.GetNumBuckets(), 11u);
}

TEST(HashSetClosed, SwapExchangesWholeTablesWithTheirOrder)
{
    // 0, 11 and 22 collide in 11 buckets; the insertion order decides where each lands.
    PlannedSet planned = Make<PlannedSet>({22, 0, 11, 5, 6, 7});
    ASSERT_EQ(planned.GetNumBuckets(), 11u);
    // A swap that re-inserted the keys could place the colliding ones differently, which this
    // record of the order would reveal.
    const std::vector<int> order = Keys(planned);
    PlannedSet other = Make<PlannedSet>({1});
    planned.swap(other);
    EXPECT_EQ(Keys(other), order);
    EXPECT_EQ(other.GetNumBuckets(), 11u);
    EXPECT_EQ(Keys(planned), std::vector<int>{1});
    EXPECT_TRUE(other.find(11) != other.end());
    EXPECT_FALSE(planned.find(11) != planned.end());
}

// With 11 buckets and the identity hash, 0, 11 and 22 probe buckets 0, 1 and 4.
TEST(HashSetClosed, TombstonesArePassedAndReused)
{
    PlannedSet set = Make<PlannedSet>({0, 11, 22, 5});
    ASSERT_EQ(set.GetNumBuckets(), 11u);
    EXPECT_EQ(Keys(set), (std::vector<int>{0, 11, 22, 5}));
    // Probes count from 0, so 22, placed at its third probe, sets the bound to 2.
    EXPECT_EQ(set.GetMaxProbe(), 2);

    set.erase(11);
    EXPECT_TRUE(set.find(22) != set.end()) << "the erased bucket does not stop the search";

    // 33 also starts at bucket 0, finds it taken, and meets the tombstone at bucket 1. Taking that
    // bucket needs only probe 1, so the bound stays at 2.
    set.insert(33);
    EXPECT_EQ(Keys(set), (std::vector<int>{0, 33, 22, 5})) << "33 reuses the tombstone";
    EXPECT_EQ(set.GetMaxProbe(), 2);

    // 1 starts at bucket 1, where 33 now sits, which costs the one comparison. Its next probe is
    // bucket 1 + 1 = 2.
    CountingEquals::s_calls = 0;
    EXPECT_FALSE(set.find(1) != set.end());
    EXPECT_EQ(CountingEquals::s_calls, 1) << "the search for 1 stops at never-used bucket 2";

    // 44 mod 11 is 0, so the search compares with 0, 33 and 22 in buckets 0, 1 and 4. The last of
    // these is probe 2, the bound.
    CountingEquals::s_calls = 0;
    EXPECT_FALSE(set.find(44) != set.end());
    EXPECT_EQ(CountingEquals::s_calls, 3) << "the search for 44 runs to the probe bound";
}

TEST(HashSetClosed, ErasingTheLastKeyResetsTheTable)
{
    PlannedSet set = Make<PlannedSet>({0, 11, 22, 3});
    for (int key : {0, 11, 3})
        set.erase(key);
    // The bound must not drop while 22 remains, since 22 is only reached at probe 2.
    EXPECT_EQ(set.GetMaxProbe(), 2);
    set.erase(set.find(22));
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.GetMaxProbe(), -1);
    EXPECT_EQ(set.GetNumBuckets(), 11u);
    EXPECT_FALSE(set.begin() != set.end());

    set.insert(33);
    EXPECT_EQ(set.GetMaxProbe(), 0) << "33 goes straight to bucket 0 again";
    set.clear();
    EXPECT_EQ(set.GetMaxProbe(), -1);
    EXPECT_EQ(set.GetNumBuckets(), 11u);
}

TEST(HashSetClosed, IteratesInBucketOrder)
{
    EXPECT_EQ(Keys(Make<PlannedSet>({7, 2, 9, 0})), (std::vector<int>{0, 2, 7, 9}));
    EXPECT_EQ(Keys(Make<PlannedSet>({20, 9})), (std::vector<int>{20, 9})) << "20 mod 5 is 0";

    // With 0 buckets there is nothing to take a hash modulo of, so find and begin must cope with a
    // missing table.
    const IntSet none;
    EXPECT_FALSE(none.begin() != none.end());
    EXPECT_FALSE(none.find(1) != none.end());
}

// Advance(n) lands where n increments land, past tombstones and up to the end.
TEST(HashSetClosed, AdvanceMatchesRepeatedIncrements)
{
    IntSet set = MakeRange(40);
    for (int key = 0; key < 40; key += 3)
        set.erase(key);
    for (size_t from = 0; from <= set.size(); ++from)
        for (size_t count = 0; count <= set.size() + 2 - from; ++count)
        {
            IntSet::const_iterator start = set.begin();
            for (size_t i = 0; i < from; ++i)
                ++start;
            IntSet::const_iterator stepped = start;
            for (size_t i = 0; i < count && stepped != set.end(); ++i)
                ++stepped;
            IntSet::const_iterator advanced = start;
            advanced.Advance(count);
            EXPECT_TRUE(advanced == stepped) << "from " << from << " by " << count;
        }
}

TEST(HashSetClosed, BrokenIteratorsFailCodeAssertions)
{
    IntSet set = MakeRange(3);
    IntSet other = MakeRange(3);
    EXPECT_NE(FailureText<BadCoderException>([&] { set.erase(set.end()); })
                  .find("Code assertion failed: \"it.m_bucket < m_numBuckets\""),
              std::string::npos);
    EXPECT_NE(FailureText<BadCoderException>([&] { (void)(set.begin() != other.begin()); })
                  .find("\"m_table == rhs.m_table\""),
              std::string::npos);

    // A used iterator, and one from another set with the same 5 buckets, still name a bucket
    // within range. The range check alone would let them through, so erase must refuse them on
    // other grounds, and the sizes show that neither call removed a key.
    const IntSet::iterator stale = set.find(1);
    set.erase(stale);
    EXPECT_NE(FailureText<BadCoderException>([&] { set.erase(stale); }), "");
    EXPECT_NE(FailureText<BadCoderException>([&] { set.erase(other.find(2)); }), "");
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(other.size(), 3u);
}

// A reference-counted key that appends its id to m_deaths when it dies. The vector is not owned
// and must outlive the object, so a test declares it before the pointers and sets that hold such
// keys.
class Tracked : public util::Pointee
{
public:
    Tracked(int id, std::vector<int>* deaths) : m_id(id), m_deaths(deaths) {}
    ~Tracked() override { m_deaths->push_back(m_id); }
    int Id() const { return m_id; }

private:
    int m_id;
    std::vector<int>* m_deaths;
};
using TrackedPtr = util::SharedPtr<Tracked>;
struct ById
{
    uint32_t operator()(const TrackedPtr& p) const { return uint32_t(p->Id()); }
};
using TrackedSet = util::HashSet_Closed<TrackedPtr, ById>;

TEST(HashSetClosed, SharedKeysHoldOneReferenceEach)
{
    std::vector<int> deaths;
    TrackedPtr kept(new Tracked(9, &deaths));
    {
        TrackedSet set;
        set.insert(kept);
        set.insert(kept);
        EXPECT_EQ(kept->GetRefCount(), 2);
        // With kept already stored, the 4th key grows the table from 5 to 11 buckets and the 7th
        // from 11 to 23. Each rebuild must carry the references over without gaining or losing
        // one.
        for (int id = 0; id < 6; ++id)
            set.insert(TrackedPtr(new Tracked(id, &deaths)));
        EXPECT_EQ(kept->GetRefCount(), 2) << "after two rebuilds";
        TrackedSet copy(set);
        EXPECT_EQ(kept->GetRefCount(), 3);
        // The original set still holds ids 0 to 5, so dropping the copy's references destroys
        // nothing.
        copy.clear();
        EXPECT_EQ(deaths, (std::vector<int>{}));
        EXPECT_EQ(kept->GetRefCount(), 2);
        set.erase(kept);
        EXPECT_EQ(kept->GetRefCount(), 1);
    }
    // Ids 0 to 5 sit in the buckets of the same number, so the order of deaths is the order of
    // release: the destructor goes down through the buckets, while clear() goes up.
    EXPECT_EQ(deaths, (std::vector<int>{5, 4, 3, 2, 1, 0})) << "released last bucket first";

    deaths.clear();
    TrackedSet set;
    for (int id = 0; id < 3; ++id)
        set.insert(TrackedPtr(new Tracked(id, &deaths)));
    set.clear();
    EXPECT_EQ(deaths, (std::vector<int>{0, 1, 2})) << "cleared bucket 0 first";
}

// Keys known to be absent land where insert puts them, whatever tombstones, bound and growth
// the table has: the same bucket order and probe bound after every step of a long churn.
TEST(HashSetClosed, AbsentKeysLandWhereInsertPutsThem)
{
    IntSet viaInsert, viaAbsent;
    // The set wanders between empty and a few hundred keys.
    testsupport::KeyChurn churn(12345, 400, 3000);
    for (int step = 0; step < 20000; ++step)
    {
        int key = 0;
        // A true result asks for an insert, and InsertAbsent relies on the key being absent from
        // the set at that moment.
        if (churn.Next(key))
        {
            viaInsert.insert(key);
            viaAbsent.InsertAbsent(key);
        }
        else
        {
            viaInsert.erase(key);
            viaAbsent.erase(key);
        }
        // ASSERT stops at the first difference, because the later steps would build on tables that
        // already differ.
        ASSERT_EQ(Keys(viaAbsent), Keys(viaInsert)) << "step " << step;
        ASSERT_EQ(viaAbsent.GetMaxProbe(), viaInsert.GetMaxProbe()) << "step " << step;
        ASSERT_EQ(viaAbsent.GetNumBuckets(), viaInsert.GetNumBuckets()) << "step " << step;
    }
}

} // namespace
