#include "ConfigText.h"
#include "ServiceScope.h"
#include "logging/Log.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace
{

using benchscope::IntOf;
using benchscope::ServiceScope;
using script::ObjectPtr;

// fib(20) parsed and executed through the service each time: 21891 calls of fib.
void BM_ServiceFib20(benchmark::State& state)
{
    ServiceScope bench;
    bench.m_parser.ExecuteCode("fib := (n)=>{n < 2 ? {n} : {fib(n - 1) + fib(n - 2)}}",
                               bench.m_scope);
    for (auto _ : state)
    {
        if (IntOf(bench.m_parser.ExecuteCode("fib(20)", bench.m_scope)) != 6765)
            state.SkipWithError("fib(20) is not 6765");
    }
    state.SetItemsProcessed(state.iterations() * 21891);
}
BENCHMARK(BM_ServiceFib20)->Unit(benchmark::kMillisecond);

// The resident set of the process, from /proc/self/statm.
double ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Calls of a function that keeps a function of its own in its call scope, which holds the
// scope back: the resident set before and after shows whether the call scopes are freed.
void BM_LocalFunctionCalls(benchmark::State& state)
{
    ServiceScope bench;
    bench.m_parser.ExecuteCode("g = {h = {1}; h}", bench.m_scope);
    const script::CodeBlockPtr call = bench.m_parser.Parse("g", bench.m_scope);
    const script::Settings settings;
    const double before = ResidentKilobytes();
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(call->Evaluate(bench.m_scope, settings));
    const double after = ResidentKilobytes();
    state.counters["rss_before_kB"] = before;
    state.counters["rss_after_kB"] = after;
    state.counters["rss_growth_kB"] = after - before;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocalFunctionCalls)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Quiet(void*, logging::LogLevel, const util::String&) {}

// A scene whose program calls without end (2^100 calls within the depth limit) ends after
// its budget of evaluation steps: the time grows with the budget, up to the default one.
void BM_SceneStepBudget(benchmark::State& state)
{
    script::Parser& parser = *script::Parser::GetInstance();
    script::SceneCode::SetStepBudget(uint64_t(state.range(0)));
    logging::SetLogTap(Quiet, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            parser.ExecuteSceneCode("sceneG = {sceneG; sceneG}; sceneG", "loop.vxn"));
    logging::SetLogTap(nullptr, nullptr);
    script::SceneCode::SetStepBudget(script::SceneCode::s_defaultStepBudget);
    parser.GetRootScope()->RemoveVariable("sceneG");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneStepBudget)
    ->RangeMultiplier(10)
    ->Range(10000, int64_t(script::SceneCode::s_defaultStepBudget))
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A counting loop of 25 steps per run (the call-depth limit keeps recursion shallow),
// repeated 1000 times inside one program text.
void BM_ServiceLoop(benchmark::State& state)
{
    ServiceScope bench;
    bench.m_parser.ExecuteCode("loop := (n, s)=>{n > 0 ? {loop(n - 1, s + n * 2 % 7)} : {s}}",
                               bench.m_scope);
    util::String program = "t := 0";
    for (int i = 0; i < 1000; ++i)
        program += "; t = t + loop(25, 0)";
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.m_parser.ExecuteCode(program, bench.m_scope));
    state.SetItemsProcessed(state.iterations() * 25000);
}
BENCHMARK(BM_ServiceLoop)->Unit(benchmark::kMillisecond);

util::String ConfigText(size_t bytes)
{
    return benchconfig::MakeConfigTexts(bytes).script;
}

class ConfigFixture
{
public:
    ConfigFixture() : m_text(ConfigText(1 << 20))
    {
        for (int object = 0; object < 200; ++object)
        {
            const script::ReflectedPtr target(
                new script::Reflected("Obj" + std::to_string(object), nullptr));
            m_bench.m_scope->AddReflectedChild(target);
        }
    }

    ServiceScope m_bench;
    const util::String m_text;
};

void BM_ConfigTokenize(benchmark::State& state)
{
    const util::String text = ConfigText(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(script::Tokenizer::Tokenize(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ConfigTokenize)->Unit(benchmark::kMillisecond);

void BM_ConfigParse(benchmark::State& state)
{
    ConfigFixture config;
    const script::TokenList tokens = script::Tokenizer::Tokenize(config.m_text);
    for (auto _ : state)
        benchmark::DoNotOptimize(config.m_bench.m_parser.Parse(tokens, config.m_bench.m_scope));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(config.m_text.size()));
}
BENCHMARK(BM_ConfigParse)->Unit(benchmark::kMillisecond);

void BM_ConfigExecute(benchmark::State& state)
{
    ConfigFixture config;
    const script::CodeBlockPtr code =
        config.m_bench.m_parser.Parse(config.m_text, config.m_bench.m_scope);
    for (auto _ : state)
        benchmark::DoNotOptimize(config.m_bench.m_parser.Execute(code, config.m_bench.m_scope));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(config.m_text.size()));
}
BENCHMARK(BM_ConfigExecute)->Unit(benchmark::kMillisecond);

} // namespace
