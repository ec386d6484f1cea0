#include "BenchScene.h"
#include "app/entities/CircleEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Undoer.h"
#include "app/widgets/FiniteGeomActions.h"
#include "physics/body/Circle.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

// The geometry actions as scaling series. Centre hinges and tracers: groups of 100 to 10 000
// boxes, each looking once for what lies behind it, the snapshots and the additions to the
// scene and the selection timed with the action. Orbits: 1 000 free balls sent around 1, 10
// or 100 attracting balls, and the same with the balls attracting each other as well.
namespace
{

using math::Vec2;

app::GroupPtr GroupOfBoxes(int count)
{
    benchscene::FillBoxes(count);
    const app::GroupPtr group(new app::Group("acted on"));
    for (const app::EntityPtr& entity : app::Scene::GetInstance()->m_entityList)
        group->Add(entity);
    return group;
}

void RunAdding(benchmark::State& state, void (*action)(app::GroupPtr))
{
    const int count = int(state.range(0));
    benchscene::PublishSceneObjects();
    app::Scene& scene = *app::Scene::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        const app::GroupPtr group = GroupOfBoxes(count);
        state.ResumeTiming();
        action(group);
        state.PauseTiming();
        if (scene.m_entityList.size() != size_t(2 * count))
            throw std::runtime_error("every box should have got one new entity");
        state.ResumeTiming();
    }
    benchscene::CountPer(state, "box", count);
    state.SetLabel(std::to_string(count) + " boxes");
    scene.ClearScene();
    app::Undoer::GetInstance()->Trim();
}

void BM_CenterHinge(benchmark::State& state)
{
    RunAdding(state, app::CenterHinge);
}
BENCHMARK(BM_CenterHinge)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AttachTracers(benchmark::State& state)
{
    RunAdding(state, app::AttachTracers);
}
BENCHMARK(BM_AttachTracers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

util::SharedPtr<app::CircleEntity> AddBall(const Vec2& at, float attraction)
{
    const util::SharedPtr<app::CircleEntity> ball(
        new app::CircleEntity(util::SharedPtr<physics::Circle>(new physics::Circle(0.25f, at))));
    ball->GetGeom()->SetAttraction(attraction);
    app::Scene::GetInstance()->AddEntity(ball);
    return ball;
}

// Range 0: the attracting balls beside the group; range 1: whether the group's balls attract.
void BM_SendIntoOrbit(benchmark::State& state)
{
    const int kBalls = 1000;
    const int attractors = int(state.range(0));
    const bool attracting = state.range(1) != 0;
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    const app::GroupPtr group(new app::Group("sent"));
    for (int i = 0; i < kBalls; ++i)
        group->Add(AddBall(Vec2(float(i % 100), float(i / 100)), attracting ? 0.01f : 0));
    for (int i = 0; i < attractors; ++i)
        AddBall(Vec2(float(i % 10) * 10, -20 - float(i / 10) * 10), 50);
    for (auto _ : state)
        app::SendIntoOrbit(group);
    benchscene::CountPer(state, "ball", kBalls);
    state.SetLabel(std::to_string(kBalls) + " balls, " + std::to_string(attractors) +
                   (attracting ? " attractors, attracting" : " attractors"));
    scene.ClearScene();
}
BENCHMARK(BM_SendIntoOrbit)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
