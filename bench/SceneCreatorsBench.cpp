#include "BenchScene.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "script/Expressions.h"
#include "script/Parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// The creators run on pre-parsed scene text: four shapes in five statements, every fifth a
// joint. A joint found by position asks the scene for every shape under its point, which
// visits every entity, so that its cost grows with the scene; the same text with the joints
// given by geometry ID shows what the position lookups add. Both texts run in every
// iteration; the counters give the time per entity of each and the lookups' share.

namespace
{

// Shapes on a grid two apart, each joint on the shape before it and the world.
util::String MixedScene(int count, bool jointsByPosition)
{
    static const char* const shapes[] = {"Scene.addBox {", "Scene.addCircle {radius = 0.5; ",
                                         "Scene.addPolygon {vecs = [[-0.5, -0.5], [0.5, -0.5], "
                                         "[0, 0.5]]; "};
    util::String text;
    int shape = 0;
    for (int i = 0; i < count; ++i)
    {
        const int cell = shape - (i % 5 == 4 ? 1 : 0);
        const util::String pos =
            "[" + std::to_string(2 * (cell % 100)) + ", " + std::to_string(2 * (cell / 100)) + "]";
        if (i % 5 == 4)
            text += jointsByPosition ? "Scene.addHinge {pos = " + pos + "};\n"
                                     : "Scene.addHinge {geom0 = " + std::to_string(1000000 + cell) +
                                           "; geom1 = 0; pos = " + pos + "};\n";
        else
            text += util::String(shapes[shape % 3]) +
                    "geomID = " + std::to_string(1000000 + shape) + "; pos = " + pos + "};\n";
        if (i % 5 != 4)
            ++shape;
    }
    return text;
}

// Seconds for one reading of the code into an empty scene.
double RunOnce(const script::CodeBlockPtr& code)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.RemoveAllEntities();
    app::Serializer& serializer = *app::Serializer::GetInstance();
    serializer.BeginReading();
    script::Parser& parser = *script::Parser::GetInstance();
    const auto start = std::chrono::steady_clock::now();
    parser.Execute(code, parser.GetRootScope());
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

void BM_SceneCreators(benchmark::State& state)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr root = parser.GetRootScope();
    const bool publish = !root->HasVariable("Scene");
    if (publish)
        script::Reflected::Publish(script::ReflectedPtr(app::Scene::GetInstance()));
    app::Serializer::GetInstance();
    const int count = int(state.range(0));
    const script::CodeBlockPtr byPosition = parser.Parse(MixedScene(count, true));
    const script::CodeBlockPtr byID = parser.Parse(MixedScene(count, false));
    double positionTime = 0;
    double idTime = 0;
    for (auto _ : state)
    {
        const double position = RunOnce(byPosition);
        idTime += RunOnce(byID);
        positionTime += position;
        state.SetIterationTime(position);
    }
    const double runs = double(state.iterations());
    state.counters["perEntityByPosition"] = positionTime / runs / count;
    state.counters["perEntityByID"] = idTime / runs / count;
    state.counters["positionShare"] = positionTime > 0 ? (positionTime - idTime) / positionTime : 0;
    app::Scene::GetInstance()->ClearScene();
    app::Serializer::GetInstance()->BeginReading();
    if (publish)
        root->RemoveVariable("Scene");
}
BENCHMARK(BM_SceneCreators)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
