/*
 * Compares util's two hash sets with std::unordered_set, and the closed one with absl's flat set
 * as well. Overloads of Insert and Erase hide the different interfaces, so one template body can
 * serve all three integer sets. Fixed seeds give the competing sets the same keys in the same
 * order. The later benchmarks keep one set of pointer pairs alive over many steps, where walking
 * and clearing count as well as inserting, and a table grown by an earlier peak can make both
 * dearer.
 */
#include "AgainstPeer.h"
#include "util/HashSet_Closed.h"
#include "util/HashSet_Open.h"

#include <absl/container/flat_hash_set.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

using ClosedSet = util::HashSet_Closed<int>;
using OpenSet = util::HashSet_Open<int>;
using StdSet = std::unordered_set<int>;

// The three sets spell insertion and removal differently.
void Insert(OpenSet& set, int key)
{
    // Overload resolution prefers this plain function to the template below when the set is an
    // OpenSet.
    set.insert_unique(key);
}
template <class Set> void Insert(Set& set, int key)
{
    set.insert(key);
}
void Erase(OpenSet& set, int key)
{
    // Erases through the iterator that find returns, so the key must be in the set. BM_Erase keeps
    // to this: its keys are distinct and each is erased once.
    set.erase(set.find(key));
}
template <class Set> void Erase(Set& set, int key)
{
    set.erase(key);
}
template <class Set> bool Contains(const Set& set, int key)
{
    return set.find(key) != set.end();
}

// The keys 0 .. n-1 in a fixed shuffled order; lookups that miss use n .. 2n-1.
std::vector<int> ShuffledKeys(int n, int offset)
{
    // For n = 1000, offset 0 gives 0 to 999 and offset 1000 gives 1000 to 1999, so the two lists
    // share no key. The generator starts from the same seed in each call, so lists of equal length
    // are shuffled alike.
    std::vector<int> keys(n);
    for (int i = 0; i < n; ++i)
        keys[i] = offset + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1234));
    return keys;
}

template <class Set> Set Filled(const std::vector<int>& keys)
{
    Set set;
    for (int key : keys)
        Insert(set, key);
    return set;
}

template <class Set> void BM_Insert(benchmark::State& state)
{
    const std::vector<int> keys = ShuffledKeys(int(state.range(0)), 0);
    for (auto _ : state)
    {
        // A new set in each iteration, with no room reserved: the time includes growing the table
        // and, at the end of the body, destroying it.
        Set set;
        for (int key : keys)
            Insert(set, key);
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

template <class Set> void FindAll(benchmark::State& state, int missOffset)
{
    const int n = int(state.range(0));
    const Set set = Filled<Set>(ShuffledKeys(n, 0));
    // With missOffset 0 this is the very list the set was filled from, so the hits are looked up
    // in the order of insertion.
    const std::vector<int> probes = ShuffledKeys(n, missOffset);
    for (auto _ : state)
        for (int key : probes)
            benchmark::DoNotOptimize(Contains(set, key));
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}

template <class Set> void BM_FindHit(benchmark::State& state)
{
    FindAll<Set>(state, 0);
}
template <class Set> void BM_FindMiss(benchmark::State& state)
{
    // An offset of n puts each probe just beyond the stored keys 0 to n-1, so none is found.
    FindAll<Set>(state, int(state.range(0)));
}

template <class Set> void BM_Erase(benchmark::State& state)
{
    const std::vector<int> keys = ShuffledKeys(int(state.range(0)), 0);
    for (auto _ : state)
    {
        // Erasing empties the set, so it must be refilled for each iteration with the clock
        // stopped. The destruction of the emptied set is still timed.
        state.PauseTiming();
        Set set = Filled<Set>(keys);
        state.ResumeTiming();
        for (int key : keys)
            Erase(set, key);
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

// Registers one benchmark template for the three sets at 1000, 10000, 100000 and 1000000 keys. The
// last line has no semicolon because the place of use supplies it.
#define VEXO_HASH_BENCH(name)                                                                      \
    BENCHMARK_TEMPLATE(name, ClosedSet)->RangeMultiplier(10)->Range(1000, 1000000);                \
    BENCHMARK_TEMPLATE(name, OpenSet)->RangeMultiplier(10)->Range(1000, 1000000);                  \
    BENCHMARK_TEMPLATE(name, StdSet)->RangeMultiplier(10)->Range(1000, 1000000)

VEXO_HASH_BENCH(BM_Insert);

// Filling a closed set from empty against absl's Swiss table on the same shuffled keys.
void BM_InsertAgainstAbsl(benchmark::State& state)
{
    const std::vector<int> keys = ShuffledKeys(int(state.range(0)), 0);
    // Takes the set by value, so each call fills the empty temporary it is given and both kinds of
    // set go through the same code.
    const auto fill = [&keys](auto set)
    {
        for (int key : keys)
            set.insert(key);
        benchmark::DoNotOptimize(set);
    };
    benchpeer::RunAgainstPeer(
        state, [&] { fill(ClosedSet()); }, [&] { fill(absl::flat_hash_set<int>()); });
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
// The reported time is the one set by hand for each iteration, not the loop's own clock. The
// iteration count is fixed at 15 instead of being chosen by the library.
BENCHMARK(BM_InsertAgainstAbsl)
    ->RangeMultiplier(10)
    ->Range(100000, 1000000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
VEXO_HASH_BENCH(BM_FindHit);
VEXO_HASH_BENCH(BM_FindMiss);
VEXO_HASH_BENCH(BM_Erase);

// The broad-phase pattern: the overlapping pairs of a step are collected, walked and
// cleared, every step, in a set that lives on.
struct Geom
{
    // Spaces the addresses 64 bytes apart, so that within one vector they all share their low six
    // bits, and a hash of the pointers has to draw on the higher ones.
    char padding[64];
};
using GeomPair = std::pair<Geom*, Geom*>;
// The standard library has no hash for std::pair, so the standard set borrows util's.
struct StdPairHash
{
    size_t operator()(const GeomPair& pair) const { return util::DefaultHasher()(pair); }
};
using ClosedPairSet = util::HashSet_Closed<GeomPair>;
using StdPairSet = std::unordered_set<GeomPair, StdPairHash>;

// Random pairs of 2000 geometries, lower address first, as the broad phase stores them.
std::vector<GeomPair> RandomPairs(std::vector<Geom>& geoms, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<GeomPair> pairs(count);
    for (GeomPair& pair : pairs)
    {
        // Nothing prevents a pair from repeating or from naming one geometry twice. A set can
        // therefore end up with fewer entries than count, while the items processed still count
        // each insertion.
        Geom* a = &geoms[random() % geoms.size()];
        Geom* b = &geoms[random() % geoms.size()];
        pair = GeomPair(std::min(a, b), std::max(a, b));
    }
    return pairs;
}

// The set comes by reference, so whatever capacity it has gained carries over from step to step
// and from the caller's preparation.
template <class Set> void RunSteps(benchmark::State& state, Set& set, std::vector<GeomPair>& pairs)
{
    for (auto _ : state)
    {
        for (const GeomPair& pair : pairs)
            set.insert(pair);
        // Adding up the addresses makes the walk read each stored pair, so that it cannot be
        // optimised away. The sum itself means nothing and may wrap.
        uintptr_t sum = 0;
        for (const GeomPair& pair : set)
            sum += reinterpret_cast<uintptr_t>(pair.first);
        benchmark::DoNotOptimize(sum);
        set.clear();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

template <class Set> void BM_PairStep(benchmark::State& state)
{
    // The pairs point into this vector, so it must neither grow nor die while they are in use.
    std::vector<Geom> geoms(2000);
    std::vector<GeomPair> pairs = RandomPairs(geoms, size_t(state.range(0)), 7);
    Set set;
    RunSteps(state, set, pairs);
}

// One crowded step of 100000 pairs, then quiet steps: the table keeps its peak size.
template <class Set> void BM_PairStepAfterPeak(benchmark::State& state)
{
    std::vector<Geom> geoms(2000);
    Set set;
    // The peak is built and cleared before the timed loop; only the quiet steps that follow are
    // measured.
    for (const GeomPair& pair : RandomPairs(geoms, 100000, 3))
        set.insert(pair);
    set.clear();
    std::vector<GeomPair> pairs = RandomPairs(geoms, size_t(state.range(0)), 7);
    RunSteps(state, set, pairs);
}

BENCHMARK_TEMPLATE(BM_PairStep, ClosedPairSet)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_TEMPLATE(BM_PairStep, StdPairSet)->Arg(100)->Arg(1000)->Arg(10000);
// The quiet steps hold at most 1000 pairs, a hundredth of the peak. Set against BM_PairStep at the
// same sizes, they show what the earlier peak costs.
BENCHMARK_TEMPLATE(BM_PairStepAfterPeak, ClosedPairSet)->Arg(100)->Arg(1000);
BENCHMARK_TEMPLATE(BM_PairStepAfterPeak, StdPairSet)->Arg(100)->Arg(1000);

} // namespace
