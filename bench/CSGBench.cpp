#include "AgainstPeer.h"
#include "app/scene/CSG.h"
#include "support/StarPolygons.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

// The boolean operations against Boost.Geometry's union_ and difference on the same polygons,
// both single-threaded: random star pairs of growing size, and a brush stroke that unites a
// small disc with the growing outline at every drag step.
namespace
{

namespace bg = boost::geometry;
using geom::SurfaceList;
using math::Vec2;
using testsupport::BoostMultiPolygon;
using testsupport::BoostPolygon;

struct StarPair
{
    SurfaceList a, b;
    BoostPolygon boostA, boostB;
};

// Placed as the oracle tests place them, b's centre between 0.2 and 0.5 from (0.5, 0.5), with
// radii from 0.8 to 1: at 4096 points the tests' 0.6 to 1 cut into thousands of slivers below
// 1e-5 of their piece, which the cut drops, and the dropped 1.2 % fail its area check.
StarPair MakeStarPair(int points)
{
    std::mt19937 random(4242 + points);
    const double angle = 2 * M_PI * testsupport::Uniform(random, 0, 1);
    const float distance = testsupport::Uniform(random, 0.4f, 1);
    const Vec2 offset(distance * float(std::cos(angle)), distance * float(std::sin(angle)));
    const Vec2 centreB = Vec2(0.5f, 0.5f) + offset * 0.5f;
    StarPair pair;
    pair.a = {testsupport::StarPolygon(random, points, Vec2(0, 0), 0.8f, 1)};
    pair.b = {testsupport::StarPolygon(random, points, centreB, 0.8f, 1)};
    pair.boostA = testsupport::ToBoost(pair.a);
    pair.boostB = testsupport::ToBoost(pair.b);
    return pair;
}

size_t PointCount(const app::Surfaces& surfaces)
{
    size_t count = 0;
    for (const SurfaceList& polygon : surfaces)
        for (const math::Vec2List& contour : polygon)
            count += contour.size();
    return count;
}

// One operation on the star pair of the size, ours through Operate and the peer's on its twins.
template <class Peer> void RunOnStarPair(benchmark::State& state, app::CSG::Operation op, Peer peer)
{
    const StarPair pair = MakeStarPair(int(state.range(0)));
    size_t resultPoints = 0;
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            app::Surfaces out;
            if (!app::CSG::Operate(op, pair.a, pair.b, out))
                throw std::runtime_error("the stars do not overlap");
            resultPoints = PointCount(out);
        },
        [&]
        {
            BoostMultiPolygon out;
            peer(pair.boostA, pair.boostB, out);
            benchmark::DoNotOptimize(out.data());
        });
    state.counters["points"] = double(resultPoints);
}

void BM_UnionAgainstBoost(benchmark::State& state)
{
    RunOnStarPair(state, app::CSG::UNION,
                  [](const BoostPolygon& a, const BoostPolygon& b, BoostMultiPolygon& out)
                  { bg::union_(a, b, out); });
}

void BM_DifferenceAgainstBoost(benchmark::State& state)
{
    RunOnStarPair(state, app::CSG::DIFFERENCE,
                  [](const BoostPolygon& a, const BoostPolygon& b, BoostMultiPolygon& out)
                  { bg::difference(a, b, out); });
}

void StarSizes(benchmark::internal::Benchmark* run)
{
    run->Arg(16)->Arg(256)->Arg(4096)->ArgName("points");
    run->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_UnionAgainstBoost)->Apply(StarSizes);
BENCHMARK(BM_DifferenceAgainstBoost)->Apply(StarSizes);

const int kBrushSteps = 100;
const int kDiscPoints = 24;

// The disc of drag step k: radius 0.3 along a wave, turned by a random angle so that no two
// discs have parallel edges.
SurfaceList BrushDisc(int step)
{
    std::mt19937 random(step);
    const float turn = testsupport::Uniform(random, 0, float(2 * M_PI / kDiscPoints));
    const Vec2 centre(0.08f * step, 0.5f * std::sin(0.15f * step));
    math::Vec2List disc;
    for (int i = 0; i < kDiscPoints; ++i)
    {
        const float angle = turn + float(2 * M_PI) * i / kDiscPoints;
        disc.push_back(centre + Vec2(std::cos(angle), std::sin(angle)) * 0.3f);
    }
    return {disc};
}

std::vector<SurfaceList> BrushDiscs(int count)
{
    std::vector<SurfaceList> discs;
    for (int step = 0; step < count; ++step)
        discs.push_back(BrushDisc(step));
    return discs;
}

// The outline the brush leaves: the first disc united with each of the others in turn.
SurfaceList UniteStroke(const std::vector<SurfaceList>& discs)
{
    SurfaceList outline = discs[0];
    for (size_t step = 1; step < discs.size(); ++step)
    {
        app::Surfaces out;
        if (!app::CSG::Union_s_s(outline, discs[step], out))
            throw std::runtime_error("a brush step does not unite");
        outline = out[0];
    }
    return outline;
}

// A whole stroke: the first disc, then 100 drag steps, each a union with the outline the last
// one left.
void BM_BrushStrokeAgainstBoost(benchmark::State& state)
{
    const std::vector<SurfaceList> discs = BrushDiscs(1 + kBrushSteps);
    std::vector<BoostPolygon> boostDiscs;
    for (const SurfaceList& disc : discs)
        boostDiscs.push_back(testsupport::ToBoost(disc));
    size_t outlinePoints = 0;
    benchpeer::RunAgainstPeer(
        state, [&] { outlinePoints = PointCount({UniteStroke(discs)}); },
        [&]
        {
            BoostMultiPolygon outline;
            outline.push_back(boostDiscs[0]);
            for (size_t step = 1; step < boostDiscs.size(); ++step)
            {
                BoostMultiPolygon out;
                bg::union_(outline, boostDiscs[step], out);
                outline.swap(out);
            }
            benchmark::DoNotOptimize(outline.data());
        });
    state.counters["points"] = double(outlinePoints);
    state.counters["ours_per_step_ms"] = state.counters["ours_ms"] / kBrushSteps;
    state.counters["peer_per_step_ms"] = state.counters["peer_ms"] / kBrushSteps;
}
BENCHMARK(BM_BrushStrokeAgainstBoost)->UseManualTime()->Unit(benchmark::kMillisecond);

// Drag step k against the outline of the discs before it: the cost as the outline grows.
void BM_BrushStepAgainstBoost(benchmark::State& state)
{
    const int step = int(state.range(0));
    const SurfaceList outline = UniteStroke(BrushDiscs(step));
    const SurfaceList disc = BrushDisc(step);
    const BoostPolygon boostOutline = testsupport::ToBoost(outline);
    const BoostPolygon boostDisc = testsupport::ToBoost(disc);
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            app::Surfaces out;
            if (!app::CSG::Union_s_s(outline, disc, out))
                throw std::runtime_error("the brush step does not unite");
            benchmark::DoNotOptimize(out.data());
        },
        [&]
        {
            BoostMultiPolygon out;
            bg::union_(boostOutline, boostDisc, out);
            benchmark::DoNotOptimize(out.data());
        });
    state.counters["points"] = double(PointCount({outline}));
}
BENCHMARK(BM_BrushStepAgainstBoost)
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->ArgName("step")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
