#include "BenchScene.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/App.h"
#include "app/widgets/FileFinder.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// A browser's SetDirectory over 100, 1 000 and 10 000 files (the natural sort and an entry a
// file, in columns of an application 768 high) against the bare listing of the files and
// directories it starts from. Both per file; the browser's must grow like the floor's, give
// or take the sort's logarithm. Each runs for 2 s at least: a single pass over 10 000 is
// mostly the heap growing to hold the old and the new content at once. Needs an X display
// for the fonts.
namespace
{

using benchscene::CountPer;

class BenchFinder : public app::FileFinder
{
public:
    explicit BenchFinder(const util::String& directory) : app::FileFinder(directory) {}
    void OnFileChosen(const util::String&) override {}
};

// Directories of that many files in a scratch folder, made once a count and removed at exit.
class FileTrees
{
public:
    ~FileTrees()
    {
        if (!m_root.empty())
            std::filesystem::remove_all(m_root);
    }

    const std::string& Of(int count)
    {
        if (m_root.empty())
        {
            char pattern[] = "/tmp/vexo-finder-bench-XXXXXX";
            m_root = mkdtemp(pattern) ? pattern : "";
        }
        std::string& dir = m_dirs[count];
        if (!dir.empty())
            return dir;
        dir = m_root + "/" + std::to_string(count) + "/";
        std::filesystem::create_directories(dir + "sub");
        // Names in no order, numbers of mixed length first, as scenes and pictures come.
        for (int i = 0; i < count; ++i)
        {
            const int n = (i * 7919) % count;
            std::ofstream(dir + (n % 3 ? std::to_string(n) + ".vxn" : "img" + std::to_string(n)));
        }
        return dir;
    }

private:
    std::string m_root;
    std::map<int, std::string> m_dirs;
};

FileTrees& Trees()
{
    static FileTrees trees;
    return trees;
}

void BM_FinderSetDirectory(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    benchtext::UseSourceWorkDir();
    app::App::GetInstance()->SetSize(math::Vec2(1024, 768));
    const int count = int(state.range(0));
    const std::string& dir = Trees().Of(count);
    const util::SharedPtr<BenchFinder> finder(new BenchFinder(dir));
    for (auto _ : state)
        finder->SetDirectory(dir);
    CountPer(state, "perFile", count);
}
BENCHMARK(BM_FinderSetDirectory)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

void BM_FinderListingFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string& dir = Trees().Of(count);
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(files.GetDirectories(dir));
        benchmark::DoNotOptimize(files.GetFiles(dir, "*"));
    }
    CountPer(state, "perFile", count);
}
BENCHMARK(BM_FinderListingFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
