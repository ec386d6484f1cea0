#include "BenchWindow.h"

#include "app/entities/EntityDrawInfo.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Scene.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/ShaderManager.h"
#include "support/CameraView.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Polygon entities of 100 vertices drawn by each method (0 shader, 1 alpha test, 2 stencil) in
// a 640 x 480 window (Xvfb with Mesa here), all on one mesh as copies of one outline are; and the
// stroke test of polygons of 10^2 to 10^4 vertices against a 100-point stroke. Time per polygon,
// and per vertex and stroke point, should stay flat across each series.
namespace
{

using app::PolyEntity;
using app::PolyEntityPtr;
using math::Vec2;

enum Method
{
    SHADER,
    ALPHA_TEST,
    STENCIL,
};

math::Vec2List RegularPolygon(int vertices, float radius)
{
    math::Vec2List outline;
    for (int i = 0; i < vertices; ++i)
    {
        const float w = 2 * float(M_PI) * float(i) / float(vertices);
        outline.push_back(Vec2(radius * std::cos(w), radius * std::sin(w)));
    }
    return outline;
}

// A work directory whose shader folder holds the program's polygon shaders.
bool UseShaderWorkDir()
{
    static int ready = -1;
    if (ready >= 0)
        return ready == 1;
    char pattern[] = "/tmp/vexo-polybench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern) ? pattern : "";
    ready = !dir.empty();
    if (!ready)
        return false;
    util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
    util::FileSystem* files = util::FileSystem::GetInstance();
    files->SetWorkDir(dir + "/");
    const util::String shaderDir = rendering::ShaderManager::GetShaderDir();
    files->CreateDirectories(shaderDir);
    for (const char* name : {"line", "polygon", "polygonTextured"})
        for (const char* ending : {".vert", ".frag"})
        {
            std::ifstream in(std::string(VEXO_SHADER_DIR "/") + name + ending);
            std::stringstream text;
            text << in.rdbuf();
            files->WriteTextFile(shaderDir + name + ending, text.str());
        }
    return true;
}

// count entities on one mesh of 100 vertices, spread over the window; the stencil's mesh
// never gets its maps.
std::vector<PolyEntityPtr> MakeEntities(int count, Method method)
{
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(
        {RegularPolygon(100, 6)}, method == STENCIL ? physics::PolygonMesh::LAZY_MAPS : 0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(10, 630), y(10, 470);
    std::vector<PolyEntityPtr> entities;
    for (int i = 0; i < count; ++i)
    {
        const PolyEntityPtr entity(new PolyEntity(
            physics::PolygonPtr(new physics::Polygon(mesh, Vec2(x(random), y(random))))));
        entity->FindVariable("drawBorder")->SetValue(script::ToObject(false));
        entities.push_back(entity);
    }
    return entities;
}

void BM_PolyEntityDraw(benchmark::State& state)
{
    const Method method = Method(state.range(0));
    const int count = int(state.range(1));
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    if (!UseShaderWorkDir())
    {
        state.SkipWithError("no scratch directory");
        return;
    }
    rendering::ShaderManager::s_shadersOn = true;
    testsupport::CameraView view;
    view.MapWorldToPixels(640, 480);
    const std::vector<PolyEntityPtr> entities = MakeEntities(count, method);
    app::EntityDrawInfo info;
    info.pixelSize = 1;
    info.useShaders = method == SHADER;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (auto _ : state)
    {
        for (const PolyEntityPtr& entity : entities)
            entity->Draw(info);
        glFinish();
    }
    state.counters["per_polygon"] =
        benchmark::Counter(double(count) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolyEntityDraw)
    ->ArgNames({"method", "polygons"})
    ->ArgsProduct({{SHADER, ALPHA_TEST, STENCIL}, {100, 1000, 10000}})
    ->Unit(benchmark::kMillisecond)
    // Mesa rasterises on threads of its own: the frame's wall time is the cost.
    ->UseRealTime();

// A zigzag of 100 points through the polygon's middle.
physics::PolygonMesh::SegmentList Stroke()
{
    physics::PolygonMesh::SegmentList segments;
    Vec2 last(-1.5f, -0.2f);
    for (int i = 1; i < 100; ++i)
    {
        const Vec2 next(-1.5f + 3 * float(i) / 99, (i % 2) ? 0.2f : -0.2f);
        segments.push_back({last, next});
        last = next;
    }
    return segments;
}

void BM_PolyEntityIntersectsLines(benchmark::State& state)
{
    const int vertices = int(state.range(0));
    const physics::PolygonMeshPtr mesh =
        physics::MakePolygonMesh({RegularPolygon(vertices, 1)}, physics::PolygonMesh::LAZY_MAPS);
    const PolyEntityPtr entity(new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh))));
    const physics::PolygonMesh::SegmentList stroke = Stroke();
    for (auto _ : state)
        benchmark::DoNotOptimize(entity->IntersectsLines(stroke));
    state.counters["per_vertex_point"] =
        benchmark::Counter(double(vertices) * 100 * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolyEntityIntersectsLines)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
