#include "BenchScene.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/App.h"
#include "app/BoxEntity.h"
#include "app/Camera.h"
#include "app/Scene.h"
#include "app/SceneDrawer.h"
#include "rendering/ShaderManager.h"
#include "script/ValueConversions.h"
#include "util/Profiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

// One frame of the scene drawer with 100 to 10 000 bordered boxes, all in view, drawn with
// the box shaders into a 1280 x 1024 frame buffer (Mesa's llvmpipe under Xvfb here). The
// time per entity should stay flat across the series; the profiler's scopes split the frame
// into the culling and the entity pass, and the frame times give the spread.
namespace
{

using math::Vec2;

const int kWidth = 1280;
const int kHeight = 1024;

// A frame buffer of the benchmark's size, whatever window the benchmarks before made.
class FrameBuffer
{
public:
    FrameBuffer()
    {
        glGenFramebuffers(1, &m_frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glGenRenderbuffers(2, m_renderBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_renderBuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_renderBuffers[1]);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~FrameBuffer()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, m_renderBuffers);
        glDeleteFramebuffers(1, &m_frameBuffer);
    }
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    bool IsComplete() const
    {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

private:
    GLuint m_frameBuffer = 0;
    GLuint m_renderBuffers[2] = {0, 0};
};

// World units are pixels, the application covers the frame buffer and the camera sees it.
void UseView()
{
    app::App& application = *app::App::GetInstance();
    application.SetPosition(Vec2(0, 0));
    application.SetSize(Vec2(kWidth, kHeight));
    app::Camera& camera = app::Scene::GetInstance()->GetCamera();
    camera.SetViewSize(Vec2(kWidth, kHeight));
    camera.SetWorldToGUI(math::Mat3(1, 0, 0, 0, -1, kHeight, 0, 0, 1));
}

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

const util::Profiler::Node* FindScope(const util::Profiler::Node& node, const char* name)
{
    if (std::strcmp(node.name, name) == 0)
        return &node;
    for (const util::Profiler::Node* child : node.children)
        if (const util::Profiler::Node* found = FindScope(*child, name))
            return found;
    return nullptr;
}

// Microseconds a frame in the scope; its clock counts whole milliseconds, so an average.
double ScopeMicroseconds(const char* name, int64_t frames)
{
    const util::Profiler::Node* node = FindScope(*util::Profiler::GetInstance()->GetRoot(), name);
    return node ? node->time * 1e6 / double(frames) : 0;
}

void BM_SceneDrawerFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchtext::UseSourceWorkDir();
    if (!benchwindow::UseWindow() || !GLEW_ARB_framebuffer_object)
    {
        state.SkipWithError("no display with frame buffer objects");
        return;
    }
    const FrameBuffer frameBuffer;
    if (!frameBuffer.IsComplete())
    {
        state.SkipWithError("no frame buffer of 1280 x 1024");
        return;
    }
    rendering::ShaderManager::s_shadersOn = true;
    UseView();
    AddBoxes(count);
    app::SceneDrawer& drawer = app::App::GetInstance()->GetSceneDrawer();
    // The shaders and textures load in the first frame.
    drawer.Draw(false);
    glFinish();
    util::Profiler::GetInstance()->Reset();
    std::vector<double> frameMicroseconds;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        drawer.Draw(false);
        glFinish();
        frameMicroseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const int64_t frames = int64_t(state.iterations());
    state.counters["cull us"] = ScopeMicroseconds("Culling", frames);
    state.counters["entities us"] = ScopeMicroseconds("DrawEntities", frames);
    benchscene::CountPer(state, "s_per_entity", count);
    std::sort(frameMicroseconds.begin(), frameMicroseconds.end());
    const size_t n = frameMicroseconds.size();
    state.counters["frame p10 us"] = frameMicroseconds[n / 10];
    state.counters["frame median us"] = frameMicroseconds[n / 2];
    state.counters["frame p90 us"] = frameMicroseconds[n * 9 / 10];
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_SceneDrawerFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
