#include "BenchFrame.h"
#include "BenchScene.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "rendering/ShaderManager.h"
#include "script/ValueConversions.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

// One frame of the scene drawer with 100 to 10 000 bordered boxes, all in view, drawn with
// the box shaders into a 1280 x 1024 frame buffer (Mesa's llvmpipe under Xvfb here). The
// time per entity should stay flat across the series; the profiler's scopes split the frame
// into the culling and the entity pass, and the frame times give the spread.
namespace
{

using benchframe::kHeight;
using benchframe::kWidth;
using benchframe::ScopeMicroseconds;
using math::Vec2;

void AddBoxes(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(10, kWidth - 10), y(10, kHeight - 10);
    app::Scene& scene = *app::Scene::GetInstance();
    for (int i = 0; i < count; ++i)
    {
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(util::SharedPtr<physics::Box>(
            new physics::Box(Vec2(8, 6), Vec2(x(random), y(random))))));
        box->FindVariable("drawBorder")->SetValue(script::ToObject(true));
        scene.AddEntity(box);
    }
}

void BM_SceneDrawerFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::unique_ptr<benchframe::FrameBuffer> frameBuffer = benchframe::OpenFrame(state);
    if (!frameBuffer)
        return;
    rendering::ShaderManager::s_shadersOn = true;
    testsupport::CameraView view;
    benchframe::UseView(view);
    AddBoxes(count);
    app::SceneDrawer& drawer = app::App::GetInstance()->GetSceneDrawer();
    // The shaders and textures load in the first frame.
    drawer.Draw(false);
    glFinish();
    benchframe::TimeFrames(state, drawer);
    const int64_t frames = int64_t(state.iterations());
    state.counters["cull us"] = ScopeMicroseconds("Culling", frames);
    state.counters["entities us"] = ScopeMicroseconds("DrawEntities", frames);
    benchscene::CountPer(state, "s_per_entity", count);
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_SceneDrawerFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
