#include "BenchScene.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "physics/body/Box.h"
#include "util/BulkMemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

// The heap a box holds, part by part: the entity with its attributes and its physics shape
// as made, what entering the scene (and the simulation) adds, and what the undo snapshot of
// the scene adds. Bytes in use by the allocator, per box; 10 000 boxes so that the tables'
// growth averages out.
namespace
{

size_t HeapInUse()
{
    util::ReleaseKeptBulk();
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void BM_MemoryPerBox(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    const int count = int(state.range(0));
    app::Scene& scene = *app::Scene::GetInstance();
    double entity = 0, inScene = 0, snapshot = 0;
    for (auto _ : state)
    {
        scene.ClearScene();
        scene.RemoveAllEntities();
        const size_t start = HeapInUse();
        std::vector<app::EntityPtr> boxes;
        boxes.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            const math::Vec2 at(float(i % 100), float(i / 100));
            boxes.emplace_back(new app::BoxEntity(
                util::SharedPtr<physics::Box>(new physics::Box(math::Vec2(0.5f, 0.5f), at))));
        }
        const size_t made = HeapInUse();
        for (const app::EntityPtr& box : boxes)
            scene.AddEntity(box);
        const size_t added = HeapInUse();
        const app::SnapshotPtr taken(new app::Snapshot);
        const size_t snapped = HeapInUse();
        entity += double(made - start);
        inScene += double(added - made);
        snapshot += double(snapped - added);
    }
    const double per = double(count) * double(state.iterations());
    state.counters["entity_B"] = entity / per;
    state.counters["scene_B"] = inScene / per;
    state.counters["snapshot_B"] = snapshot / per;
    state.counters["total_B"] = (entity + inScene + snapshot) / per;
    scene.ClearScene();
    scene.RemoveAllEntities();
}
BENCHMARK(BM_MemoryPerBox)
    ->ArgName("boxes")
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
