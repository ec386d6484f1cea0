#include "BenchScene.h"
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
using math::Vec2;

// The scene without its default planes, holding count new entities.
std::vector<QuietEntityPtr> FillScene(app::Scene& scene, int count)
{
    scene.RemoveAllEntities();
    std::vector<QuietEntityPtr> entities;
    entities.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        entities.push_back(QuietEntityPtr(new QuietEntity));
        scene.AddEntity(entities.back());
    }
    return entities;
}

// Runs the step on a scene filled anew with count entities before each run.
template <class Step> void TimeOnFilledScene(benchmark::State& state, Step step)
{
    app::Scene& scene = *app::Scene::GetInstance();
    const int count = int(state.range(0));
    // Held outside the timing, so that the entities die where the next batch is made.
    std::vector<QuietEntityPtr> entities;
    for (auto _ : state)
    {
        state.PauseTiming();
        entities = FillScene(scene, count);
        state.ResumeTiming();
        step(scene);
    }
    CountPer(state, "perEntity", count);
    scene.ClearScene();
}

void BM_RemoveAllEntities(benchmark::State& state)
{
    TimeOnFilledScene(state, [](app::Scene& scene) { scene.RemoveAllEntities(); });
}
BENCHMARK(BM_RemoveAllEntities)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// The whole clear: the entities leave first to last, then the default planes come back.
void BM_ClearScene(benchmark::State& state)
{
    TimeOnFilledScene(state, [](app::Scene& scene) { scene.ClearScene(); });
}
BENCHMARK(BM_ClearScene)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// Every tenth entity dies; the next update walks them all and removes the dead.
void BM_EraseEveryTenthEntity(benchmark::State& state)
{
    app::Scene& scene = *app::Scene::GetInstance();
    const int count = int(state.range(0));
    // Held outside the timing, so that the entities die where the next batch is made.
    std::vector<QuietEntityPtr> entities;
    for (auto _ : state)
    {
        state.PauseTiming();
        entities = FillScene(scene, count);
        for (size_t i = 0; i < entities.size(); i += 10)
            entities[i]->m_alive = false;
        state.ResumeTiming();
        scene.Update(0.01f);
    }
    CountPer(state, "perEntity", count);
    scene.ClearScene();
}
BENCHMARK(BM_EraseEveryTenthEntity)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// A frame's update and flush with every tenth entity selected.
void BM_UpdateAndFlush(benchmark::State& state)
{
    app::Scene& scene = *app::Scene::GetInstance();
    const int count = int(state.range(0));
    const std::vector<QuietEntityPtr> entities = FillScene(scene, count);
    for (size_t i = 0; i < entities.size(); i += 10)
        scene.m_selection->Add(entities[i]);
    for (auto _ : state)
        scene.Update(0.01f);
    CountPer(state, "perEntity", count);
    scene.ClearScene();
}
BENCHMARK(BM_UpdateAndFlush)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

// A frame's update and flush with that many water particles, all selected.
void BM_UpdateAndFlushSelectedWater(benchmark::State& state)
{
    app::Scene& scene = *app::Scene::GetInstance();
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const int count = int(state.range(0));
    scene.RemoveAllEntities();
    for (int i = 0; i < count; ++i)
    {
        const physics::ParticlePtr particle(
            new physics::Particle(Vec2(float(i % 300), float(i / 300)), Vec2(0, 0)));
        sim.AddParticle(particle);
        scene.m_selection->AddParticle(particle);
    }
    for (auto _ : state)
        scene.Update(0.01f);
    CountPer(state, "perParticle", count);
    scene.ClearScene();
}
BENCHMARK(BM_UpdateAndFlushSelectedWater)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
