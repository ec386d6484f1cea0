#include "BenchScene.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Scene.h"
#include "app/widgets/AutogenGeom.h"
#include "geom/PolyGen.h"
#include "physics/body/Box.h"
#include "rendering/ImageBackground.h"
#include "rendering/PNGManager.h"
#include "rendering/TextureManager.h"
#include "util/FileSystem.h"
#include "util/VectorPOD.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

// The outline from a texture over opaque pictures of 256, 1024 and 4096 pixels a side: a disc
// on a slightly noisy ground. The background removal visits every pixel once, so its time per
// pixel must stay flat, and its queue's peak grows with the side, not the area; the trace
// samples a fixed lattice, so its time must stay the same across the series. The whole
// operation (working copy, removal, trace, placement, replacement) is timed on a textured box.
namespace
{

using Pixel = rendering::ImageRGBA32::Pixel;

rendering::ImageRGBA32Ptr Picture(uint32_t side)
{
    rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(side, side));
    const double centre = 0.5 * side, radius = 0.3 * side;
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const unsigned char jitter = (noise >> 24) & 7;
            image->GetPixels()(x, y) = dx * dx + dy * dy < radius * radius
                                           ? Pixel(200, 40, 30, 255)
                                           : Pixel(60 + jitter, 150 + jitter, 60, 255);
        }
    return image;
}

const rendering::ImageRGBA32Ptr& CachedPicture(uint32_t side)
{
    static rendering::ImageRGBA32Ptr pictures[3];
    rendering::ImageRGBA32Ptr& slot = pictures[side <= 256 ? 0 : side <= 1024 ? 1 : 2];
    if (!slot)
        slot = Picture(side);
    return slot;
}

void PerPixel(benchmark::State& state, uint32_t side)
{
    state.counters["pixel"] =
        benchmark::Counter(double(side) * side, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void BM_RemoveBackground(benchmark::State& state)
{
    const uint32_t side = uint32_t(state.range(0));
    const rendering::ImageRGBA32Ptr& picture = CachedPicture(side);
    rendering::BackgroundRemoval result;
    for (auto _ : state)
    {
        state.PauseTiming();
        rendering::ImageRGBA32 copy(*picture);
        state.ResumeTiming();
        result = rendering::RemoveBackground(copy, 1.2f);
        benchmark::DoNotOptimize(copy.GetPixels().GetData().data());
    }
    if (result.cleared == 0 || result.cleared == size_t(side) * side)
        throw std::runtime_error("the ground should go and the disc stay");
    PerPixel(state, side);
    state.counters["peakQueue"] = double(result.peakQueue);
    state.counters["peakPerSide"] = double(result.peakQueue) / side;
}
BENCHMARK(BM_RemoveBackground)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The trace of the picture once its background is gone.
void BM_PolyGenTrace(benchmark::State& state)
{
    const uint32_t side = uint32_t(state.range(0));
    rendering::ImageRGBA32 work(*CachedPicture(side));
    rendering::RemoveBackground(work, 1.2f);
    std::vector<geom::SurfaceList> polygons;
    for (auto _ : state)
    {
        PolyGen(128, 128, 0).Generate(work, polygons);
        benchmark::DoNotOptimize(polygons.data());
    }
    if (polygons.size() != 1)
        throw std::runtime_error("the disc should be one polygon");
}
BENCHMARK(BM_PolyGenTrace)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The picture as a texture file in memory, under a work directory of its own.
std::string AddTexture(uint32_t side)
{
    static std::string dir;
    if (dir.empty())
    {
        char pattern[] = "/tmp/vexo-autogenbench-XXXXXX";
        dir = ::mkdtemp(pattern) ? pattern : "/tmp";
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        util::FileSystem::GetInstance()->SetWorkDir(dir + "/");
    }
    const std::string name = "autogen" + std::to_string(side) + ".png";
    const rendering::ImageRGBA32Ptr& picture = CachedPicture(side);
    util::VectorPOD<char> png;
    rendering::PNGManager::GetInstance()->SavePNG(picture->GetData(), int(side), int(side), true,
                                                  png);
    util::FileSystem::GetInstance()->AddExtraFile("textures/" + name, png.data(), png.size(),
                                                  "bench.vxz");
    return name;
}

void BM_AutogenGeom(benchmark::State& state)
{
    const uint32_t side = uint32_t(state.range(0));
    benchscene::PublishSceneObjects();
    app::Scene& scene = *app::Scene::GetInstance();
    const std::string texture = AddTexture(side);
    for (auto _ : state)
    {
        state.PauseTiming();
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(math::Vec2(2, 2), math::Vec2(0, 0)))));
        box->SetTextureName(texture);
        box->FitTexture();
        // The picture is decoded once; the operation itself is timed.
        if (!rendering::UsableTexture(box->GetTexture()))
            throw std::runtime_error("the picture should load");
        scene.AddEntity(box);
        state.ResumeTiming();
        if (!app::AutogenGeom(box))
            throw std::runtime_error("the disc should replace the box");
        state.PauseTiming();
        scene.ClearScene();
        state.ResumeTiming();
    }
    PerPixel(state, side);
}
BENCHMARK(BM_AutogenGeom)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
