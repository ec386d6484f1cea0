#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/Hinge.h"
#include "threads/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

// A chain of thin links pinned end to end, hung from the world at a slant so that it swings,
// at the default settings, one thread, no air: the step with "cables" off and on, and the
// cable building's own time.

namespace
{

using math::Vec2;

const int kSettleSteps = 50;

struct Chain
{
    std::vector<physics::BodyPtr> bodies;
    std::vector<physics::HingePtr> hinges;
};

Chain HangChain(physics::Simulation& sim, int links)
{
    Chain chain;
    const float slant = 0.3f;
    const Vec2 along(std::sin(slant), -std::cos(slant));
    physics::GeomPtr previous = sim.GetWorldGeom();
    for (int i = 0; i < links; ++i)
    {
        const physics::GeomPtr link(new physics::Box(Vec2(0.2f, 1), Vec2(0, 0)));
        const Vec2 centre = (float(i) + 0.5f) * along;
        link->SetTransform(physics::PoseTransform(centre, slant), slant);
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(link);
        sim.AddBody(body);
        const physics::HingePtr hinge(new physics::Hinge(previous, link, float(i) * along));
        sim.AddConstraint(hinge);
        chain.bodies.push_back(body);
        chain.hinges.push_back(hinge);
        previous = link;
    }
    return chain;
}

// Arguments: the number of links, and whether "cables" is on.
void BM_HingeChainStep(benchmark::State& state)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    threads::ThreadPool::GetInstance()->SetNumThreads(1);
    sim.m_airSwitch = false;
    sim.m_gravity = Vec2(0, -9.8f);
    sim.m_cablesEnabled = state.range(1) != 0;
    const Chain chain = HangChain(sim, int(state.range(0)));
    for (int i = 0; i < kSettleSteps; ++i)
        sim.Step(true);
    for (auto _ : state)
        sim.Step(true);
    // The cable building alone, on the settled chain, as the step would run it.
    const int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        sim.CalcCables();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    state.counters["calcCables_ms"] = took.count() / rounds;
    state.counters["cables"] = double(sim.GetCables().size());
    sim.Clear();
    for (const physics::BodyPtr& body : chain.bodies)
        body->SetGeoms(physics::GeomSet());
    for (script::VariablePtr variable : sim.GetVariables())
        variable->ResetToDefault();
    sim.m_gravity = Vec2(0, 0);
}
BENCHMARK(BM_HingeChainStep)
    ->ArgNames({"links", "cables"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
