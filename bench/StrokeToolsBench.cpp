#include "BenchScene.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "app/tools/CutTool.h"
#include "app/tools/PolyTool.h"
#include "app/tools/SketchTool.h"
#include "input/Events.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonManager.h"
#include "physics/water/Particle.h"
#include "script/ValueConversions.h"
#include "support/CameraView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

// The pause at the release of a stroke, as a scaling series: the straight-line test and the
// polygon from strokes of 500 to 5000 points, the strike-through with a 1000-point stroke over
// 1000 and 10 000 boxes, the cut across 10 and 100 bodies, and the sketch tool's X over the
// background between strokes of 500 to 5000 points and its lasso over 1000 and 10 000 boxes
// with 10 000 water particles.
namespace
{

using benchscene::CountPer;
using math::Vec2;
using math::Vec2List;

// Two GUI units a world unit, y up; a clear of the scene resets the camera.
const math::Mat3 kStrokeView(2, 0, 0, 0, -2, 0, 0, 0, 1);

void PrepareScene()
{
    benchscene::PublishSceneObjects();
    testsupport::CameraView::Show(kStrokeView);
}

// Along the x axis from 0 to 100, waving within the straight band: every pair of segments
// is tested and none crosses.
Vec2List StraightStroke(int points)
{
    Vec2List stroke;
    for (int i = 0; i < points; ++i)
    {
        const float x = 100.0f * float(i) / float(points - 1);
        stroke.push_back(Vec2(x, 2 * std::sin(x)));
    }
    return stroke;
}

// A circle of radius 10 that ends a little before its start.
Vec2List RingStroke(int points, float shift)
{
    Vec2List stroke;
    for (int i = 0; i < points; ++i)
    {
        const double angle = 6.2 * i / (points - 1);
        stroke.push_back(Vec2(shift + 10 * float(std::cos(angle)), 10 * float(std::sin(angle))));
    }
    return stroke;
}

void BM_IsStraightLine(benchmark::State& state)
{
    const testsupport::CameraView view;
    PrepareScene();
    const app::PolyTool tool;
    const Vec2List stroke = StraightStroke(int(state.range(0)));
    for (auto _ : state)
        if (!tool.IsStraightLine(stroke))
            throw std::runtime_error("the stroke should be straight");
    CountPer(state, "point", int(stroke.size()));
}
BENCHMARK(BM_IsStraightLine)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Every round builds its mesh anew: the cache is emptied between rounds.
void BM_MakePolygonFromStroke(benchmark::State& state)
{
    const testsupport::CameraView view;
    PrepareScene();
    const app::PolyTool tool;
    const Vec2List stroke = RingStroke(int(state.range(0)), 0);
    for (auto _ : state)
    {
        physics::PolygonPtr polygon = tool.MakePolygonFromStroke(stroke);
        if (!polygon)
            throw std::runtime_error("the ring should outline a polygon");
        state.PauseTiming();
        polygon = physics::PolygonPtr();
        physics::PolygonManager::GetInstance()->Flush();
        state.ResumeTiming();
    }
    CountPer(state, "point", int(stroke.size()));
}
BENCHMARK(BM_MakePolygonFromStroke)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Unit boxes on a grid of pitch 2; the stroke runs along a gap between two rows, so that it
// strikes nothing and the scene stays as it is.
void FillGrid(int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i)
        scene.AddEntity(app::EntityPtr(new app::BoxEntity(util::SharedPtr<physics::Box>(
            new physics::Box(Vec2(1, 1), Vec2(float(2 * (i % side)), float(2 * (i / side))))))));
}

void BM_TestEraseLine(benchmark::State& state)
{
    const int count = int(state.range(0));
    FillGrid(count);
    const testsupport::CameraView view;
    PrepareScene();
    const float length = 2 * std::ceil(std::sqrt(float(count)));
    Vec2List stroke;
    for (int i = 0; i < 1000; ++i)
        stroke.push_back(Vec2(-1 + (length + 1) * float(i) / 999, length / 2 - 1));
    for (auto _ : state)
        if (app::AbstractSketchTool::TestEraseLine(stroke))
            throw std::runtime_error("the stroke should strike nothing");
    CountPer(state, "entity", count);
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_TestEraseLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A drag of the left button at the world point.
input::DragEvent LeftDrag(const Vec2& point)
{
    const Vec2 gui = math::TransformPointAffine(kStrokeView, point);
    return input::DragEvent(gui, Vec2(0, 0), gui, input::Key::MOUSE_LEFT);
}

// A row of 2 x 2 boxes 3 apart, cut in two by one stroke; the row is made again between
// rounds. The figure includes the snapshot and the undo step.
void BM_CalcAndCut(benchmark::State& state)
{
    const testsupport::CameraView view;
    PrepareScene();
    const int count = int(state.range(0));
    app::Scene& scene = *app::Scene::GetInstance();
    app::CutTool tool;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.ClearScene();
        PrepareScene();
        for (int i = 0; i < count; ++i)
            scene.AddEntity(app::EntityPtr(new app::BoxEntity(util::SharedPtr<physics::Box>(
                new physics::Box(Vec2(2, 2), Vec2(float(3 * i), 0))))));
        tool.OnDragStart(LeftDrag(Vec2(-2, 0.25f)));
        const size_t before = scene.m_entityList.size();
        state.ResumeTiming();
        tool.OnDragEnd(LeftDrag(Vec2(float(3 * count), 0.25f)));
        state.PauseTiming();
        if (scene.m_entityList.size() != before + size_t(count))
            throw std::runtime_error("every box should be cut in two");
        state.ResumeTiming();
    }
    CountPer(state, "body", count);
    scene.ClearScene();
}
BENCHMARK(BM_CalcAndCut)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Every point of a stroke is taken, however close to the one before.
class EveryPoint
{
public:
    EveryPoint()
    {
        app::App::GetInstance()->FindVariable("minPointDist")->SetValue(script::ToObject(0.0f));
    }
    ~EveryPoint() { app::App::GetInstance()->FindVariable("minPointDist")->ResetToDefault(); }
    EveryPoint(const EveryPoint&) = delete;
    EveryPoint& operator=(const EveryPoint&) = delete;
};

// The whole stroke but its end, which the caller gives.
void BeginSketch(app::SketchTool& tool, const Vec2List& stroke)
{
    tool.OnDragStart(LeftDrag(stroke[0]));
    for (size_t i = 1; i + 1 < stroke.size(); ++i)
        tool.OnDrag(LeftDrag(stroke[i]));
}

Vec2List Line(const Vec2& from, const Vec2& to, int points)
{
    Vec2List line;
    for (int i = 0; i < points; ++i)
        line.push_back(from + (to - from) * (float(i) / float(points - 1)));
    return line;
}

// Over empty background the X is no joint: both strokes' crossings are searched twice, by
// the analysis and by the X test, and the strokes are spliced.
void BM_SketchCrossingRelease(benchmark::State& state)
{
    const testsupport::CameraView view;
    PrepareScene();
    const EveryPoint everyPoint;
    const int points = int(state.range(0));
    const Vec2List first = Line(Vec2(0, 0), Vec2(100, 0), points);
    const Vec2List second = Line(Vec2(50.05f, -50), Vec2(50.05f, 50), points);
    app::SketchTool tool;
    for (auto _ : state)
    {
        state.PauseTiming();
        tool.Cancel();
        BeginSketch(tool, first);
        tool.OnDragEnd(LeftDrag(first[first.size() - 1]));
        BeginSketch(tool, second);
        state.ResumeTiming();
        tool.OnDragEnd(LeftDrag(second[second.size() - 1]));
        state.PauseTiming();
        const Vec2List& spliced = tool.GetLastStroke();
        if (spliced.size() < 2 || (spliced[0] - first[0]).Length() > 1e-3f ||
            (spliced[spliced.size() - 1] - second[second.size() - 1]).Length() > 1e-3f)
            throw std::runtime_error("the strokes should be spliced");
        state.ResumeTiming();
    }
    CountPer(state, "point", points);
}
BENCHMARK(BM_SketchCrossingRelease)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A loop around the box at the origin selects it; the walk visits every box and every
// particle. The loop's mesh is built anew each round.
void BM_SketchLasso(benchmark::State& state)
{
    const int count = int(state.range(0));
    FillGrid(count);
    const testsupport::CameraView view;
    PrepareScene();
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (int i = 0; i < 10000; ++i)
        simulation.AddParticle(physics::ParticlePtr(new physics::Particle(
            Vec2(-60 + 0.5f * float(i % 100), 0.5f * float(i / 100)), Vec2(0, 0))));
    const EveryPoint everyPoint;
    Vec2List loop = RingStroke(100, 0);
    for (Vec2& point : loop)
        point = point * 0.09f;
    app::SketchTool tool;
    const app::GroupPtr selection = app::Scene::GetInstance()->m_selection;
    for (auto _ : state)
    {
        state.PauseTiming();
        physics::PolygonManager::GetInstance()->Flush();
        BeginSketch(tool, loop);
        state.ResumeTiming();
        tool.OnDragEnd(LeftDrag(loop[loop.size() - 1]));
        state.PauseTiming();
        if (selection->m_entities.size() != 1 || !selection->m_particles.empty())
            throw std::runtime_error("the loop should select the one box");
        state.ResumeTiming();
    }
    CountPer(state, "entity", count);
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_SketchLasso)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
