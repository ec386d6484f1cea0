#include "AgainstPeer.h"
#include "app/scene/SplitIntoIslands.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/collision/NarrowPhase.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <utility>
#include <vector>

// The islands of one body's boxes against a union-find over the same overlap pairs: ours tests
// every box against the islands built so far, the peer only joins the pairs it is given.
namespace
{

using math::Vec2;

// Rows of ten boxes, each overlapping its neighbour; the rows are apart.
physics::GeomSet MakeBoxRows(int count, physics::GeomList& list)
{
    physics::GeomSet set;
    for (int i = 0; i < count; ++i)
    {
        const Vec2 position(0.9f * float(i % 10), 3.0f * float(i / 10));
        const physics::GeomPtr box(new physics::Box(Vec2(1, 1), position));
        set.insert(box);
        list.push_back(box);
    }
    return set;
}

// The overlapping pairs by index, from the same overlap test ours uses.
std::vector<std::pair<int, int>> OverlapPairs(const physics::GeomList& list)
{
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (physics::GeomsOverlap(list[i].Get(), list[j].Get()))
                pairs.emplace_back(int(i), int(j));
    return pairs;
}

int FindRoot(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
    {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Union-find over the pairs, then the islands gathered by root.
size_t UnionFindIslands(const physics::GeomList& list,
                        const std::vector<std::pair<int, int>>& pairs)
{
    std::vector<int> parent(list.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (const std::pair<int, int>& pair : pairs)
        parent[FindRoot(parent, pair.first)] = FindRoot(parent, pair.second);
    std::vector<int> islandOfRoot(list.size(), -1);
    app::IslandList islands;
    for (size_t i = 0; i < list.size(); ++i)
    {
        int& island = islandOfRoot[FindRoot(parent, int(i))];
        if (island < 0)
        {
            island = int(islands.size());
            islands.emplace_back();
        }
        islands[island].push_back(list[i]);
    }
    return islands.size();
}

void BM_SplitIntoIslandsAgainstUnionFind(benchmark::State& state)
{
    physics::GeomList list;
    const physics::GeomSet set = MakeBoxRows(int(state.range(0)), list);
    const std::vector<std::pair<int, int>> pairs = OverlapPairs(list);
    const size_t expected = (list.size() + 9) / 10;
    auto ours = [&]
    {
        app::IslandList islands;
        app::SplitIntoIslands(set, islands);
        if (islands.size() != expected)
            state.SkipWithError("wrong island count");
    };
    auto peer = [&]
    {
        if (UnionFindIslands(list, pairs) != expected)
            state.SkipWithError("wrong island count (union-find)");
    };
    benchpeer::RunAgainstPeer(state, ours, peer);
}

} // namespace

BENCHMARK(BM_SplitIntoIslandsAgainstUnionFind)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
