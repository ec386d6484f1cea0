#include "BenchScene.h"
#include "app/App.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/CloneTool.h"
#include "app/tools/ScaleTool.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "support/CameraView.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

// The clone and scale tools as scaling series: the scale tool's frame while the pointer
// hovers without a selection (the pick under the pointer, the trim, the target's box and its
// handles, the cursor) in scenes of 1000 and 10 000 boxes, the pointer going from one box to
// the next every frame; and the clone tool's drag end (the snapshot, the copies, the search
// for copies touching their sources' bodies, the selection) for 10, 100 and 1000 selected
// boxes, which are the whole scene.
namespace
{

using math::Vec2;

using benchscene::ToGUI;

void BM_ScaleToolHover(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    benchscene::PublishSceneObjects();
    benchscene::FillBoxes(boxes);
    testsupport::CameraView view;
    benchscene::ShowToolView(view);
    const util::SharedPtr<app::ScaleTool> tool(new app::ScaleTool);
    input::Input& input = *input::Input::GetInstance();
    int frame = 0;
    size_t cursors = 0;
    for (auto _ : state)
    {
        const Vec2 box(float(frame % 10), 0);
        input.OnMouseMove(input::MouseMoveEvent(ToGUI(box), Vec2()));
        tool->Update(0.02f);
        cursors += tool->GetCursorName().size();
        ++frame;
    }
    if (!tool->GetActiveGroup() || tool->GetActiveGroup()->m_entities.size() != 1)
        throw std::runtime_error("the tool should target the box under the pointer");
    benchmark::DoNotOptimize(cursors);
    benchscene::CountPer(state, "entity", boxes);
    state.SetLabel(std::to_string(boxes) + " boxes");
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_ScaleToolHover)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The copies go two rows below the grid: no copy touches a source.
void BM_CloneDragEnd(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    benchscene::PublishSceneObjects();
    testsupport::CameraView view;
    benchscene::ShowToolView(view);
    app::Scene& scene = *app::Scene::GetInstance();
    const util::SharedPtr<app::CloneTool> tool(new app::CloneTool);
    const Vec2 start = ToGUI(Vec2(0, 0)), end = ToGUI(Vec2(0, -2));
    for (auto _ : state)
    {
        state.PauseTiming();
        benchscene::FillBoxes(boxes);
        for (const app::EntityPtr& entity : scene.m_entityList)
            scene.m_selection->Add(entity);
        tool->BeginClone(scene.m_selection, Vec2(0, 0));
        tool->OnDrag(input::DragEvent(start, end - start, end, input::Key::MOUSE_LEFT));
        state.ResumeTiming();
        tool->OnDragEnd(input::DragEvent(start, Vec2(0, 0), end, input::Key::MOUSE_LEFT));
    }
    if (scene.m_entityList.size() != size_t(2 * boxes))
        throw std::runtime_error("the drag end should have copied every box");
    benchscene::CountPer(state, "entity", boxes);
    scene.ClearScene();
}
BENCHMARK(BM_CloneDragEnd)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
