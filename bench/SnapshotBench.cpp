#include "BenchScene.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

// Capture and restore of scenes of boxes and of water: the time per entity or particle should
// stay flat across each series. Memory: seventy snapshots (two per undo step at "maxUndo" 35)
// of ten pens with full trails against one; a snapshot copies every trail, so the seventy
// should cost some seventy times the trails of one.
namespace
{

using benchscene::CountPer;
using benchscene::FillBoxes;
using benchscene::PublishSceneObjects;
using math::Vec2;

void FillWater(int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (int i = 0; i < count; ++i)
        simulation.AddParticle(physics::ParticlePtr(new physics::Particle(
            Vec2(0.05f * float(i % 300), 0.05f * float(i / 300)), Vec2(0.1f, -0.2f))));
}

void Capture(benchmark::State& state, void (*fill)(int), const char* counter)
{
    PublishSceneObjects();
    const int count = int(state.range(0));
    fill(count);
    for (auto _ : state)
    {
        app::SnapshotPtr snapshot(new app::Snapshot);
        benchmark::DoNotOptimize(snapshot.Get());
        state.PauseTiming();
        snapshot = app::SnapshotPtr();
        state.ResumeTiming();
    }
    CountPer(state, counter, count);
    app::Scene::GetInstance()->ClearScene();
}

// The same snapshot over and over: each restore puts back the world the last one made.
void Restore(benchmark::State& state, void (*fill)(int), const char* counter)
{
    PublishSceneObjects();
    const int count = int(state.range(0));
    fill(count);
    const app::SnapshotPtr snapshot(new app::Snapshot);
    for (auto _ : state)
        snapshot->Restore();
    CountPer(state, counter, count);
    app::Scene::GetInstance()->ClearScene();
}

void BM_SnapshotCaptureBoxes(benchmark::State& state)
{
    Capture(state, &FillBoxes, "perEntity");
}
BENCHMARK(BM_SnapshotCaptureBoxes)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond);

void BM_SnapshotRestoreBoxes(benchmark::State& state)
{
    Restore(state, &FillBoxes, "perEntity");
}
BENCHMARK(BM_SnapshotRestoreBoxes)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond);

void BM_SnapshotCaptureWater(benchmark::State& state)
{
    Capture(state, &FillWater, "perParticle");
}
BENCHMARK(BM_SnapshotCaptureWater)
    ->RangeMultiplier(10)
    ->Range(10000, 100000)
    ->Unit(benchmark::kMillisecond);

void BM_SnapshotRestoreWater(benchmark::State& state)
{
    Restore(state, &FillWater, "perParticle");
}
BENCHMARK(BM_SnapshotRestoreWater)
    ->RangeMultiplier(10)
    ->Range(10000, 100000)
    ->Unit(benchmark::kMillisecond);

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Ten pens on one box, each with a full trail.
std::vector<app::TracerEntityPtr> AddPensWithFullTrails()
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(2, 2), Vec2(0, 0)))));
    scene.AddEntity(box);
    std::vector<app::TracerEntityPtr> pens;
    for (int i = 0; i < 10; ++i)
    {
        const app::TracerEntityPtr pen(new app::TracerEntity(0.1f));
        pen->SetGeom(box->GetGeom(), Vec2(0.1f * float(i) - 0.5f, 0));
        for (size_t point = 0; point < app::TracerEntity::kMaxTrailPoints; ++point)
            pen->m_trail.push_back({0.01 * double(point), Vec2(float(point), 0), Vec2(0, 1)});
        scene.AddEntity(pen);
        pens.push_back(pen);
    }
    return pens;
}

// Heap bytes that the snapshots hold, with the bytes of the trails themselves beside them.
void BM_SnapshotMemoryOfTrails(benchmark::State& state)
{
    PublishSceneObjects();
    const std::vector<app::TracerEntityPtr> pens = AddPensWithFullTrails();
    size_t one = 0, seventy = 0;
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        std::vector<app::SnapshotPtr> snapshots;
        snapshots.push_back(app::SnapshotPtr(new app::Snapshot));
        one = HeapInUse() - before;
        while (snapshots.size() < 70)
            snapshots.push_back(app::SnapshotPtr(new app::Snapshot));
        seventy = HeapInUse() - before;
        benchmark::DoNotOptimize(snapshots.data());
    }
    state.counters["oneSnapshotMB"] = double(one) / 1e6;
    state.counters["seventySnapshotsMB"] = double(seventy) / 1e6;
    state.counters["ratio"] = double(seventy) / double(one);
    state.counters["trailsMB"] = double(pens.size() * app::TracerEntity::kMaxTrailPoints *
                                        sizeof(app::TracerEntity::TrailPoint)) /
                                 1e6;
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_SnapshotMemoryOfTrails)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
