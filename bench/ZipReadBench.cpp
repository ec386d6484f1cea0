#include "util/Zip.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace
{

// Opens an archive of N small members and reads every one by name in other letter case: a
// lookup that scans the names makes this quadratic in N.
void BM_ZipReadEveryMemberByName(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const util::String path = "/tmp/vexo-bench-" + std::to_string(getpid()) + ".zip";
    std::remove(path.c_str());
    {
        util::SharedPtr<util::Zip> archive =
            util::Zip::Open(path, util::Zip::OPEN_CREATE | util::Zip::OPEN_EXCLUSIVE);
        for (int i = 0; i < count; ++i)
        {
            const std::string text = std::to_string(i);
            archive->AddFile("textures/" + text + ".png", text.data(), text.size());
        }
    }
    util::VectorPOD<char> bytes;
    for (auto _ : state)
    {
        util::SharedPtr<util::Zip> archive = util::Zip::Open(path, 0);
        for (int i = 0; i < count; ++i)
            archive->ReadFile("TEXTURES/" + std::to_string(i) + ".PNG", bytes);
    }
    std::remove(path.c_str());
    state.SetComplexityN(count);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_ZipReadEveryMemberByName)
    ->RangeMultiplier(4)
    ->Range(1024, 65535)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
