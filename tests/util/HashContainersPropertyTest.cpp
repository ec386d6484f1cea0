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
    uint32_t operator()(int key) const { return uint32_t(key % 7); }
};

template <class Set> std::vector<int> SortedKeys(const Set& set)
{
    std::vector<int> keys;
    for (int key : set)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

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
        case 0:
        case 1:
            set.insert(key);
            reference.insert(key);
            break;
        case 2:
            set.erase(key);
            reference.erase(key);
            break;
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
        ASSERT_LE(2 * set.size(), set.GetNumBuckets() + 1);
        if (step % 16 == 0)
        {
            std::vector<int> expected(reference.begin(), reference.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(SortedKeys(set), expected) << "seed " << seed << " step " << step;
        }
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
