/*
 * Times inverting the GUI's selection, once over a scene of entities alone and once over one of
 * water particles alone. Both benchmarks share a helper that fills the scene and simulation
 * singletons, selects every second item, runs the timed loop and empties the singletons again.
 * Setup and cleanup stay outside the loop.
 */
#include "BenchScene.h"
#include "app/App.h"
#include "app/AppGUI.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using benchscene::CountPer;
using benchscene::QuietEntity;
using benchscene::QuietEntityPtr;

// A scene of the given entities and water particles, half of each selected, the selection
// inverted twice per iteration so that every run starts from the same half.
void TimeInvert(benchmark::State& state, int entities, int particles, const char* per, int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    // The singletons outlive a benchmark run, so whatever is left in them goes first and would
    // otherwise be inverted too.
    scene.ClearScene();
    sim.ClearParticles();
    std::vector<QuietEntityPtr> held;
    held.reserve(size_t(entities));
    for (int i = 0; i < entities; ++i)
    {
        held.push_back(QuietEntityPtr(new QuietEntity));
        scene.AddEntity(held.back());
    }
    // Particles lie 300 to a row, 0.05 apart: number 301 stands at (0.05, 0.05).
    for (int i = 0; i < particles; ++i)
        sim.AddParticle(physics::ParticlePtr(new physics::Particle(
            math::Vec2(float(i % 300) * 0.05f, float(i / 300) * 0.05f), math::Vec2(0, 0))));
    const app::GroupPtr half(new app::Group());
    for (int i = 0; i < entities; i += 2)
        half->m_entities.insert(held[size_t(i)]);
    for (size_t i = 0; i < sim.GetParticles().size(); i += 2)
        half->m_particles.insert(sim.GetParticles()[i]);
    scene.Select(half);
    app::AppGUI& appGUI = app::App::GetInstance()->GetGUI();
    for (auto _ : state)
    {
        appGUI.InvertSelection();
        appGUI.InvertSelection();
    }
    // Each iteration inverts twice, so 1000 entities count as 2000 handled items.
    CountPer(state, per, 2 * count);
    // The selection lets go of its items before the simulation and the scene drop theirs.
    scene.m_selection->m_entities.clear();
    scene.m_selection->m_particles.clear();
    sim.ClearParticles();
    scene.ClearScene();
}

void BM_InvertSelectionEntities(benchmark::State& state)
{
    const int count = int(state.range(0));
    TimeInvert(state, count, 0, "perEntity", count);
}
BENCHMARK(BM_InvertSelectionEntities)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

void BM_InvertSelectionWater(benchmark::State& state)
{
    const int count = int(state.range(0));
    TimeInvert(state, 0, count, "perParticle", count);
}
BENCHMARK(BM_InvertSelectionWater)
    ->RangeMultiplier(10)
    ->Range(10000, 100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
