#include <GL/glew.h>

#include "WindowedCore.h"

#include "core/Subsystem.h"
#include "logging/Log.h"
#include "rendering/Texture.h"
#include "util/Mentor.h"

#include <benchmark/benchmark.h>

#include <vector>

// One re-creation of the window with its context, which unloads and reloads every texture:
// with 0, 100 and 1000 textures of 64 x 64 pixels loaded. Needs an X display.
namespace
{

using rendering::Texture;
using TextureHandle = util::SharedPtr<util::Mentor<Texture>>;

const Texture::ImageType kType = {GL_RGBA, false, {1, 1, 1, 1, 0}};

TextureHandle MakeTexture(const rendering::ImageRGBA32Ptr& image)
{
    const TextureHandle handle(
        new util::Mentor<Texture>([image] { return new Texture(image, kType); }));
    handle->Load();
    return handle;
}

void BM_RecreateWindow(benchmark::State& state)
{
    core::Subsystem* system = benchcore::WindowedCore();
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(64, 64));
    std::vector<TextureHandle> textures;
    for (int i = 0; i < state.range(0); ++i)
        textures.push_back(MakeTexture(image));
    for (auto _ : state)
        system->CreateWindow(system->GetCurrentParams());
    state.counters["textures"] = double(textures.size());
}
BENCHMARK(BM_RecreateWindow)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
