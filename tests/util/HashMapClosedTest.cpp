/*
 * Checks the closed hash map at its edges: growth, erased buckets, misused iterators, key
 * equality, reference counts, arguments that live inside the map, copying, and a rebuild that
 * throws. The tests use small maps of known size, so an exact bucket count such as 5 or 11 tells
 * whether a rebuild took place. Growth happens when twice the size reaches the bucket count,
 * before the key is looked up, so a check of the bucket count has to come before any further
 * insert or subscript.
 */
#include "math/Vector2.h"
#include "support/FailureText.h"
#include "support/KeyChurn.h"
#include "util/HashMap_Closed.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using testsupport::FailureText;

struct IdentityHash
{
    uint32_t operator()(int key) const { return uint32_t(key); }
};

using IntMap = util::HashMap_Closed<int, int>;
using NameMap = util::HashMap_Closed<std::string, int, util::CaseInsensitiveHasher,
                                     util::CaseInsensitiveEquals>;

// Values differ from their keys, so a mix-up of the two shows. Three keys stay in 5 buckets, five
// keys need 11, and twenty end in 47 after growing through 11 and 23.
template <class Map> Map MakeRange(int count)
{
    Map map;
    for (int key = 0; key < count; ++key)
        map[key] = 100 + key;
    return map;
}

// Keeps the map's iteration order, so comparing two results also compares how the entries are
// arranged.
template <class Map> std::vector<std::pair<int, int>> Entries(const Map& map)
{
    std::vector<std::pair<int, int>> entries;
    for (const auto& entry : map)
        entries.emplace_back(entry.first, entry.second);
    return entries;
}

TEST(HashMapClosed, SubscriptAddsValueInitialisedValues)
{
    IntMap numbers;
    EXPECT_EQ(numbers[7], 0);
    EXPECT_EQ(numbers.GetNumBuckets(), 5u);
    EXPECT_EQ(numbers.size(), 1u);

    util::HashMap_Closed<int, util::SharedPtr<util::Pointee>> handles;
    EXPECT_EQ(handles[1].Get(), nullptr);

    util::HashMap_Closed<int, util::HashSet_Closed<int>> sets;
    EXPECT_EQ(sets[1].size(), 0u);
    EXPECT_EQ(sets[1].GetNumBuckets(), 0u);
    sets[1].insert(5);
    sets[2].insert(6);
    sets[3].insert(7);
    sets[4].insert(8); // rebuilds the map, copying each set
    EXPECT_EQ(sets.GetNumBuckets(), 11u);
    // Both subscripts must reach the same inner set. With four entries in 11 buckets, 8 < 11, so
    // neither rebuilds the map between find and end.
    EXPECT_TRUE(sets[1].find(5) != sets[1].end());
}

TEST(HashMapClosed, InsertReplacesTheValueOfAPresentKey)
{
    NameMap map;
    const NameMap::iterator first = map.insert("Scene", 1);
    EXPECT_EQ(first->first, "Scene");
    map.insert("Camera", 2);
    map.insert(std::make_pair(std::string("Grid"), 3));
    ASSERT_EQ(map.GetNumBuckets(), 5u);

    // Three entries in 5 buckets meet the growth condition (6 >= 5), so this call rebuilds
    // although it adds no entry. The iterator from the first insert is not used after this point.
    const NameMap::iterator again = map.insert("SCENE", 4);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.GetNumBuckets(), 11u) << "the table grows before the lookup";
    EXPECT_TRUE(again == map.find("scene"));
    EXPECT_EQ(again->first, "Scene") << "the stored key stays";
    EXPECT_EQ(again->second, 4);

    map["sCeNe"] = 5;
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.find("Scene")->second, 5);
}

// Even a plain read through the subscript can rebuild the table, so the first bucket count is
// checked before it.
TEST(HashMapClosed, SubscriptOfAPresentKeyAlsoGrows)
{
    IntMap map = MakeRange<IntMap>(3);
    ASSERT_EQ(map.GetNumBuckets(), 5u);
    EXPECT_EQ(map[1], 101);
    EXPECT_EQ(map.GetNumBuckets(), 11u);
    EXPECT_EQ(map.size(), 3u);
}

// Erasing must not rebuild or move entries, or the walk would skip or repeat some. Once the last
// entry goes, the probe bound returns to -1 while the buckets stay.
TEST(HashMapClosed, EraseReturnsTheNextEntry)
{
    IntMap map = MakeRange<IntMap>(20);
    const std::vector<std::pair<int, int>> order = Entries(map);
    const uint32_t buckets = map.GetNumBuckets();

    std::vector<std::pair<int, int>> erased;
    IntMap::iterator it = map.begin();
    while (it != map.end())
    {
        erased.emplace_back(it->first, it->second);
        it = map.erase(it);
    }
    EXPECT_EQ(erased, order);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.GetMaxProbe(), -1);
    EXPECT_EQ(map.GetNumBuckets(), buckets);

    // In the emptied table the key's first bucket is free, so the bound becomes 0 and does not
    // resume an older, larger value.
    map.insert(3, 4);
    EXPECT_EQ(map.GetMaxProbe(), 0);
}

TEST(HashMapClosed, EraseByKey)
{
    // A map that never held an entry has no buckets; erase and find must cope with that and
    // allocate nothing.
    IntMap none;
    none.erase(3);
    EXPECT_EQ(none.GetNumBuckets(), 0u);
    EXPECT_TRUE(none.find(3) == none.end());

    // Identity hash in 11 buckets: 0, 11 and 22 probe buckets 0, 1 and 4.
    util::HashMap_Closed<int, int, IdentityHash> map;
    // The fourth key, 5, triggers the growth from 5 to 11 buckets, so the positions named above
    // hold only once all four are in.
    for (int key : {0, 11, 22, 5})
        map[key] = key;
    map.erase(99);
    EXPECT_EQ(map.size(), 4u);
    map.erase(11);
    EXPECT_EQ(map.size(), 3u);
    ASSERT_TRUE(map.find(22) != map.end()) << "erased buckets do not stop the search";
    EXPECT_EQ(map.find(22)->second, 22);
}

TEST(HashMapClosed, BrokenIteratorsFailCodeAssertions)
{
    IntMap map = MakeRange<IntMap>(3);
    IntMap other = MakeRange<IntMap>(3);
    EXPECT_NE(FailureText<BadCoderException>([&] { map.erase(map.end()); })
                  .find("Code assertion failed: \"it.m_bucket < m_numBuckets\""),
              std::string::npos);
    // Equality and inequality are tried separately, since both operators have to check that the
    // iterators belong to one table.
    for (bool equal : {true, false})
    {
        const std::string text = FailureText<BadCoderException>(
            [&] { (void)(equal ? map.begin() == other.begin() : map.begin() != other.begin()); });
        EXPECT_NE(text.find("\"m_table == rhs.m_table\""), std::string::npos) << text;
    }
    // The const reference makes begin() return a const_iterator, to be compared with a
    // default-constructed one that belongs to no map.
    const IntMap& constMap = map;
    EXPECT_NE(FailureText<BadCoderException>(
                  [&] { (void)(constMap.begin() == IntMap::const_iterator()); }),
              "");

    EXPECT_NE(FailureText<BadCoderException>([&] { map.erase(other.find(1)); }), "");
    const IntMap::iterator stale = map.find(1);
    map.erase(stale);
    EXPECT_NE(FailureText<BadCoderException>([&] { map.erase(stale); }), "");
    // Only the one valid erase counted: 3 - 1 leaves 2 here, and the other map still has its 3.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(other.size(), 3u);
}

TEST(HashMapClosed, FloatVectorKeysCompareWithFloatingPointEquality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    util::HashMap_Closed<math::Vec2, unsigned int> map;
    map.insert(math::Vec2(nan, 1), 1);
    map.insert(math::Vec2(nan, 1), 2);
    EXPECT_EQ(map.size(), 2u) << "a NaN key never matches";
    EXPECT_TRUE(map.find(math::Vec2(nan, 1)) == map.end());

    // For the lookup to match, both zeros must hash alike as well as compare equal. The subscript
    // also rebuilds the table (6 >= 5), and the size shows that both NaN entries survive it.
    map.insert(math::Vec2(0.0f, -0.0f), 3);
    EXPECT_EQ(map[math::Vec2(-0.0f, 0.0f)], 3u) << "-0 and +0 are the same key";
    EXPECT_EQ(map.size(), 3u);
}

TEST(HashMapClosed, SharedKeysAndValuesHoldOneReferenceEach)
{
    using Ptr = util::SharedPtr<util::Pointee>;
    const int before = util::Pointee::GetCurrentCount();
    Ptr key(new util::Pointee), value(new util::Pointee);
    {
        util::HashMap_Closed<Ptr, Ptr> map;
        map.insert(key, value);
        // Overwriting the value of a present key must release the old reference, or the counts
        // below would exceed 2: one for the local pointer and one for the map.
        map[key] = value;
        for (int i = 0; i < 10; ++i)
            map[Ptr(new util::Pointee)] = Ptr(new util::Pointee);
        EXPECT_EQ(key->GetRefCount(), 2);
        EXPECT_EQ(value->GetRefCount(), 2);
        // The references have to go at once, not when the erased bucket is reused.
        map.erase(key);
        EXPECT_EQ(key->GetRefCount(), 1);
        EXPECT_EQ(value->GetRefCount(), 1);
        map[key];
        EXPECT_EQ(key->GetRefCount(), 2);
    }
    EXPECT_EQ(key->GetRefCount(), 1);
    // Only the objects held by key and value remain; the twenty made in the loop died with the
    // map.
    EXPECT_EQ(util::Pointee::GetCurrentCount(), before + 2);
}

TEST(HashMapClosed, ArgumentsFromTheMapSurviveARebuild)
{
    util::HashMap_Closed<std::string, std::string> map;
    map["a"] = std::string(40, 'x');
    map["b"] = "y";
    map["c"] = "z";
    ASSERT_EQ(map.GetNumBuckets(), 5u);
    map.insert("d", map["a"]);
    EXPECT_EQ(map["d"], std::string(40, 'x'));

    util::HashMap_Closed<std::string, int> keys;
    for (const char* name : {"first", "second", "third"})
        keys[name] = 1;
    ASSERT_EQ(keys.GetNumBuckets(), 5u);
    // The key argument refers to a string inside the map, and this subscript rebuilds the table (6
    // >= 5), so the key must stay readable until the lookup is done. The size of 3 shows that it
    // was matched, not added.
    keys[keys.begin()->first] += 1;
    EXPECT_EQ(keys.size(), 3u);
}

// An absent key lands where insert puts it: through erasures, reuse of erased buckets,
// growth and the probe bound, and with arguments that live in the map when it grows.
TEST(HashMapClosed, InsertOfAnAbsentKeyMatchesInsert)
{
    IntMap viaInsert;
    IntMap viaAbsent;
    testsupport::KeyChurn churn(777, 200, 1000);
    for (int step = 0; step < 5000; ++step)
    {
        int key = 0;
        if (churn.Next(key))
        {
            viaInsert.insert(key, step);
            // The caller supplies the hash, so it must equal the one the map computes itself;
            // otherwise later lookups would follow a different probe sequence.
            viaAbsent.InsertAbsent(key, step, util::DefaultHasher()(key));
        }
        else
        {
            viaInsert.erase(key);
            viaAbsent.erase(key);
        }
        ASSERT_EQ(Entries(viaAbsent), Entries(viaInsert)) << "step " << step;
        ASSERT_EQ(viaAbsent.GetMaxProbe(), viaInsert.GetMaxProbe()) << "step " << step;
        ASSERT_EQ(viaAbsent.GetNumBuckets(), viaInsert.GetNumBuckets()) << "step " << step;
    }

    util::HashMap_Closed<std::string, std::string> names;
    // Forty characters exceed the inline buffer of common std::string implementations, so the text
    // lives in its own heap block, which is freed with the old entry.
    names.InsertAbsent("a", std::string(40, 'x'), util::DefaultHasher()(std::string("a")));
    names.InsertAbsent("b", "y", util::DefaultHasher()(std::string("b")));
    names.InsertAbsent("c", "z", util::DefaultHasher()(std::string("c")));
    ASSERT_EQ(names.GetNumBuckets(), 5u);
    // The value refers to an entry of the table that this call replaces, since three entries in 5
    // buckets make it grow. It has to be copied before the old table is released.
    names.InsertAbsent("d", names.find("a")->second, util::DefaultHasher()(std::string("d")));
    EXPECT_EQ(names.find("d")->second, std::string(40, 'x'));
    EXPECT_EQ(names.size(), 4u);
}

TEST(HashMapClosed, CopyFollowsTheSetRules)
{
    const IntMap source = MakeRange<IntMap>(5);
    IntMap copy(source);
    // The source has 11 buckets, so 17 shows that copy construction picks its own bucket count.
    EXPECT_EQ(copy.GetNumBuckets(), 17u);
    EXPECT_EQ(copy.size(), 5u);
    for (int key = 0; key < 5; ++key)
        EXPECT_EQ(copy[key], 100 + key);

    IntMap target = MakeRange<IntMap>(5);
    target[0] = -1;
    target = source;
    EXPECT_EQ(target.GetNumBuckets(), 11u);
    EXPECT_EQ(target[0], 100);
    const IntMap& alias = target;
    // Self-assignment through a reference; clearing the target before reading the source would
    // lose all five entries.
    target = alias;
    EXPECT_EQ(target.size(), 5u);
}

// A value whose copy fails on request.
struct Fragile
{
    // Copies that may still succeed; a negative number means no limit. Starting from 2, two copies
    // pass, the third throws and leaves -1, so later copies work again.
    static int s_copiesLeft;
    int id = 0;
    Fragile() = default;
    explicit Fragile(int i) : id(i) {}
    // Declaring this constructor suppresses the implicit move constructor, so moves are counted as
    // copies too. Assignment is not counted.
    Fragile(const Fragile& o) : id(o.id)
    {
        if (s_copiesLeft >= 0 && s_copiesLeft-- == 0)
            throw std::runtime_error("copy failed");
    }
    Fragile& operator=(const Fragile&) = default;
};
int Fragile::s_copiesLeft = -1;

TEST(HashMapClosed, AFailedRebuildKeepsTheOldTable)
{
    util::HashMap_Closed<int, Fragile> map;
    for (int key = 0; key < 3; ++key)
        map.insert(key, Fragile(key));
    const uint32_t buckets = map.GetNumBuckets();

    Fragile::s_copiesLeft = 2; // the held argument and one entry get through
    EXPECT_THROW(map.insert(9, Fragile(9)), std::runtime_error);
    // A throw has already left -1 here; the reset matters if none came, because the subscripts
    // below rebuild the table and copy its entries.
    Fragile::s_copiesLeft = -1;
    EXPECT_EQ(map.GetNumBuckets(), buckets);
    EXPECT_EQ(map.size(), 3u);
    for (int key = 0; key < 3; ++key)
        EXPECT_EQ(map[key].id, key);
}

} // namespace
