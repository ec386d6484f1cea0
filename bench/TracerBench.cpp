#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "math/Matrix4.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "rendering/ShaderManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Pens recording their trails and the tail drawn. Recording: 10 to 1000 pens on one turning
// box for 60 simulated seconds in steps of 0.01 s; the cost per pen and step should stay flat
// as the pens and their trails grow. Drawing: a trail of 60 000 points against one of 6 000
// with the same 1.5 s visible, in a 640 x 480 window: the strip stops at the first faded point,
// so both should cost the same.
namespace
{

using math::Vec2;

const double kStep = 0.01;
const int kSteps = 6000;

void BM_TracersRecording(benchmark::State& state)
{
    const int count = int(state.range(0));
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    simulation.m_running = true;
    app::Camera& camera = app::Scene::GetInstance()->GetCamera();
    camera.Reset();
    const physics::GeomPtr box(new physics::Box(Vec2(2, 2), Vec2(0, 0)));
    app::TracerEntity::MyStepListener listener;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<app::TracerEntityPtr> pens;
        for (int i = 0; i < count; ++i)
        {
            const app::TracerEntityPtr pen(new app::TracerEntity(0.1f));
            const float radius = 0.5f + 0.5f * float(i) / float(count);
            const float angle = 6.2831853f * float(i) / float(count);
            pen->SetGeom(box, Vec2(radius * std::cos(angle), radius * std::sin(angle)));
            pens.push_back(pen);
        }
        state.ResumeTiming();
        for (int step = 1; step <= kSteps; ++step)
        {
            simulation.m_time = step * kStep;
            const float turn = 0.5f * float(step * kStep);
            box->SetTransform(physics::Transform(std::cos(turn), std::sin(turn), 0, 0), turn);
            listener.OnStep(1, float(kStep));
        }
        benchmark::DoNotOptimize(pens.back()->m_trail.size());
        state.PauseTiming();
        pens.clear();
        state.ResumeTiming();
    }
    state.counters["ns_per_pen_step"] = benchmark::Counter(
        double(count) * kSteps * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    simulation.m_running->ResetToDefault();
    simulation.m_time = 0;
}
BENCHMARK(BM_TracersRecording)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A trail along a spiral across the window, one point per 0.01 s; the last 1.5 s are visible.
void BM_TailDraw(benchmark::State& state)
{
    const int points = int(state.range(0));
    const bool shaders = state.range(1) != 0;
    // The world geometry is the first shape made.
    physics::Simulation::GetInstance();
    benchtext::UseSourceWorkDir();
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    rendering::ShaderManager::s_shadersOn = shaders;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const physics::GeomPtr box(new physics::Box(Vec2(2, 2), Vec2(320, 240)));
    const app::TracerEntityPtr pen(new app::TracerEntity(6));
    pen->SetGeom(box, Vec2(0, 0));
    math::Vec4 color(0.9f, 0.3f, 0.1f, 1);
    pen->SetColor(color);
    for (int i = 0; i < points; ++i)
    {
        const float t = float(i) / float(points);
        const float radius = 20 + 200 * t;
        const float angle = 60 * t;
        pen->m_trail.push_back(
            {i * kStep, Vec2(320 + radius * std::cos(angle), 240 + radius * std::sin(angle)),
             Vec2(std::cos(angle), std::sin(angle))});
    }
    pen->m_lastStepTime = points * kStep;
    app::EntityDrawInfo info;
    info.useShaders = shaders;
    info.pixelSize = 1;
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pen->Draw(info);
        glFinish();
    }
    state.SetLabel(shaders ? "line shader" : "fixed pipeline");
    rendering::ShaderManager::s_shadersOn = true;
}
BENCHMARK(BM_TailDraw)->ArgsProduct({{6000, 60000}, {1, 0}})->Unit(benchmark::kMicrosecond);

} // namespace
