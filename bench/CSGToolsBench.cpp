#include "BenchScene.h"
#include "app/App.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/CSGTool.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "script/Objects.h"
#include "support/CameraView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

// The boolean tools as a scaling series: the brush's stamps along a stroke of 100, 200 and
// 300 frames that waves over a row of boxes, in scenes of 1000 and 10 000 boxes (overlap search,
// union and glue every frame), and the boolean tool's rescale of shapes of 1, 10 and 100
// boxes. The union alone is compared with Boost.Geometry in CSGBench.
namespace
{

using math::Vec2;

void PointAt(const Vec2& world)
{
    input::Input::GetInstance()->OnMouseMove(
        input::MouseMoveEvent(benchscene::ToGUI(world), Vec2()));
}

input::DragEvent LeftDrag(const Vec2& world)
{
    const Vec2 gui = benchscene::ToGUI(world);
    return input::DragEvent(gui, Vec2(0, 0), gui, input::Key::MOUSE_LEFT);
}

// Above the boxes' first row, 0.1 a frame, in waves about 2 long that dip onto the boxes:
// every stamp unites with the stroke's polygon, whose outline grows with every wave, and
// the troughs glue boxes to it.
Vec2 StrokePoint(int frame)
{
    return Vec2(0.1f * float(frame), 0.5f + 0.25f * std::sin(0.3f * float(frame)));
}

size_t VertexCount(const app::PolyEntityPtr& polygon)
{
    return polygon ? polygon->GetPolygon()->GetWorldVertices().size() : 0;
}

// The stroke's stamps, from the press to the last frame; the snapshot of the press and the
// undo step of the release are left out. "vertices" is the stroke polygon's at the end.
void BM_BrushStroke(benchmark::State& state)
{
    const int boxes = int(state.range(0));
    const int frames = int(state.range(1));
    benchscene::PublishSceneObjects();
    testsupport::CameraView view;
    app::CSGBrushTool tool;
    size_t vertices = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        benchscene::FillBoxes(boxes);
        benchscene::ShowToolView(view);
        tool.FindVariable("radius")->SetValue(
            script::ToObject(0.15f / app::App::GetInstance()->GetCentimeter()));
        PointAt(StrokePoint(0));
        tool.Update(0.02f);
        tool.OnDragStart(LeftDrag(StrokePoint(0)));
        state.ResumeTiming();
        for (int frame = 1; frame <= frames; ++frame)
        {
            PointAt(StrokePoint(frame));
            tool.Update(0.02f);
        }
        state.PauseTiming();
        vertices = VertexCount(tool.GetStrokeEntity());
        if (vertices == 0)
            throw std::runtime_error("the stroke should have painted a polygon");
        tool.OnDragEnd(LeftDrag(StrokePoint(frames)));
        state.ResumeTiming();
    }
    benchscene::CountPer(state, "stamp", frames);
    state.counters["vertices"] = double(vertices);
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_BrushStroke)
    ->Args({1000, 100})
    ->Args({1000, 200})
    ->Args({1000, 300})
    ->Args({10000, 100})
    ->Args({10000, 200})
    ->Args({10000, 300})
    ->Unit(benchmark::kMillisecond);

// Each round doubles the shape and halves it again: two rescales through the scene.
void BM_CSGToolRescale(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchscene::PublishSceneObjects();
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    testsupport::CameraView view;
    benchscene::ShowToolView(view);
    const app::GroupPtr source(new app::Group(util::String()));
    for (int i = 0; i < count; ++i)
        source->Add(app::EntityPtr(new app::BoxEntity(util::SharedPtr<physics::Box>(
            new physics::Box(Vec2(0.5f, 0.5f), Vec2(float(i % 10), float(i / 10)))))));
    const util::SharedPtr<app::CSGTool> tool(new app::CSGTool);
    tool->MakeExtraDraw(source);
    tool->Activate();
    PointAt(Vec2(0, 0));
    tool->Update(0.02f);
    const script::VariablePtr scale = tool->FindVariable("scale");
    for (auto _ : state)
    {
        scale->SetValue(script::ToObject(2.0f));
        scale->SetValue(script::ToObject(1.0f));
    }
    if (tool->GetShapeGroup()->m_entities.size() != size_t(count))
        throw std::runtime_error("the shape should keep its boxes");
    tool->Deactivate();
    benchscene::CountPer(state, "entity", 2 * count);
    scene.ClearScene();
}
BENCHMARK(BM_CSGToolRescale)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
