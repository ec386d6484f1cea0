#include "physics/Simulation.h"
#include "physics/body/Plane.h"
#include "physics/water/Particle.h"
#include "physics/water/SPH.h"
#include "threads/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{

using math::Vec2;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A column of water on a lattice of one particle radius, at the left of a box of three planes
// twice as wide as the column; more particles make the column both wider and taller.
void BuildDamBreak(physics::Simulation& sim, int count)
{
    const float spacing = physics::SPH::GetInstance()->m_radius.Get();
    const int columns = int(std::sqrt(float(count) / 2.5f));
    const float width = 2 * float(columns) * spacing;
    const physics::BodyPtr& world = sim.GetWorldBody();
    world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, 0))));
    world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(1, 0, 0))));
    world->AddGeom(physics::GeomPtr(new physics::Plane(math::Vec3(-1, 0, width))));
    for (int i = 0; i < count; ++i)
    {
        const Vec2 position(spacing * (0.5f + float(i % columns)),
                            spacing * (0.5f + float(i / columns)));
        sim.AddParticle(physics::ParticlePtr(new physics::Particle(position, Vec2(0, 0))));
    }
}

// One full step of the dam break, and apart from it the water update alone on the same state
// (its forces are dropped again, so the step sees only its own). The scene runs at 150 Hz with
// ten times the air's drag, where the water is stable and settles; every size is timed over
// the same first 1.4 s of the collapse.
void BM_DamBreak(benchmark::State& state)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    physics::SPH& sph = *physics::SPH::GetInstance();
    threads::ThreadPool& pool = *threads::ThreadPool::GetInstance();
    const int count = int(state.range(1));
    pool.SetNumThreads(int(state.range(0)));
    sim.m_gravity = Vec2(0, -9.8f);
    sim.m_timeDelta = 1 / 150.0f;
    sim.m_airFrictionLinear = 0.1f;
    BuildDamBreak(sim, count);
    const float dt = sim.m_timeDelta.Get();
    for (int i = 0; i < 10; ++i)
        sim.Step(true);
    double water = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        sim.Step(true);
        state.SetIterationTime(Seconds(start));
        const Clock::time_point waterStart = Clock::now();
        sph.Update(sim.GetParticles(), dt);
        water += Seconds(waterStart);
        for (const physics::ParticlePtr& particle : sim.GetParticles())
            particle->m_force = Vec2(0, 0);
    }
    const double waterMs = 1000 * water / double(state.iterations());
    state.counters["waterMs"] = waterMs;
    state.counters["waterMsPer1k"] = waterMs * 1000 / count;
    state.counters["particles"] = double(sim.GetParticleCount());
    // The pair work per particle, which grows with the height of the column.
    double records = 0;
    for (const physics::ParticlePtr& particle : sim.GetParticles())
        records += double(particle->m_neighbors.size());
    state.counters["neighbors"] = records / double(sim.GetParticleCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    pool.SetNumThreads(1);
    sim.m_gravity = Vec2(0, 0);
    sim.m_timeDelta->ResetToDefault();
    sim.m_airFrictionLinear->ResetToDefault();
    sim.Clear();
}
BENCHMARK(BM_DamBreak)
    ->ArgNames({"threads", "particles"})
    ->ArgsProduct({{1, 2}, {1000, 5000, 20000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

} // namespace
