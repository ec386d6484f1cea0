#include "AgainstPeer.h"
#include "BenchScene.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Plot.h"
#include "physics/Simulation.h"
#include "script/ReflectedSerializer.h"

#include <benchmark/benchmark.h>

#include <algorithm>

// One sampling step of a plot against one simulation step of the same scene, the step run
// without the plot's listener: what recording costs the step it rides on. Then the storage
// a long recording holds.
namespace
{

using app::Plot;

app::GroupPtr SceneGroup(int boxes)
{
    benchscene::FillBoxes(boxes);
    const app::GroupPtr group(new app::Group());
    for (const app::EntityPtr& entity : app::Scene::GetInstance()->m_entityList)
        group->Add(entity);
    return group;
}

// Time on x and the first `count` - 1 other sources of the registry on y; beyond the energy
// sources' unit an AddSource would replace the axis, so a plot of all 16 is read back from a
// saved entry, which keeps units as they come.
util::SharedPtr<Plot> PlotOf(const app::GroupPtr& group, int count)
{
    const util::SharedPtr<Plot> plot(new Plot(group));
    const app::PlotSourceList& all = app::AllPlotSources::GetInstance()->GetSourceList();
    util::StringList y;
    for (int i = 1; i < count && i < int(all.size()); ++i)
        y.push_back(all[size_t(i)]->GetName());
    script::ReflectedSerializer record;
    record.Set("sources", std::vector<util::StringList>{{all.front()->GetName()}, y});
    plot->Deserialize(record);
    return plot;
}

// The plot's own listener out of the simulation, so that a step does not sample.
void Unhook(const Plot& plot)
{
    physics::StepListenerSet& listeners = physics::Simulation::GetInstance()->m_postIntListeners;
    for (const physics::StepListenerPtr& listener : physics::StepListenerSet(listeners))
    {
        const auto* own = dynamic_cast<const Plot::SimListener*>(listener.Get());
        if (own && own->m_plot == &plot)
            listeners.erase(listener);
    }
}

size_t SourceCount(const Plot& plot)
{
    return plot.GetSources(0).size() + plot.GetSources(1).size();
}

// A round is some 1 000 boxes' worth of steps, so that the small scenes outweigh the
// clock's resolution; ratio = one UpdatePlot over one Step.
void BM_UpdatePlotAgainstStep(benchmark::State& state)
{
    const int sources = int(state.range(0));
    const int boxes = int(state.range(1));
    const int repeats = std::max(1, 1000 / boxes);
    const app::GroupPtr group = SceneGroup(boxes);
    const util::SharedPtr<Plot> plot = PlotOf(group, sources);
    if (int(SourceCount(*plot)) != sources)
        state.SkipWithError("not the plot asked for");
    Unhook(*plot);
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const float dt = sim.m_timeDelta.Get();
    const auto runOurs = [&]
    {
        for (int i = 0; i < repeats; ++i)
            plot->UpdatePlot(dt);
    };
    const auto runPeer = [&]
    {
        for (int i = 0; i < repeats; ++i)
            sim.Step(true);
    };
    benchpeer::RunAgainstPeer(state, runOurs, runPeer, [&] { plot->ClearSamples(); });
    state.counters["boxes"] = boxes;
    state.counters["sources"] = sources;
    app::Scene::GetInstance()->ClearScene();
    app::Scene::GetInstance()->RemoveAllEntities();
}

// The storage of 16 sources after so many steps: what the samples need and what the
// doubling storage holds for them.
void BM_PlotMemory(benchmark::State& state)
{
    const int steps = int(state.range(0));
    const app::GroupPtr group = SceneGroup(1);
    const util::SharedPtr<Plot> plot = PlotOf(group, 16);
    Unhook(*plot);
    const float dt = physics::Simulation::GetInstance()->m_timeDelta.Get();
    double held = 0;
    double needed = 0;
    for (auto _ : state)
    {
        plot->ClearSamples();
        for (int i = 0; i < steps; ++i)
            plot->UpdatePlot(dt);
        held = 0;
        needed = 0;
        for (size_t axis = 0; axis < app::PLOT_NUM_AXES; ++axis)
            for (const Plot::SourcePtr& entry : plot->GetSources(axis))
            {
                held += double(entry->m_samples.capacity() * sizeof(double));
                needed += double(entry->m_samples.size() * sizeof(double));
            }
    }
    state.counters["sources"] = double(SourceCount(*plot));
    state.counters["held_MB"] = held / (1 << 20);
    state.counters["needed_MB"] = needed / (1 << 20);
    state.counters["held_over_needed"] = needed > 0 ? held / needed : 0;
    app::Scene::GetInstance()->ClearScene();
    app::Scene::GetInstance()->RemoveAllEntities();
}

} // namespace

BENCHMARK(BM_UpdatePlotAgainstStep)
    ->ArgsProduct({{2, 16}, {10, 100, 1000, 10000}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotMemory)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
