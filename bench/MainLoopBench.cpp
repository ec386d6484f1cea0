#include "WindowedCore.h"

#include "core/Subsystem.h"
#include "logging/Log.h"
#include "script/Attributes.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"
#include "util/Time.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// An idle frame of the main loop (no entities, an empty GUI) in a 320 x 240 window, without
// the frame-rate sleep, split by the loop's profiler scopes; and the profilers' own per-frame
// updates. Needs an X display.
namespace
{

// Every scope below the frame's phases, as "Update/Sim"; microseconds per frame. The
// profiler's clock counts whole milliseconds, so these are averages over many frames.
void AddScopeCounters(benchmark::State& state, const util::Profiler::Node& node,
                      const std::string& path, int frames)
{
    for (const util::Profiler::Node* child : node.children)
    {
        const std::string name = path.empty() ? child->name : path + "/" + child->name;
        state.counters[name + " us"] = child->time * 1e6 / frames;
        if (path.empty())
            AddScopeCounters(state, *child, name, frames);
    }
}

// The loop can run once per process (an exit request stays), so the frames are one run.
void BM_IdleFrame(benchmark::State& state)
{
    core::Subsystem* system = benchcore::WindowedCore();
    dynamic_cast<script::TAttrib<float>&>(*system->FindVariablePtr("maxFPS")).Set(1e6f);
    util::SetDelayCall([](uint32_t) {});
    const util::Profiler::TimingRun timing;
    int frames = 0;
    system->SetEntityEvents(
        [&]
        {
            if (state.KeepRunning())
                ++frames;
            else
                system->Exit();
        });
    system->Run();
    system->SetEntityEvents(nullptr);
    util::SetDelayCall(nullptr);
    AddScopeCounters(state, *util::Profiler::GetInstance()->GetRoot(), "", frames);
}
BENCHMARK(BM_IdleFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The tree profiler with an idle frame's scopes, and the flat one.
void BM_ProfilerUpdates(benchmark::State& state)
{
    benchcore::WindowedCore();
    util::Profiler* tree = util::Profiler::GetInstance();
    util::Profiler2* flat = util::Profiler2::GetInstance();
    double treeSeconds = 0, flatSeconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        tree->Update();
        const auto middle = std::chrono::steady_clock::now();
        flat->Update(0.016f);
        treeSeconds += std::chrono::duration<double>(middle - start).count();
        flatSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count();
    }
    state.counters["Profiler::Update us"] = treeSeconds * 1e6 / double(state.iterations());
    state.counters["Profiler2::Update us"] = flatSeconds * 1e6 / double(state.iterations());
}
BENCHMARK(BM_ProfilerUpdates)->Unit(benchmark::kMicrosecond);

} // namespace
