#define GLM_ENABLE_EXPERIMENTAL

#include "AgainstPeer.h"
#include "app/scene/Camera.h"
#include "support/CameraView.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtx/matrix_transform_2d.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using math::Vec2;

const int kCalls = 1000000;
const float kZoom = 150;
const Vec2 kPan(3, -2);
const float kRotation = 0.3f;

// Pointer positions over the 800 x 600 window.
std::vector<Vec2> PointerPath()
{
    std::mt19937 random(92);
    std::uniform_real_distribution<float> x(0, 800), y(0, 600);
    std::vector<Vec2> path(1024);
    for (Vec2& point : path)
        point = Vec2(x(random), y(random));
    return path;
}

// The same view as the camera's: T(w/2, h/2) diag(z, -z) R(r) T(-p) over the window, which is
// the viewport, then inverted and applied to the point.
glm::vec2 GLMGUIToWorld(const glm::vec2& window, const Vec2& point)
{
    glm::mat3 worldToGUI = glm::translate(glm::mat3(1), window * 0.5f);
    worldToGUI = glm::scale(worldToGUI, glm::vec2(kZoom, -kZoom));
    worldToGUI = glm::rotate(worldToGUI, kRotation);
    worldToGUI = glm::translate(worldToGUI, glm::vec2(-kPan.x, -kPan.y));
    const glm::vec3 world = glm::inverse(worldToGUI) * glm::vec3(point.x, point.y, 1);
    return glm::vec2(world.x, world.y) / world.z;
}

// A million pointer positions into the world: the camera builds its matrix from its values,
// the GUI's size and the viewport, inverts it and applies it every time; GLM does the same
// build, inverse and transform from the sizes given.
void BM_GUIToWorldAgainstGLM(benchmark::State& state)
{
    // The window, and the viewport while GL is loaded, of 800 x 600 pixels.
    const testsupport::CameraView view;
    app::Camera camera;
    camera.SetZoom(kZoom);
    camera.SetPan(kPan);
    camera.SetRotation(kRotation);
    camera.JumpToTarget();
    const glm::vec2 window(800, 600);
    const std::vector<Vec2> path = PointerPath();
    for (const Vec2& point : path)
    {
        const Vec2 ours = camera.GUIToWorld(point);
        const glm::vec2 peer = GLMGUIToWorld(window, point);
        if (std::fabs(ours.x - peer.x) > 1e-4f || std::fabs(ours.y - peer.y) > 1e-4f)
        {
            state.SkipWithError("the two sides disagree");
            return;
        }
    }
    float oursSum = 0, peerSum = 0;
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            for (int i = 0; i < kCalls; ++i)
                oursSum += camera.GUIToWorld(path[size_t(i) & 1023]).x;
            benchmark::DoNotOptimize(oursSum);
        },
        [&]
        {
            for (int i = 0; i < kCalls; ++i)
                peerSum += GLMGUIToWorld(window, path[size_t(i) & 1023]).x;
            benchmark::DoNotOptimize(peerSum);
        });
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_GUIToWorldAgainstGLM)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
