#pragma once

#include <GL/glew.h>

#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/App.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "math/Matrix3.h"
#include "support/CameraView.h"
#include "support/FrameBuffer.h"
#include "util/Profiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The 1280 x 1024 frame the scene drawing benchmarks draw into, and their profiler figures.
namespace benchframe
{

const int kWidth = 1280;
const int kHeight = 1024;

// A frame buffer of the benchmark's size, whatever window the benchmarks before made.
class FrameBuffer : public testsupport::FrameBuffer
{
public:
    FrameBuffer() : testsupport::FrameBuffer(kWidth, kHeight) {}
};

// The program's data directory and the benchmark's frame buffer, or null with the benchmark
// skipped where there is no display able to hold one.
inline std::unique_ptr<FrameBuffer> OpenFrame(benchmark::State& state)
{
    benchtext::UseSourceWorkDir();
    if (!benchwindow::UseWindow() || !GLEW_ARB_framebuffer_object)
    {
        state.SkipWithError("no display with frame buffer objects");
        return nullptr;
    }
    std::unique_ptr<FrameBuffer> frameBuffer(new FrameBuffer);
    if (!frameBuffer->IsComplete())
    {
        state.SkipWithError("no frame buffer of 1280 x 1024");
        return nullptr;
    }
    return frameBuffer;
}

// While the view lives, the application covers the frame buffer and the camera sees it,
// `zoom` pixels a world unit with the world's origin in the lower left corner.
inline void UseView(testsupport::CameraView& view, float zoom = 1)
{
    const math::Vec2 gui = view.MapWorldToPixels(kWidth, kHeight, zoom);
    view.SetAppArea(math::Vec2(kWidth, kHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gui.x, gui.y, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

inline const util::Profiler::Node* FindScope(const util::Profiler::Node& node, const char* name)
{
    if (std::strcmp(node.name, name) == 0)
        return &node;
    for (const util::Profiler::Node* child : node.children)
        if (const util::Profiler::Node* found = FindScope(*child, name))
            return found;
    return nullptr;
}

// Microseconds a frame in the scope, the first of its name under `within` when one is named;
// its clock counts whole milliseconds, so an average.
inline double ScopeMicroseconds(const char* name, int64_t frames, const char* within = nullptr)
{
    const util::Profiler::Node* node = util::Profiler::GetInstance()->GetRoot();
    if (within)
        node = FindScope(*node, within);
    node = node ? FindScope(*node, name) : nullptr;
    return node ? node->time * 1e6 / double(frames) : 0;
}

// The benchmark's frames, each finished by the driver, on a profiler reset before them; the
// frame times' p10, median and p90 in the counters.
inline void TimeFrames(benchmark::State& state, app::SceneDrawer& drawer)
{
    util::Profiler::GetInstance()->Reset();
    const util::Profiler::TimingRun timing;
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
    std::sort(frameMicroseconds.begin(), frameMicroseconds.end());
    const size_t n = frameMicroseconds.size();
    state.counters["frame p10 us"] = frameMicroseconds[n / 10];
    state.counters["frame median us"] = frameMicroseconds[n / 2];
    state.counters["frame p90 us"] = frameMicroseconds[n * 9 / 10];
}

} // namespace benchframe
