#include "BenchScene.h"
#include "SourceWorkDir.h"
#include "app/scene/Background.h"
#include "physics/Simulation.h"
#include "rendering/GL.h"

#include <benchmark/benchmark.h>

// The background's frame: the clouds' drift (Background::Update) and the wrap and cull of
// Background::Draw over 2500 to 40 000 clouds, with the GL entries only counted, so that the
// figure is the background's own work. The time per cloud should stay flat across the series.
namespace
{

// Counts the calls of the entries the background uses, and draws nothing, while it lives.
class CountingGL
{
public:
    CountingGL() : m_saved(rendering::GL())
    {
        rendering::GLFunctions& gl = rendering::GL();
        gl.Begin = [](unsigned int) { ++s_calls; };
        gl.End = [] { ++s_calls; };
        gl.Vertex2f = [](float, float) { ++s_calls; };
        gl.TexCoord2f = [](float, float) { ++s_calls; };
        gl.Color4fv = [](const float*) { ++s_calls; };
        gl.PushAttrib = [](unsigned int) { ++s_calls; };
        gl.PopAttrib = [] { ++s_calls; };
        gl.PushMatrix = [] { ++s_calls; };
        gl.PopMatrix = [] { ++s_calls; };
        gl.Enable = [](unsigned int) { ++s_calls; };
        gl.Disable = [](unsigned int) { ++s_calls; };
        gl.BlendFunc = [](unsigned int, unsigned int) { ++s_calls; };
        gl.MultMatrixf = [](const float*) { ++s_calls; };
        gl.BindTexture = [](unsigned int, unsigned int) { ++s_calls; };
    }
    CountingGL(const CountingGL&) = delete;
    CountingGL& operator=(const CountingGL&) = delete;
    ~CountingGL() { rendering::GL() = m_saved; }

    static int64_t s_calls;

private:
    rendering::GLFunctions m_saved;
};

int64_t CountingGL::s_calls = 0;

void BM_BackgroundFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchtext::UseSourceWorkDir();
    testsupport::CameraView view;
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const util::SharedPtr<app::Background> background(new app::Background);
    background->SetCloudCount(size_t(count));
    background->GenerateClouds();
    for (const rendering::TextureProxy& handle : background->GetTextures())
        handle->Load();
    simulation.m_running = true;
    const math::Vec2 size(800, 600);
    CountingGL gl;
    CountingGL::s_calls = 0;
    for (auto _ : state)
    {
        simulation.m_time += 0.02;
        background->Update(0.02f);
        background->Draw(size);
    }
    state.counters["GL calls"] =
        benchmark::Counter(double(CountingGL::s_calls), benchmark::Counter::kAvgIterations);
    benchscene::CountPer(state, "s_per_cloud", count);
    simulation.m_running = false;
    simulation.m_time = 0;
}
BENCHMARK(BM_BackgroundFrame)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

} // namespace
