#include "AgainstPeer.h"
#include "BenchScene.h"
#include "app/entities/EnergyTotals.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Plot.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The values land in variables read after the runs and every call is out of line, so nothing
// is optimised away; DoNotOptimize on such a double handed back 0 here (GCC, its "+m,r" form).
//
// One value of a plot source per iteration on a group of boxes or of water particles, the
// figure per member flat across each series; the total energy against the group's own energy
// read-out alone, which it wraps.
namespace
{

using benchscene::CountPer;

app::GroupPtr ParticleGroup(int count)
{
    app::Scene::GetInstance()->ClearScene();
    app::Scene::GetInstance()->RemoveAllEntities();
    const app::GroupPtr group(new app::Group());
    for (int i = 0; i < count; ++i)
        group->AddParticle(physics::ParticlePtr(
            new physics::Particle(math::Vec2(float(i % 100) * 0.05f, float(i / 100) * 0.05f),
                                  math::Vec2(0.5f, float(i % 7) * 0.1f))));
    return group;
}

void RunSource(benchmark::State& state, const char* key, const app::GroupPtr& group, int count)
{
    const app::PlotSourcePtr source = app::AllPlotSources::GetInstance()->FindSource(key);
    double value = 0;
    for (auto _ : state)
    {
        value = source->GetValue(group);
    }
    if (!std::isfinite(value))
        state.SkipWithError("no finite value");
    CountPer(state, "perMember", count);
}

void BM_PlotSourceOfBoxes(benchmark::State& state, const char* key)
{
    const int count = int(state.range(0));
    const app::GroupPtr group = benchscene::MovingBoxGroup(count);
    RunSource(state, key, group, count);
    app::Scene::GetInstance()->ClearScene();
}

void BM_PlotSourceOfParticles(benchmark::State& state, const char* key)
{
    const int count = int(state.range(0));
    const app::GroupPtr group = ParticleGroup(count);
    RunSource(state, key, group, count);
}

// The source adds a handful of sums to the read-out: the ratio stays near 1. A round is some
// 10 000 members' worth of values, so that the small groups outweigh the clock's resolution
// and the release of the heap before every round.
void BM_PlotEnergyAgainstCalculateEnergy(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int repeats = 10000 / count;
    const app::GroupPtr group = benchscene::MovingBoxGroup(count);
    const app::PlotSourcePtr source = app::AllPlotSources::GetInstance()->FindSource("Plot_Energy");
    double ours = 0;
    double peer = 0;
    const auto runOurs = [&]
    {
        for (int i = 0; i < repeats; ++i)
            ours = source->GetValue(group);
    };
    const auto runPeer = [&]
    {
        for (int i = 0; i < repeats; ++i)
        {
            app::EnergyTotals energy = {};
            group->CalculateEnergy(energy);
            peer = energy.linear + energy.rotational + energy.potential + energy.attraction +
                   energy.spring;
        }
    };
    benchpeer::RunAgainstPeer(state, runOurs, runPeer);
    if (ours != peer)
        state.SkipWithError("the two energies differ");
    CountPer(state, "perMember", count * repeats);
    app::Scene::GetInstance()->ClearScene();
}

} // namespace

BENCHMARK_CAPTURE(BM_PlotSourceOfBoxes, PositionX, "Plot_Position_X")
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlotSourceOfBoxes, AngularVelocity, "Plot_Angular_Velocity")
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlotSourceOfBoxes, Energy, "Plot_Energy")
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlotSourceOfParticles, PositionX, "Plot_Position_X")
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlotSourceOfParticles, AngularVelocity, "Plot_Angular_Velocity")
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlotSourceOfParticles, Energy, "Plot_Energy")
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotEnergyAgainstCalculateEnergy)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
