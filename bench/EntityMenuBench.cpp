#include "BenchScene.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/EntityMenu.h"
#include "gui/Component.h"
#include "physics/body/Box.h"

#include <benchmark/benchmark.h>

#include <vector>

// Select alike over 1 000 to 20 000 boxes of distinct colours with half of them selected, the
// worst case for a walk of the group per candidate; and the entity menu of 1 to 10 000
// selected boxes. Both must grow linearly: see the per-entity counters.
namespace
{

using benchscene::CountPer;

// Boxes of distinct colours; every other one in the returned group.
app::GroupPtr FillColouredBoxes(int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    benchscene::FillBoxes(count);
    const app::GroupPtr half(new app::Group());
    for (int i = 0; i < count; ++i)
    {
        const app::EntityPtr& box = scene.m_entityList[size_t(i)];
        math::Vec4 colour(float(i % 100) / 100, float(i / 100 % 100) / 100, float(i / 10000) / 100,
                          1);
        box->SetColor(colour);
        if (i % 2 == 0)
            half->m_entities.insert(box);
    }
    return half;
}

void BM_SelectAlike(benchmark::State& state)
{
    const int count = int(state.range(0));
    app::GroupPtr half = FillColouredBoxes(count);
    app::Scene& scene = *app::Scene::GetInstance();
    for (auto _ : state)
    {
        app::SelectAlike(half);
        benchmark::DoNotOptimize(scene.m_selection->m_entities.size());
    }
    CountPer(state, "perEntity", count);
    scene.m_selection->m_entities.clear();
    scene.ClearScene();
}
BENCHMARK(BM_SelectAlike)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MakeEntityMenu(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    benchtext::UseSourceWorkDir();
    const int count = int(state.range(0));
    benchscene::FillBoxes(count);
    app::Scene& scene = *app::Scene::GetInstance();
    const app::GroupPtr group(new app::Group());
    for (const app::EntityPtr& box : scene.m_entityList)
        group->m_entities.insert(box);
    const gui::ComponentPtr context(new gui::Component(gui::LayoutPtr()));
    for (auto _ : state)
        app::MakeEntityMenu(context.Get(), group);
    CountPer(state, "perEntity", count);
    context->RemoveAllChildren();
    scene.ClearScene();
}
BENCHMARK(BM_MakeEntityMenu)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
