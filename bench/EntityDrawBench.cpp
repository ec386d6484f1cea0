#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/scene/Scene.h"
#include "math/Matrix4.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "script/ValueConversions.h"
#include "support/CameraView.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Box and circle entities drawn by each strategy, 100 to 10 000 of them in a 640 x 480 window
// (Xvfb with Mesa here): the cost per entity should not grow with their number. And a 1 km
// ruled ground seen at 1 cm per screen centimetre, its ruler emitting every tick (the
// camera sees the whole ground) or only those in the window.
namespace
{

using math::Vec2;

const int kWidth = 640;
const int kHeight = 480;

enum Strategy
{
    BOX_SHADER,
    BOX_FIXED,
    CIRCLE_SHADER,
    CIRCLE_TEXTURES,
    CIRCLE_FANS
};

struct StrategySetup
{
    bool box;
    bool shaders;
    // Translucent circles go to the shader, or without shaders to the fans.
    float alpha;
};

const StrategySetup kSetups[] = {
    {true, true, 1}, {true, false, 1}, {false, true, 0.5f}, {false, true, 1}, {false, false, 0.5f}};

// World units per pixel from the camera's matrix, which maps the world point (left, bottom)
// to the window's lower-left corner; the modelview follows the view that is drawn.
void UseView(testsupport::CameraView& view, float scale, Vec2 bottomLeft, Vec2 viewSize)
{
    view.MapWorldToPixels(kWidth, kHeight, scale);
    view.ShowInPixels(math::Mat3(scale, 0, -scale * bottomLeft.x, 0, -scale,
                                 kHeight + scale * bottomLeft.y, 0, 0, 1));
    view.SetAppArea(viewSize);
}

void UseModelView(float scale, Vec2 bottomLeft)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    math::glMultMatrix(math::ToMat4(math::Mat3(scale, 0, -scale * bottomLeft.x, 0, -scale,
                                               kHeight + scale * bottomLeft.y, 0, 0, 1)));
}

bool Prepare(bool shaders)
{
    benchtext::UseSourceWorkDir();
    if (!benchwindow::UseWindow())
        return false;
    rendering::ShaderManager::s_shadersOn = shaders;
    app::CircleEntity::CreateTextures();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

app::EntityDrawInfo Info(bool shaders, float pixelSize)
{
    app::EntityDrawInfo info;
    info.useShaders = shaders;
    info.pixelSize = pixelSize;
    return info;
}

// Small bordered shapes scattered over the window, one world unit a pixel.
std::vector<app::EntityPtr> MakeEntities(const StrategySetup& setup, int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(10, kWidth - 10), y(10, kHeight - 10);
    std::vector<app::EntityPtr> entities;
    for (int i = 0; i < count; ++i)
    {
        const Vec2 at(x(random), y(random));
        util::SharedPtr<app::GeomEntity> entity;
        if (setup.box)
            entity.Reset(new app::BoxEntity(
                util::SharedPtr<physics::Box>(new physics::Box(Vec2(8, 6), at))));
        else
            entity.Reset(new app::CircleEntity(
                util::SharedPtr<physics::Circle>(new physics::Circle(4, at))));
        math::Vec4 color(0.2f, 0.6f, 0.9f, setup.alpha);
        entity->SetColor(color);
        entity->FindVariable("drawBorder")->SetValue(script::ToObject(true));
        entities.push_back(entity);
    }
    return entities;
}

void BM_DrawEntities(benchmark::State& state)
{
    const StrategySetup& setup = kSetups[state.range(0)];
    const int count = int(state.range(1));
    if (!Prepare(setup.shaders))
    {
        state.SkipWithError("no display");
        return;
    }
    testsupport::CameraView view;
    UseView(view, 1, Vec2(0, 0), Vec2(kWidth, kHeight));
    UseModelView(1, Vec2(0, 0));
    const std::vector<app::EntityPtr> entities = MakeEntities(setup, count);
    const app::EntityDrawInfo info = Info(setup.shaders, 1);
    for (auto _ : state)
    {
        for (const app::EntityPtr& entity : entities)
            entity->Draw(info);
        glFinish();
    }
    state.counters["ns_per_entity"] =
        benchmark::Counter(double(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    static const char* const names[] = {"box shader", "box fixed pipeline", "circle shader",
                                        "circle textures", "circle fans"};
    state.SetLabel(names[state.range(0)]);
    rendering::ShaderManager::s_shadersOn = true;
}
BENCHMARK(BM_DrawEntities)
    ->ArgsProduct({{BOX_SHADER, BOX_FIXED, CIRCLE_SHADER, CIRCLE_TEXTURES, CIRCLE_FANS},
                   {100, 1000, 10000}})
    ->Unit(benchmark::kMicrosecond);

// Strips begun: one a tick of the ruler (the ground has no border).
int s_strips = 0;
rendering::GLFunctions s_realGL;

void CountingBegin(unsigned int mode)
{
    s_strips += mode == GL_TRIANGLE_STRIP || mode == GL_LINE_STRIP;
    s_realGL.Begin(mode);
}

// The ground's top edge in view near the window's bottom, 1 cm of world a screen centimetre;
// with the whole ground in the camera's view the ruler emits every one of its 100 000 ticks.
void BM_RuledGround(benchmark::State& state)
{
    const bool clipped = state.range(0) != 0;
    const bool shaders = state.range(1) != 0;
    if (!Prepare(shaders))
    {
        state.SkipWithError("no display");
        return;
    }
    const float pixelSize = 0.01f * 2.54f / 86;
    const float scale = 1 / pixelSize;
    const Vec2 bottomLeft(0, -0.05f);
    testsupport::CameraView view;
    if (clipped)
        UseView(view, scale, bottomLeft, Vec2(kWidth, kHeight));
    else
        UseView(view, scale, Vec2(-600, bottomLeft.y), Vec2(1e7f, 1e7f));
    UseModelView(scale, bottomLeft);
    const util::SharedPtr<app::BoxEntity> ground(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(1000, 1), Vec2(0, -0.5f)))));
    ground->FindVariable("drawBorder")->SetValue(script::ToObject(false));
    ground->FindVariable("ruler")->SetValue(script::ToObject(true));
    const app::EntityDrawInfo info = Info(shaders, pixelSize);
    s_realGL = rendering::GL();
    rendering::GL().Begin = &CountingBegin;
    s_strips = 0;
    for (auto _ : state)
    {
        ground->Draw(info);
        glFinish();
    }
    rendering::GL() = s_realGL;
    state.counters["ticks"] = double(s_strips) / double(state.iterations());
    state.SetLabel(std::string(clipped ? "ticks in view" : "every tick") +
                   (shaders ? ", line shader" : ", plain lines"));
    rendering::ShaderManager::s_shadersOn = true;
}
BENCHMARK(BM_RuledGround)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

} // namespace
