#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/collision/BroadPhase.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// What loading and clearing a whole scene costs the physics: every body added before the first
// step, and all of them taken out at once. Both should grow linearly with the body count; the
// counter gives the time per body.

namespace
{

using math::Vec2;

// Unit boxes scattered over a square that holds them at about a quarter of its area.
std::vector<physics::BodyPtr> ScatteredBodies(int count)
{
    std::mt19937 random(7);
    const float side = 2 * std::sqrt(float(count));
    std::uniform_real_distribution<float> place(0, side);
    std::vector<physics::BodyPtr> bodies;
    for (int i = 0; i < count; ++i)
    {
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(
            physics::GeomPtr(new physics::Box(Vec2(1, 1), Vec2(place(random), place(random)))));
        bodies.push_back(body);
    }
    return bodies;
}

void AddAll(physics::Simulation& sim, const std::vector<physics::BodyPtr>& bodies)
{
    for (const physics::BodyPtr& body : bodies)
        sim.AddBody(body);
    sim.GetBroadPhase()->Update();
}

// Shown as seconds per million bodies, which reads as microseconds per body.
void SetPerBody(benchmark::State& state, int count)
{
    state.counters["per_million_bodies"] =
        benchmark::Counter(double(count) * double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every body added, then the broad phase's first update makes all their pairs.
void BM_AddBodiesThenUpdate(benchmark::State& state)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<physics::BodyPtr> bodies = ScatteredBodies(count);
        state.ResumeTiming();
        AddAll(sim, bodies);
        state.PauseTiming();
        benchmark::DoNotOptimize(sim.GetBroadPhase()->GetPairs().size());
        sim.Clear();
        state.ResumeTiming();
    }
    SetPerBody(state, count);
}
BENCHMARK(BM_AddBodiesThenUpdate)
    ->ArgName("bodies")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ClearBodies(benchmark::State& state)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<physics::BodyPtr> bodies = ScatteredBodies(count);
        AddAll(sim, bodies);
        state.ResumeTiming();
        sim.Clear();
    }
    SetPerBody(state, count);
}
BENCHMARK(BM_ClearBodies)
    ->ArgName("bodies")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Water at rest on a lattice of one particle radius (0.05), a square block of it.
std::vector<physics::ParticlePtr> WaterBlock(int count)
{
    const int columns = int(std::sqrt(float(count)));
    std::vector<physics::ParticlePtr> particles;
    for (int i = 0; i < count; ++i)
        particles.emplace_back(new physics::Particle(
            0.05f * Vec2(float(i % columns), float(i / columns)), Vec2(0, 0)));
    return particles;
}

// Every particle added, then the first step, which sorts them into the broad phase and finds
// their neighbours; the second step apart, as what any step of that water costs.
void BM_AddWaterThenStep(benchmark::State& state)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const int count = int(state.range(0));
    double secondStep = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<physics::ParticlePtr> particles = WaterBlock(count);
        state.ResumeTiming();
        for (const physics::ParticlePtr& particle : particles)
            sim.AddParticle(particle);
        sim.Step(true);
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        sim.Step(true);
        secondStep +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sim.Clear();
        state.ResumeTiming();
    }
    state.counters["second_step_ms"] = 1e3 * secondStep / double(state.iterations());
    SetPerBody(state, count);
}
BENCHMARK(BM_AddWaterThenStep)
    ->ArgName("particles")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What takes the stepped water out: all of it at once, or every particle evaporating in the
// next flush.
enum WaterRemoval
{
    REMOVAL_CLEAR,
    REMOVAL_EVAPORATE,
};

// The water of the row above after one step, taken out.
void BM_RemoveWater(benchmark::State& state)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const WaterRemoval removal = WaterRemoval(state.range(0));
    const int count = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const physics::ParticlePtr& particle : WaterBlock(count))
            sim.AddParticle(particle);
        sim.Step(true);
        if (removal == REMOVAL_EVAPORATE)
            for (const physics::ParticlePtr& particle : sim.GetParticles())
                particle->m_lonelyTime = 1e9f;
        state.ResumeTiming();
        if (removal == REMOVAL_CLEAR)
            sim.Clear();
        else
            sim.FlushBadStuff();
        state.PauseTiming();
        sim.Clear();
        state.ResumeTiming();
    }
    SetPerBody(state, count);
}
BENCHMARK(BM_RemoveWater)
    ->ArgNames({"evaporate", "particles"})
    ->ArgsProduct({{REMOVAL_CLEAR, REMOVAL_EVAPORATE}, {10000, 20000, 40000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
