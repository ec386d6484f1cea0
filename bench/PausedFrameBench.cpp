#include "AgainstPeer.h"
#include "BenchFrame.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "physics/Simulation.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/ShaderManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// A paused frame of the scene drawer with 1 000 or 5 000 boxes, circles or hexagons, all in
// view on a grid with gaps between them, each a little turned (Mesa's llvmpipe under Xvfb
// here), beside its floor: one physics step of the same scene, in the same iterations. The
// frame should cost no more than a step or two.
namespace
{

using math::Vec2;

enum Kind
{
    BOXES,
    CIRCLES,
    POLYGONS
};

const int kColumns = 100;
// Pixels a world unit: 100 columns of one unit fill most of the frame's width.
const float kZoom = 12;

util::SharedPtr<app::Entity> MakeShape(Kind kind, const Vec2& at, float angle)
{
    if (kind == BOXES)
    {
        const util::SharedPtr<physics::Box> box(new physics::Box(Vec2(0.8f, 0.6f), at));
        box->SetTransform(physics::Transform(std::cos(angle), std::sin(angle), at.x, at.y), angle);
        return util::SharedPtr<app::Entity>(new app::BoxEntity(box));
    }
    if (kind == CIRCLES)
        return util::SharedPtr<app::Entity>(
            new app::CircleEntity(util::SharedPtr<physics::Circle>(new physics::Circle(0.4f, at))));
    math::Vec2List outline;
    for (int i = 0; i < 6; ++i)
    {
        const float a = angle + float(i) * 1.0471976f;
        outline.push_back(Vec2(0.4f * std::cos(a), 0.4f * std::sin(a)));
    }
    Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, &offset);
    const physics::PolygonPtr polygon(new physics::Polygon(mesh, offset));
    polygon->SetTransform(physics::Transform(1, 0, at.x, at.y), 0);
    return util::SharedPtr<app::Entity>(new app::PolyEntity(polygon));
}

void AddShapes(Kind kind, int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    for (int i = 0; i < count; ++i)
    {
        const Vec2 at(float(i % kColumns) + 1, float(i / kColumns) + 1);
        scene.AddEntity(MakeShape(kind, at, 0.01f * float(i % 37)));
    }
}

// Arguments: the kind of shape and how many.
void BM_PausedFrame(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const int count = int(state.range(1));
    const std::unique_ptr<benchframe::FrameBuffer> frameBuffer = benchframe::OpenFrame(state);
    if (!frameBuffer)
        return;
    rendering::ShaderManager::s_shadersOn = true;
    testsupport::CameraView view;
    benchframe::UseView(view, kZoom);
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    const Vec2 gravity = sim.m_gravity;
    sim.m_gravity = Vec2(0, 0);
    sim.m_running = false;
    AddShapes(kind, count);
    app::SceneDrawer& drawer = app::App::GetInstance()->GetSceneDrawer();
    // The shaders, textures and polygon maps load in the first frames.
    sim.Step(true);
    drawer.Draw(false);
    glFinish();
    const auto frame = [&]
    {
        drawer.Draw(false);
        glFinish();
    };
    const auto step = [&] { sim.Step(true); };
    benchpeer::RunAgainstPeer(state, frame, step);
    static const char* const names[] = {"boxes", "circles", "polygons"};
    state.SetLabel(std::string(names[kind]) + " frame against a physics step");
    app::Scene::GetInstance()->ClearScene();
    sim.m_gravity = gravity;
}
BENCHMARK(BM_PausedFrame)
    ->ArgsProduct({{BOXES, CIRCLES, POLYGONS}, {1000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
