/*
 * Drives the hash containers with seeded random operations and applies the same operations to a
 * simple model: a standard container, a plain vector, or ReferenceTable, which spells out the
 * closed table's probing. Contents are compared sorted where bucket order does not matter, and in
 * iteration order where placement itself is tested. The seeds are fixed, so a failing run repeats
 * exactly. Container and model must receive the same operation in each step, because one missed
 * update makes the later comparisons meaningless.
 */
#include "util/HashMap_Closed.h"
#include "util/HashSet_Closed.h"
#include "util/HashSet_Open.h"
#include "util/OrderedSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// Few distinct hashes: long probe sequences, many tombstones.
struct CrowdedHash
{
    // Keys 3, 10 and 17 all hash to 3 and so share one whole probe sequence. With keys from 0 to
    // 39, five or six fall on each of the seven hashes.
    uint32_t operator()(int key) const { return uint32_t(key % 7); }
};

// Iteration order depends on the buckets, so sorting is needed before comparing with another
// container. Duplicates are kept, so a key stored twice shows up as a mismatch.
template <class Set> std::vector<int> SortedKeys(const Set& set)
{
    std::vector<int> keys;
    for (int key : set)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A failed emplace means that the iteration met a key twice. The check is an EXPECT because
// GoogleTest's ASSERT macros work only in functions that return void.
template <class Map> std::map<int, int> Contents(const Map& map)
{
    std::map<int, int> contents;
    for (const auto& entry : map)
        EXPECT_TRUE(contents.emplace(entry.first, entry.second).second) << entry.first;
    return contents;
}

// Random inserts, erases and lookups over a small key range; the container must agree
// with the standard one after every step.
template <class Set> void CheckSetAgainstReference(unsigned seed, int keyRange)
{
    std::mt19937 random(seed);
    Set set;
    std::unordered_set<int> reference;
    for (int step = 0; step < 4000; ++step)
    {
        const int key = int(random() % unsigned(keyRange));
        switch (random() % 5)
        {
        // Inserts and erases each take two of the five cases, so the set drifts towards half of
        // the key range and lookups both hit and miss.
        case 0:
        case 1:
            set.insert(key);
            reference.insert(key);
            break;
        case 2:
            set.erase(key);
            reference.erase(key);
            break;
        // Erasing through an iterator needs a key that was found, whereas erase by key also
        // accepts an absent one.
        case 3:
            if (set.find(key) != set.end())
                set.erase(set.find(key));
            reference.erase(key);
            break;
        default:
            ASSERT_EQ(set.find(key) != set.end(), reference.count(key) == 1)
                << "seed " << seed << " step " << step << " key " << key;
        }
        ASSERT_EQ(set.size(), reference.size()) << "seed " << seed << " step " << step;
        // Growth is tested before a key is added, so the size may end just past half: three keys
        // in 5 buckets give 6 <= 6, six keys in 11 give 12 <= 12.
        ASSERT_LE(2 * set.size(), set.GetNumBuckets() + 1);
        if (step % 16 == 0)
        {
            std::vector<int> expected(reference.begin(), reference.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(SortedKeys(set), expected) << "seed " << seed << " step " << step;
        }
        // The set is replaced by a copy of itself, so the remaining 1999 steps run on a table that
        // went through copy construction and assignment.
        if (step == 2000)
        {
            const Set copy(set);
            ASSERT_EQ(SortedKeys(copy), SortedKeys(set));
            set = copy;
        }
    }
}

TEST(HashContainersProperty, ClosedSetAgreesWithUnorderedSet)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        CheckSetAgainstReference<util::HashSet_Closed<int>>(seed, 64);
        CheckSetAgainstReference<util::HashSet_Closed<int, CrowdedHash>>(seed, 40);
        CheckSetAgainstReference<util::HashSet_Closed<int>>(seed, 2000);
    }
}

// Hashes spread over the whole 32-bit range.
struct WideHash
{
    // Multiplying by an odd constant modulo 2^32 keeps distinct keys distinct, so collisions come
    // only from the reduction to the bucket count.
    uint32_t operator()(int key) const { return uint32_t(key) * 0x9E3779B1u; }
};

// Hashes just below 2^32, so that hash + i * i wraps within a few probes.
struct EdgeHash
{
    // Key 0 hashes to 2^32 - 1 and wraps at probe 1; key 52 hashes to 2^32 - 53 and wraps at probe
    // 8. In 11 buckets key 0 tries bucket 3 and then bucket 0, where a sum without wrapping would
    // give bucket 4.
    uint32_t operator()(int key) const { return 0xFFFFFFFFu - uint32_t(key % 53); }
};

// The placement rules of the closed table written out plainly: bucket i of a key is
// (hash + i * i) mod 2^32 mod the bucket count; a key goes to the first free or erased bucket
// within the probe bound, else to the first one past it, which raises the bound; the table
// doubles (to the next prime) before it is half full; emptying it forgets its tombstones.
template <class Hash> class ReferenceTable
{
public:
    // The growth test comes before the lookup in Place, so inserting a present key can rebuild
    // too. It also creates the first buckets: 0 >= 0 leads to Rehash(0), which makes 5. Three keys
    // fit; the fourth insert sees 6 >= 5 and asks for 10, which becomes 11.
    void Insert(int key)
    {
        if (2 * m_size >= m_keys.size())
            Rehash(uint32_t(2 * m_keys.size()));
        Place(key);
    }

    // The bucket is only marked and the probe bound stays, because keys further along the same
    // probe sequence must remain reachable. On a table without buckets Find returns 0, which
    // equals the size, so nothing happens.
    void Erase(int key)
    {
        const uint32_t b = Find(key);
        if (b == m_keys.size())
            return;
        m_states[b] = kErased;
        if (--m_size == 0)
            Clear();
    }

    bool Contains(int key) const { return Find(key) != m_keys.size(); }

    // The bucket count stays; with the bound back at -1 the next key lands on its probe 0.
    void Clear()
    {
        std::fill(m_states.begin(), m_states.end(), kFree);
        m_size = 0;
        m_maxProbe = -1;
    }

    // An n up to 4 gives 5 buckets; 8 gives 9, which is divisible by 3, and so 11. The keys are
    // copied out before assign overwrites them. They return through Insert, so too small an n
    // grows again midway: Rehash(0) with four keys places three in 5 buckets, then rebuilds to 11.
    void Rehash(uint32_t n)
    {
        const std::vector<int> keys = InBucketOrder();
        uint32_t count = n <= 4 ? 5 : (n | 1u);
        while (count > 8 && !IsPrime(count))
            count += 2;
        m_keys.assign(count, 0);
        m_states.assign(count, kFree);
        m_size = 0;
        m_maxProbe = -1;
        for (int key : keys)
            Insert(key);
    }

    std::vector<int> InBucketOrder() const
    {
        std::vector<int> keys;
        for (size_t b = 0; b < m_keys.size(); ++b)
            if (m_states[b] == kUsed)
                keys.push_back(m_keys[b]);
        return keys;
    }

    int32_t GetMaxProbe() const { return m_maxProbe; }
    uint32_t GetNumBuckets() const { return uint32_t(m_keys.size()); }

private:
    enum : unsigned char
    {
        kFree,
        kErased,
        kUsed
    };

    // Odd divisors are enough because Rehash passes only odd candidates.
    static bool IsPrime(uint32_t n)
    {
        for (uint32_t d = 3; d * d <= n; d += 2)
            if (n % d == 0)
                return false;
        return true;
    }

    uint32_t Probe(int key, uint32_t i) const
    {
        return (Hash()(key) + i * i) % uint32_t(m_keys.size());
    }

    // Free and erased buckets do not end the search; only the probe bound does. With the bound at
    // -1 the loop is skipped, so a table without buckets never reaches the remainder by zero in
    // Probe.
    uint32_t Find(int key) const
    {
        for (int32_t i = 0; i <= m_maxProbe; ++i)
        {
            const uint32_t b = Probe(key, uint32_t(i));
            if (m_states[b] == kUsed && m_keys[b] == key)
                return b;
        }
        return uint32_t(m_keys.size());
    }

    // Relies on Insert having kept the table under half full. In 11 buckets a hash of 0 probes 0,
    // 1, 4, 9, 5 and 3, six different buckets, while at most five are in use, so a place is found.
    void Place(int key)
    {
        uint32_t chosen = uint32_t(m_keys.size());
        // The walk continues after a usable bucket turns up, since the key may sit further along;
        // stopping early would store it twice.
        for (int32_t i = 0; i <= m_maxProbe; ++i)
        {
            const uint32_t b = Probe(key, uint32_t(i));
            if (m_states[b] == kUsed && m_keys[b] == key)
                return;
            if (m_states[b] != kUsed && chosen == m_keys.size())
                chosen = b;
        }
        // Raising the bound to the probe used here is what lets Find reach the key later.
        for (uint32_t i = uint32_t(m_maxProbe + 1); chosen == m_keys.size(); ++i)
            if (m_states[Probe(key, i)] != kUsed)
            {
                chosen = Probe(key, i);
                m_maxProbe = int32_t(i);
            }
        m_keys[chosen] = key;
        m_states[chosen] = kUsed;
        ++m_size;
    }

    std::vector<int> m_keys;
    std::vector<unsigned char> m_states;
    uint32_t m_size = 0;
    // Highest probe number a placement has needed since the last Clear or Rehash, or -1 for none;
    // erasing a single key does not lower it unless the table becomes empty.
    int32_t m_maxProbe = -1;
};

// Random inserts, erases, lookups, clears and rebuilds: the closed set must hold its keys in
// the reference's buckets, with the same probe bound and bucket count, after every step.
template <class Hash> void CheckPlacementAgainstReference(unsigned seed, int keyRange)
{
    std::mt19937 random(seed);
    util::HashSet_Closed<int, Hash> set;
    ReferenceTable<Hash> reference;
    for (int step = 0; step < 3000; ++step)
    {
        const int key = int(random() % unsigned(keyRange));
        const unsigned action = random() % 100;
        if (action < 50)
        {
            set.insert(key);
            reference.Insert(key);
        }
        else if (action < 80)
        {
            set.erase(key);
            reference.Erase(key);
        }
        else if (action < 97)
        {
            ASSERT_EQ(set.find(key) != set.end(), reference.Contains(key))
                << "seed " << seed << " step " << step << " key " << key;
        }
        else if (action < 98)
        {
            set.clear();
            reference.Clear();
        }
        else
        {
            // Requests run from 0 to twice the bucket count plus 1, so a rebuild may shrink the
            // table or ask for fewer buckets than the keys need. The + 2 keeps the divisor above
            // zero while the set has no buckets.
            const uint32_t n = random() % (2 * set.GetNumBuckets() + 2);
            set.rehash(n);
            reference.Rehash(n);
        }
        // Left unsorted, so two keys that traded buckets are noticed although the contents agree.
        std::vector<int> order;
        for (int stored : set)
            order.push_back(stored);
        ASSERT_EQ(order, reference.InBucketOrder()) << "seed " << seed << " step " << step;
        ASSERT_EQ(set.GetMaxProbe(), reference.GetMaxProbe())
            << "seed " << seed << " step " << step;
        ASSERT_EQ(set.GetNumBuckets(), reference.GetNumBuckets())
            << "seed " << seed << " step " << step;
    }
}

TEST(HashContainersProperty, ClosedSetPlacesKeysByTheQuadraticProbingRules)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        CheckPlacementAgainstReference<WideHash>(seed, 3000);
        CheckPlacementAgainstReference<WideHash>(seed, 60);
        CheckPlacementAgainstReference<CrowdedHash>(seed, 40);
        CheckPlacementAgainstReference<EdgeHash>(seed, 400);
        CheckPlacementAgainstReference<util::DefaultHasher>(seed, 500);
    }
}

TEST(HashContainersProperty, ClosedMapAgreesWithUnorderedMap)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        std::mt19937 random(seed);
        util::HashMap_Closed<int, int, CrowdedHash> map;
        std::unordered_map<int, int> reference;
        for (int step = 0; step < 4000; ++step)
        {
            const int key = int(random() % 48);
            const int value = int(random() % 1000);
            switch (random() % 5)
            {
            case 0:
                map.insert(key, value);
                reference[key] = value;
                break;
            case 1:
                // An absent key starts from 0 in both maps, so this case adds entries as well as
                // changing them.
                map[key] += value;
                reference[key] += value;
                break;
            case 2:
                map.erase(key);
                reference.erase(key);
                break;
            case 3:
            {
                // Erase every entry whose value is odd, walking with erase's result.
                auto it = map.begin();
                // The comma expression advances the iterator and then yields it, so both arms give
                // the position to continue from.
                while (it != map.end())
                    it = (it->second % 2 != 0) ? map.erase(it) : (++it, it);
                for (auto r = reference.begin(); r != reference.end();)
                    r = (r->second % 2 != 0) ? reference.erase(r) : std::next(r);
                break;
            }
            default:
            {
                const auto found = map.find(key);
                ASSERT_EQ(found != map.end(), reference.count(key) == 1);
                if (found != map.end())
                {
                    // The subscript cannot add an entry to the reference here, since the key was
                    // just shown to be in both maps.
                    ASSERT_EQ(found->second, reference[key]);
                }
            }
            }
            ASSERT_EQ(map.size(), reference.size()) << "seed " << seed << " step " << step;
            const std::map<int, int> expected(reference.begin(), reference.end());
            ASSERT_EQ(Contents(map), expected) << "seed " << seed << " step " << step;
        }
    }
}

TEST(HashContainersProperty, OpenSetAndOrderedSetAgree)
{
    std::mt19937 random(7);
    util::HashSet_Open<int> open;
    util::OrderedSet<int> ordered;
    std::vector<int> order;
    for (int step = 0; step < 3000; ++step)
    {
        const int key = int(random() % 100);
        const bool present = std::find(order.begin(), order.end(), key) != order.end();
        if (random() % 2 == 0)
        {
            // insert_unique gets only absent keys, while the ordered set is also given present
            // ones and must leave them at their old position.
            if (!present)
            {
                open.insert_unique(key);
                order.push_back(key);
            }
            ordered.insert(key);
        }
        else
        {
            if (present)
                open.erase(open.find(key));
            // Erase-remove keeps the remaining keys in insertion order, which the ordered set has
            // to match after each removal.
            order.erase(std::remove(order.begin(), order.end(), key), order.end());
            ASSERT_EQ(ordered.erase(key), present);
        }
        ASSERT_EQ(open.size(), order.size()) << "step " << step;
        ASSERT_EQ(ordered.GetVector(), order) << "step " << step;
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(SortedKeys(open), sorted) << "step " << step;
    }
}

} // namespace

namespace
{

// Keys absent, repeated or in any order: the same elements stay, in the same order.
TEST(HashContainersProperty, OrderedSetEraseAllAgreesWithErasingEach)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round)
    {
        util::OrderedSet<int> each;
        util::OrderedSet<int> all;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i)
        {
            // Stored keys stay below 60 but removals go up to 79, so some removals name keys that
            // were never inserted. Either list may be empty.
            const int key = int(random() % 60);
            each.insert(key);
            all.insert(key);
        }
        std::vector<int> gone(random() % 30);
        for (int& key : gone)
            key = int(random() % 80);
        for (const int key : gone)
            each.erase(key);
        all.EraseAll(gone);
        ASSERT_EQ(each.GetVector(), all.GetVector()) << "round " << round;
        // Lookups are checked apart from the sequence, over stored, removed and never inserted
        // keys alike.
        for (int key = 0; key < 80; ++key)
            ASSERT_EQ(each.Contains(key), all.Contains(key)) << "round " << round << " key " << key;
    }
}

} // namespace
