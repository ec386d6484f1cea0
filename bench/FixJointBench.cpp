#include "BenchScene.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/scene/Scene.h"
#include "physics/body/Box.h"

#include <benchmark/benchmark.h>

#include <vector>

// Welding merges bodies and unwelding rebuilds the weld graph over the whole scene, so that
// removing one weld of J in a scene of E entities costs O(J + E): the time per weld of a chain
// removed one by one grows with the chain, and no faster.
namespace
{

using benchscene::CountPer;
using math::Vec2;

// The scene without its default planes, holding count boxes in a row.
std::vector<physics::GeomPtr> FillWithBoxes(app::Scene& scene, int count)
{
    scene.RemoveAllEntities();
    std::vector<physics::GeomPtr> geoms;
    geoms.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(2.0f * i, 0)))));
        scene.AddEntity(box);
        geoms.push_back(box->GetGeom());
    }
    return geoms;
}

// Each box welded to the next, one body in the end.
std::vector<app::EntityPtr> WeldChain(app::Scene& scene, const std::vector<physics::GeomPtr>& geoms)
{
    std::vector<app::EntityPtr> welds;
    welds.reserve(geoms.size());
    for (size_t i = 0; i + 1 < geoms.size(); ++i)
    {
        const util::SharedPtr<app::FixJointEntity> weld(new app::FixJointEntity(0.1f));
        weld->m_geoms[0] = geoms[i];
        weld->m_geoms[1] = geoms[i + 1];
        scene.AddEntity(weld);
        welds.push_back(weld);
    }
    return welds;
}

// The chain of welds taken apart from its first link on, each removal splitting one box off.
void BM_RemoveChainedWelds(benchmark::State& state)
{
    app::Scene& scene = *app::Scene::GetInstance();
    const int welds = int(state.range(0));
    // Held outside the timing, so that the welds die where the next chain is made.
    std::vector<app::EntityPtr> chain;
    for (auto _ : state)
    {
        state.PauseTiming();
        chain = WeldChain(scene, FillWithBoxes(scene, welds + 1));
        state.ResumeTiming();
        for (const app::EntityPtr& weld : chain)
            scene.RemoveEntity(weld);
    }
    CountPer(state, "perWeld", welds);
    scene.ClearScene();
}
BENCHMARK(BM_RemoveChainedWelds)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A thousand boxes welded one after another into one body.
void BM_WeldBoxes(benchmark::State& state)
{
    app::Scene& scene = *app::Scene::GetInstance();
    const int boxes = int(state.range(0));
    std::vector<app::EntityPtr> chain;
    for (auto _ : state)
    {
        state.PauseTiming();
        chain.clear();
        const std::vector<physics::GeomPtr> geoms = FillWithBoxes(scene, boxes);
        state.ResumeTiming();
        chain = WeldChain(scene, geoms);
    }
    CountPer(state, "perWeld", boxes - 1);
    scene.ClearScene();
}
BENCHMARK(BM_WeldBoxes)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
