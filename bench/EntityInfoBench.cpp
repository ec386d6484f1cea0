#include "AgainstPeer.h"
#include "BenchScene.h"
#include "SourceWorkDir.h"
#include "app/entities/EnergyTotals.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/EntityInfo.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

// One frame of the entity information panel (its nine sums and texts) against the group's
// energy read-out alone, which it runs and which is its floor: on groups of 10 to 10 000
// moving boxes, and of 1 000 boxes with 10 000 water particles. The figure per member stays
// flat across the series and the ratio falls towards a small constant as the groups grow.
namespace
{

using benchscene::CountPer;

// The moving boxes, then the particles.
app::GroupPtr MovingGroup(int boxes, int particles)
{
    const app::GroupPtr group = benchscene::MovingBoxGroup(boxes);
    for (int i = 0; i < particles; ++i)
        group->AddParticle(physics::ParticlePtr(
            new physics::Particle(math::Vec2(float(i % 100) * 0.05f, float(i / 100) * 0.05f),
                                  math::Vec2(0.5f, float(i % 7) * 0.1f))));
    return group;
}

// A round is some 10 000 members' worth of frames, so that the small groups outweigh the
// clock's resolution and the release of the heap before every round.
void RunPanelAgainstEnergy(benchmark::State& state, int boxes, int particles)
{
    benchtext::UseSourceWorkDir();
    const int members = boxes + particles;
    const int repeats = std::max(1, 10000 / members);
    const app::GroupPtr group = MovingGroup(boxes, particles);
    const util::SharedPtr<app::EntityInfo> panel(new app::EntityInfo(group));
    double energy = 0;
    const auto runOurs = [&]
    {
        for (int i = 0; i < repeats; ++i)
            panel->Update(0);
    };
    const auto runPeer = [&]
    {
        for (int i = 0; i < repeats; ++i)
        {
            app::EnergyTotals totals = {};
            group->CalculateEnergy(totals);
            energy = totals.linear + totals.rotational + totals.potential + totals.attraction +
                     totals.spring;
        }
    };
    benchpeer::RunAgainstPeer(state, runOurs, runPeer);
    if (!std::isfinite(energy))
        state.SkipWithError("no finite energy");
    CountPer(state, "perMember", members * repeats);
    app::Scene::GetInstance()->ClearScene();
}

void BM_EntityInfoOfBoxes(benchmark::State& state)
{
    RunPanelAgainstEnergy(state, int(state.range(0)), 0);
}

void BM_EntityInfoOfBoxesAndWater(benchmark::State& state)
{
    RunPanelAgainstEnergy(state, int(state.range(0)), int(state.range(1)));
}

} // namespace

BENCHMARK(BM_EntityInfoOfBoxes)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EntityInfoOfBoxesAndWater)
    ->Args({1000, 10000})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
