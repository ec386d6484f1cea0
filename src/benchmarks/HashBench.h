#pragma once

#include "benchmarks/Benchmarks.h"
#include "logging/Log.h"
#include "util/Assert.h"
#include "util/HashSet_Open.h"
#include "util/LexCast.h"
#include "util/Time.h"

#include <vector>

namespace benchmarks
{

// The open set takes only keys it does not hold yet; every other set inserts.
template <class K, class Hasher, class Comp>
void InsertKey(util::HashSet_Open<K, Hasher, Comp>& table, const K& key)
{
    table.insert_unique(key);
}
template <class H, class K> void InsertKey(H& table, const K& key)
{
    table.insert(key);
}

// Inserts every key and removes them all again from last to first, passes times, in one set
// of type H, and logs the time it took.
template <class H> void BenchHash(const std::vector<int>& keys, size_t passes = 1000)
{
    const double start = util::GetTime();
    H table;
    for (size_t pass = 0; pass < passes; ++pass)
    {
        for (int key : keys)
            InsertKey(table, key);
        CODE_ASSERT(table.size() == keys.size());
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            table.erase(table.find(*key));
        CODE_ASSERT(table.size() == 0);
    }
    const double end = util::GetTime();
    logging::Log(logging::LOG_STATUS, "Inserted and removed " + util::ToString(keys.size()) +
                                          " keys some " + util::ToString(passes) + " times in " +
                                          SecondsToString(end - start));
}

} // namespace benchmarks
