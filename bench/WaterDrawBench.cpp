#include "BenchFrame.h"
#include "BenchScene.h"
#include "app/App.h"
#include "app/scene/SceneDrawer.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"
#include "physics/water/WaterSettings.h"
#include "rendering/ShaderManager.h"
#include "script/ValueConversions.h"
#include "util/MarchingSquares.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

// One frame of the scene drawer with 1k to 20k water particles in each of the water's looks,
// drawn into a 1280 x 1024 frame buffer (Mesa's llvmpipe under Xvfb here), 80 pixels a metre.
// The sprite looks should cost the same per particle across the series; the software
// metaballs cost per particle and grid cell touched, so they run on a dense lattice (a radius
// apart) and on a sparse one (two radii apart), which touches more cells per particle. The
// profiler's scopes split each frame into the look's own steps (the time the drawing thread
// spends in them; the field's copy waits for the rasteriser, so "field" holds the fill).
namespace
{

using benchframe::ScopeMicroseconds;
using math::Vec2;

const float kZoom = 80;

struct Look
{
    const char* name;
    bool metaWater;
    bool gpuWater;
    bool shaders;
};
const Look kLooks[] = {
    {"soft discs", false, true, false},
    {"software metaballs", true, false, false},
    {"field texture, alpha test", true, true, false},
    {"field texture, water shader", true, true, true},
};

void SetLook(const Look& look)
{
    app::App& application = *app::App::GetInstance();
    application.FindVariable("metaWater")->SetValue(script::ToObject(look.metaWater));
    application.FindVariable("gpuWater")->SetValue(script::ToObject(look.gpuWater));
    application.FindVariable("drawScaleIndicator")->SetValue(script::ToObject(false));
    rendering::ShaderManager::s_shadersOn = look.shaders;
}

void ResetLook()
{
    app::App& application = *app::App::GetInstance();
    for (const char* name : {"metaWater", "gpuWater", "drawScaleIndicator"})
        application.FindVariable(name)->ResetToDefault();
    rendering::ShaderManager::s_shadersOn = true;
}

// A lattice about as wide as the frame is high, `spacing` radii apart, moving a little.
void AddWater(int count, float spacing)
{
    const float step = spacing * physics::g_waterSettings.radius;
    const int columns =
        int(std::ceil(std::sqrt(count * float(benchframe::kWidth) / float(benchframe::kHeight))));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> speed(-1, 1);
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    for (int i = 0; i < count; ++i)
    {
        const Vec2 position(0.05f + step * float(i % columns), 0.05f + step * float(i / columns));
        sim.AddParticle(physics::ParticlePtr(
            new physics::Particle(position, Vec2(speed(random), speed(random)))));
    }
}

// The scopes of a look, each in microseconds a frame.
void CountScopes(benchmark::State& state, const Look& look, int64_t frames)
{
    if (!look.metaWater)
    {
        state.counters["discs us"] = ScopeMicroseconds("Selected water", frames, "Water");
        return;
    }
    if (!look.gpuWater)
    {
        for (const char* scope : {"addParticles", "calculateSurface", "draw"})
            state.counters[std::string(scope) + " us"] =
                ScopeMicroseconds(scope, frames, "Software meta water");
        return;
    }
    state.counters["sprites us"] = ScopeMicroseconds("Drawing particles", frames);
    state.counters["black bodies us"] = ScopeMicroseconds("Drawing black bodies", frames);
    state.counters["field us"] = ScopeMicroseconds("DrawMetaTex", frames);
    state.counters["quad us"] = ScopeMicroseconds("Water", frames);
}

// The arguments: the look's index, the particles and the lattice spacing in radii.
void BM_WaterFrame(benchmark::State& state)
{
    const Look& look = kLooks[state.range(0)];
    const int count = int(state.range(1));
    state.SetLabel(look.name);
    const std::unique_ptr<benchframe::FrameBuffer> frameBuffer = benchframe::OpenFrame(state);
    if (!frameBuffer)
        return;
    SetLook(look);
    testsupport::CameraView view;
    benchframe::UseView(view, kZoom);
    AddWater(count, float(state.range(2)));
    app::SceneDrawer& drawer = app::App::GetInstance()->GetSceneDrawer();
    // The textures and the shader load, and the contouring grid grows, in the first frames.
    for (int i = 0; i < 3; ++i)
        drawer.Draw(false);
    glFinish();
    if (look.shaders && !drawer.m_useWaterShader)
    {
        state.SkipWithError("the water shader is not usable");
        physics::Simulation::GetInstance()->ClearParticles();
        ResetLook();
        return;
    }
    benchframe::TimeFrames(state, drawer);
    const int64_t frames = int64_t(state.iterations());
    CountScopes(state, look, frames);
    benchscene::CountPer(state, "s_per_particle", count);
    if (look.metaWater && !look.gpuWater)
    {
        const double cells = double(drawer.m_marchingSquares->GetNumCells());
        state.counters["cells"] = cells;
        state.counters["surface us per cell"] =
            ScopeMicroseconds("calculateSurface", frames, "Software meta water") / cells;
        state.counters["particles per cell"] = double(count) / cells;
    }
    physics::Simulation::GetInstance()->ClearParticles();
    ResetLook();
}

void WaterRows(benchmark::internal::Benchmark* bench)
{
    for (int look = 0; look < int(std::size(kLooks)); ++look)
        for (const int count : {1000, 5000, 20000})
        {
            bench->Args({look, count, 1});
            if (kLooks[look].metaWater && !kLooks[look].gpuWater)
                bench->Args({look, count, 2});
        }
}
// Real time: llvmpipe's threads fill the sprites while the drawing thread waits.
BENCHMARK(BM_WaterFrame)->Apply(WaterRows)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
