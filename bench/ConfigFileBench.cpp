#include "AgainstPeer.h"
#include "ConfigFile.h"
#include "logging/Log.h"
#include "script/Tokenizer.h"

#include <benchmark/benchmark.h>

// The configuration as users meet it: the 1 MB file run in the root scope, stage by stage,
// against Lua loading and running the same values as one table constructor from its file.
// Lua's lexer and parser run as one pass, so our tokenizer and parser each stand against
// the whole of luaL_loadbuffer.

namespace
{

using benchconfig::ConfigFile;

void SetBytes(benchmark::State& state, const ConfigFile& config)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(config.m_texts.script.size()));
}

void BM_ConfigFileRead(benchmark::State& state)
{
    ConfigFile config;
    benchpeer::RunAgainstPeer(
        state, [&] { benchmark::DoNotOptimize(config.Read()); }, [&] { config.ReadLua(); });
    SetBytes(state, config);
}
BENCHMARK(BM_ConfigFileRead)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_ConfigFileTokenize(benchmark::State& state)
{
    ConfigFile config;
    const util::String text = config.Read();
    benchpeer::RunAgainstPeer(
        state, [&] { benchmark::DoNotOptimize(script::Tokenizer::Tokenize(text)); },
        [&] { config.LoadLua(false); });
    SetBytes(state, config);
}
BENCHMARK(BM_ConfigFileTokenize)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_ConfigFileParse(benchmark::State& state)
{
    ConfigFile config;
    const script::TokenList tokens = script::Tokenizer::Tokenize(config.Read());
    benchpeer::RunAgainstPeer(
        state, [&] { config.Parse(tokens); }, [&] { config.LoadLua(false); });
    SetBytes(state, config);
}
BENCHMARK(BM_ConfigFileParse)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// Tokenize and parse together, against the whole of Lua's compile. The tokens go before the
// tree, as LoadConfig lets them go: freed after it, a block that large has glibc merge all
// of the tree's freed nodes in that one call.
void BM_ConfigFileCompile(benchmark::State& state)
{
    ConfigFile config;
    const util::String text = config.Read();
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            script::CodeBlockPtr code;
            code = config.Parse(script::Tokenizer::Tokenize(text));
        },
        [&] { config.LoadLua(false); });
    SetBytes(state, config);
}
BENCHMARK(BM_ConfigFileCompile)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// Each round runs a tree fresh from the parser, as LoadConfig does: run again, a tree has
// made its literals' values and found its names, and ran 10 times faster than fresh.
void BM_ConfigFileExecute(benchmark::State& state)
{
    ConfigFile config;
    const script::TokenList tokens = script::Tokenizer::Tokenize(config.Read());
    script::CodeBlockPtr code;
    config.LoadLua(false);
    benchpeer::RunAgainstPeer(
        state, [&] { config.Execute(code); }, [&] { config.RunLua(); },
        [&]
        {
            code = script::CodeBlockPtr();
            code = config.Parse(tokens);
        });
    SetBytes(state, config);
}
BENCHMARK(BM_ConfigFileExecute)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void Quiet(void*, logging::LogLevel, const util::String&) {}

// The whole path as start-up takes it: LoadConfig of the file, against luaL_loadfile and
// running the chunk.
void BM_ConfigFileLoad(benchmark::State& state)
{
    ConfigFile config;
    logging::SetLogTap(Quiet, nullptr);
    benchpeer::RunAgainstPeer(
        state, [&] { config.m_parser.LoadConfig(config.m_scriptPath); },
        [&]
        {
            config.LoadLua(true);
            config.RunLua();
        });
    logging::SetLogTap(nullptr, nullptr);
    SetBytes(state, config);
}
BENCHMARK(BM_ConfigFileLoad)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
