#include "BenchScene.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Undoer.h"
#include "app/widgets/ShapeConversions.h"
#include "physics/body/Box.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

// The group actions as a scaling series: groups of 10 to 10 000 boxes in a scene of as many
// others. The group gains every replacement under the walk; the time per converted box must
// stay flat. The before and after snapshots are part of the action and are timed with it.
namespace
{

using math::Vec2;

// The others first, then the group's boxes, each row of a hundred a metre apart.
app::GroupPtr FillScene(int groupSize)
{
    benchscene::FillBoxes(groupSize);
    app::Scene& scene = *app::Scene::GetInstance();
    const app::GroupPtr group(new app::Group("converted"));
    for (int i = 0; i < groupSize; ++i)
    {
        const Vec2 at(float(i % 100), -2 - float(i / 100));
        const app::EntityPtr box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(0.5f, 0.5f), at))));
        scene.AddEntity(box);
        group->Add(box);
    }
    scene.AddGroup(group);
    return group;
}

void RunSeries(benchmark::State& state, void (*action)(app::GroupPtr))
{
    const int groupSize = int(state.range(0));
    benchscene::PublishSceneObjects();
    app::Scene& scene = *app::Scene::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        const app::GroupPtr group = FillScene(groupSize);
        state.ResumeTiming();
        action(group);
        state.PauseTiming();
        if (scene.m_entityList.size() != size_t(2 * groupSize) ||
            group->m_entities.size() != size_t(2 * groupSize))
            throw std::runtime_error("every box of the group should have been replaced once");
        app::Undoer::GetInstance()->Undo();
        state.ResumeTiming();
    }
    benchscene::CountPer(state, "box", groupSize);
    state.SetLabel(std::to_string(groupSize) + " of " + std::to_string(2 * groupSize));
    scene.ClearScene();
    app::Undoer::GetInstance()->Trim();
}

void BM_TransformIntoCircles(benchmark::State& state)
{
    RunSeries(state, app::TransformIntoCircles);
}
BENCHMARK(BM_TransformIntoCircles)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_Gearify(benchmark::State& state)
{
    RunSeries(state, app::Gearify);
}
BENCHMARK(BM_Gearify)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
