#include "BenchScene.h"
#include "app/entities/CircleEntity.h"
#include "app/scene/ChainTemplate.h"
#include "app/scene/Scene.h"
#include "app/tools/ChainTool.h"
#include "app/tools/GearTool.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Math.h"
#include "support/CameraView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>

// The gear and chain tools as scaling series: the gear preview's outline for one drawn frame
// (cogs, turn and the self-intersection repair) at 32, 256 and 1024 cogs, with and without
// an inner ring; and a chain of 200 template links laid by one pointer move, each link a
// clone, a transform, a scale and three reorders of the scene, in scenes of 100 and 1000
// boxes.
namespace
{

using math::Vec2;

void BM_GearSurfaces(benchmark::State& state)
{
    const int cogs = int(state.range(0));
    const bool ring = state.range(1) != 0;
    testsupport::CameraView view;
    benchscene::ShowToolView(view);
    const util::SharedPtr<app::GearTool> tool(new app::GearTool);
    // A pitch circle of about radius 1 holds the cogs.
    tool->m_cogSize = float(2 * M_PI / cogs);
    tool->m_inside = ring;
    tool->m_thickness = 0.3f;
    tool->OnDragStart(input::DragEvent(benchscene::ToGUI(Vec2(0, 0)), Vec2(),
                                       benchscene::ToGUI(Vec2(0, 0)), input::Key::MOUSE_LEFT));
    input::Input::GetInstance()->OnMouseMove(
        input::MouseMoveEvent(benchscene::ToGUI(Vec2(0.6f, 0.8f)), Vec2()));
    geom::SurfaceList surfaces;
    unsigned outer = 0, inner = 0;
    for (auto _ : state)
    {
        tool->GetGearSurfaces(surfaces, &outer, &inner);
        benchmark::DoNotOptimize(surfaces.data());
    }
    if (outer != unsigned(cogs) || (inner != 0) != ring)
        throw std::runtime_error("the gear should have " + std::to_string(cogs) + " cogs");
    benchscene::CountPer(state, "cog", cogs + int(inner));
    state.SetLabel(std::to_string(cogs) + " cogs" + (ring ? ", ring" : ""));
}
BENCHMARK(BM_GearSurfaces)->ArgsProduct({{32, 256, 1024}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The boxes lie above the chain's path; the template is the default one, a circle.
void BM_TemplateChain(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    const int links = 200;
    benchscene::PublishSceneObjects();
    testsupport::CameraView view;
    benchscene::ShowToolView(view);
    const util::SharedPtr<app::ChainTool> tool(new app::ChainTool);
    tool->m_template = app::ChainTemplatePtr(new app::ChainTemplate());
    const float spacing = 0.8f * app::App::GetInstance()->GetCentimeter();
    const Vec2 start(-20, -3), end = start + Vec2(spacing * (links + 0.5f), 0);
    const Vec2 from = benchscene::ToGUI(start), to = benchscene::ToGUI(end);
    app::Scene& scene = *app::Scene::GetInstance();
    size_t made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        benchscene::FillBoxes(boxes);
        state.ResumeTiming();
        tool->OnDragStart(input::DragEvent(from, Vec2(), from, input::Key::MOUSE_LEFT));
        tool->OnDrag(input::DragEvent(from, to - from, to, input::Key::MOUSE_LEFT));
        state.PauseTiming();
        made = scene.m_entityList.size() - size_t(boxes);
        tool->Cancel();
        state.ResumeTiming();
    }
    // Each link brings its circle and its end hinge; the first hinge comes once.
    if (made != size_t(2 * links + 1))
        throw std::runtime_error("the drag should have laid " + std::to_string(links) + " links");
    benchscene::CountPer(state, "link", links);
    state.SetLabel(std::to_string(boxes) + " boxes");
    scene.ClearScene();
    app::Undoer::GetInstance()->Trim();
}
BENCHMARK(BM_TemplateChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
