#include "physics/Body.h"
#include "physics/Box.h"
#include "physics/Hinge.h"
#include "physics/Simulation.h"
#include "physics/WorldGeom.h"
#include "threads/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// A chain of thin links pinned end to end, hung from the world at a slant so that it swings:
// the hinges' share of the solve at the default settings, one thread, no air.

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
    state.counters["links"] = double(state.range(0));
    sim.Clear();
    for (const physics::BodyPtr& body : chain.bodies)
        body->SetGeoms(physics::GeomSet());
    for (script::VariablePtr variable : sim.GetVariables())
        variable->ResetToDefault();
    sim.m_gravity = Vec2(0, 0);
}
BENCHMARK(BM_HingeChainStep)
    ->ArgNames({"links", "cables"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
