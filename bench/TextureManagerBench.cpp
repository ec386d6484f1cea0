#include "rendering/TextureManager.h"
#include "util/FileSystem.h"
#include "util/FrameTime.h"
#include "util/Hashers.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

// The texture cache against std::unordered_map over the same keys and hash, both with the
// name normalised as Load does it; then Flush over 1000 cached handles. No GL context: the
// textures have no GL object, which Flush does not look at.
namespace
{

using rendering::Texture;
using rendering::TextureManager;
using rendering::TextureProxy;

const Texture::ImageType kType = {GL_RGBA, true, {0, 0, 1, 1, 1}};
const int kKeys = 1000;

struct PairHash
{
    size_t operator()(const TextureManager::ImagePair& pair) const
    {
        return TextureManager::ImagePairHasher()(pair);
    }
};
using PeerMap = std::unordered_map<TextureManager::ImagePair, TextureProxy, PairHash>;

// An empty work directory, so that a miss searches directories that exist and hold nothing.
void UseEmptyWorkDir()
{
    static std::string dir;
    if (!dir.empty())
        return;
    char pattern[] = "/tmp/vexo-texbench-XXXXXX";
    dir = ::mkdtemp(pattern) ? pattern : "/tmp";
    util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
    util::FileSystem::GetInstance()->SetWorkDir(dir + "/");
}

void FreshManager()
{
    TextureManager::s_instance = util::SharedPtr<TextureManager>();
    TextureManager::s_created = 0;
    TextureManager::GetInstance();
}

std::vector<std::string> Names(const std::string& prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + "\\Tile" + std::to_string(i) + ".png");
    return names;
}

// What Load does to a name before its lookup.
TextureManager::ImagePair PeerKey(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    std::transform(name.begin(), name.end(), name.begin(), util::LowerAsciiByte);
    return {name, kType};
}

void BM_LoadHit(benchmark::State& state)
{
    UseEmptyWorkDir();
    FreshManager();
    const std::vector<std::string> names = Names("gui", kKeys);
    for (const std::string& name : names)
        TextureManager::GetInstance()->Load(name, kType);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TextureManager::GetInstance()->Load(names[i], kType));
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadHit);

void BM_UnorderedMapHit(benchmark::State& state)
{
    FreshManager();
    const std::vector<std::string> names = Names("gui", kKeys);
    PeerMap peer;
    for (const std::string& name : names)
        peer[PeerKey(name)] = TextureProxy(new util::Mentor<Texture>([] { return nullptr; }));
    size_t i = 0;
    for (auto _ : state)
    {
        const auto found = peer.find(PeerKey(names[i]));
        benchmark::DoNotOptimize(found->second);
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapHit);

// Each batch loads kKeys new names into a fresh cache; a miss also searches for the file.
void BM_LoadMiss(benchmark::State& state)
{
    UseEmptyWorkDir();
    const std::vector<std::string> names = Names("gui", kKeys);
    for (auto _ : state)
    {
        state.PauseTiming();
        FreshManager();
        state.ResumeTiming();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(TextureManager::GetInstance()->Load(name, kType));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_LoadMiss);

// The peer's miss: a failed find, then a new handle stored; no file search.
void BM_UnorderedMapMiss(benchmark::State& state)
{
    FreshManager();
    const std::vector<std::string> names = Names("gui", kKeys);
    for (auto _ : state)
    {
        state.PauseTiming();
        PeerMap peer;
        state.ResumeTiming();
        for (const std::string& name : names)
        {
            TextureManager::ImagePair key = PeerKey(name);
            if (peer.find(key) == peer.end())
                peer.emplace(std::move(key),
                             TextureProxy(new util::Mentor<Texture>([] { return nullptr; })));
        }
        state.PauseTiming();
        peer.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMapMiss);

// The part of a miss that is the file search alone.
void BM_FindImageMiss(benchmark::State& state)
{
    UseEmptyWorkDir();
    const std::vector<std::string> names = Names("gui", kKeys);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rendering::ImageManager::FindImage(
            names[i], rendering::ImageManager::INCLUDE_EXTRA_FILES));
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindImageMiss);

// 1000 small cached textures; arg 0: all used recently, arg 1: all unused for a minute, so
// that every entry is used and judged (and kept, being small).
void BM_Flush(benchmark::State& state)
{
    UseEmptyWorkDir();
    FreshManager();
    TextureManager* manager = TextureManager::GetInstance();
    for (int i = 0; i < kKeys; ++i)
        manager->AddImage("tile" + std::to_string(i),
                          rendering::ImageRGBA32Ptr(new rendering::ImageRGBA32(4, 4)));
    for (int i = 0; i < kKeys; ++i)
        manager->Load("tile" + std::to_string(i), kType)->Get();
    const bool unused = state.range(0) == 1;
    g_frameTime = 0;
    for (auto _ : state)
    {
        if (unused)
            g_frameTime += 60;
        manager->Flush();
    }
    g_frameTime = 0;
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Flush)->Arg(0)->Arg(1)->ArgName("unused");

} // namespace
