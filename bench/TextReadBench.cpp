#include "AgainstPeer.h"
#include "LuaState.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Reading a text file of configuration-like short lines (about 20 bytes each) written under
// /tmp for the run: ReadTextFile against the standard stream's getline and against Lua.

namespace
{

// A file of `megabytes` of short lines, removed when the benchmark ends.
class TextFile
{
public:
    explicit TextFile(int64_t megabytes)
        : m_path("/tmp/vexo_bench_" + std::to_string(getpid()) + "_text.cfg")
    {
        std::string lines;
        for (int i = 0; lines.size() < size_t(megabytes) << 20; ++i)
            lines += "Obj" + std::to_string(i % 200) + ".attr = " + std::to_string(i) + ";\n";
        std::ofstream(m_path, std::ios::binary) << lines;
        m_size = lines.size();
    }
    ~TextFile() { std::remove(m_path.c_str()); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const std::string m_path;
    size_t m_size = 0;
};

void CheckSize(size_t read, const TextFile& file, const char* reader)
{
    if (read != file.m_size)
        throw std::runtime_error(std::string(reader) + " read " + std::to_string(read) +
                                 " bytes of " + std::to_string(file.m_size));
}

void ReadOurs(const TextFile& file)
{
    CheckSize(util::FileSystem::GetInstance()->ReadTextFile(file.m_path).size(), file,
              "ReadTextFile");
}

// The whole text line by line, each line with its line feed.
void ReadWithStream(const TextFile& file)
{
    std::ifstream stream(file.m_path);
    std::string text, line;
    while (std::getline(stream, line))
    {
        text += line;
        text += '\n';
    }
    CheckSize(text.size(), file, "getline");
}

void Finish(benchmark::State& state, const TextFile& file)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.m_size));
    state.SetComplexityN(int64_t(file.m_size));
}

// 1, 10 and 100 MB, with the time per byte fitted: a reader that is linear shows O(N).
void FileSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);
    bench->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
}

void BM_ReadTextFileAgainstGetline(benchmark::State& state)
{
    const TextFile file(state.range(0));
    benchpeer::RunAgainstPeer(
        state, [&] { ReadOurs(file); }, [&] { ReadWithStream(file); });
    Finish(state, file);
}
BENCHMARK(BM_ReadTextFileAgainstGetline)->Apply(FileSizes);

// Lua's whole-file read, as a script reads a file: io.open, then read("a").
void BM_ReadTextFileAgainstLua(benchmark::State& state)
{
    const TextFile file(state.range(0));
    benchlua::Lua lua;
    lua.SetGlobal("path", file.m_path);
    lua.Run("function readAll() local f = assert(io.open(path, 'r')) local text = f:read('a') "
            "f:close() return #text end");
    benchpeer::RunAgainstPeer(
        state, [&] { ReadOurs(file); },
        [&] { CheckSize(size_t(lua.Call("readAll", {})), file, "Lua"); });
    Finish(state, file);
}
BENCHMARK(BM_ReadTextFileAgainstLua)->Apply(FileSizes);

} // namespace
