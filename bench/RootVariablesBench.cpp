#include "script/Parser.h"
#include "script/Reflected.h"
#include "util/Pointee.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Every variable watches its scope through a weak handle, so a scope of N variables has N
// observers; loading and releasing them must stay linear in N.
void BM_LoadAndReleaseRootVariables(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    util::String text;
    for (size_t i = 0; i < count; ++i)
        text += "v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    script::Parser& parser = *script::Parser::GetInstance();
    for (auto _ : state)
    {
        script::ReflectedPtr scope(new script::Reflected("bench", parser.GetRootScope().Get()));
        parser.ExecuteCode(text, scope);
        if (scope->GetVariableMap().size() != count)
            state.SkipWithError("not every variable was loaded");
        scope.Reset(nullptr);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadAndReleaseRootVariables)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

struct Target : util::Pointee
{
};

// N weak handles on one object, dropped in the order they were made, as a scope's variables
// are at its release.
void BM_WeakHandlesOnOneObject(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<util::WeakPtr<Target>> handles;
    handles.reserve(count);
    for (auto _ : state)
    {
        Target target;
        for (size_t i = 0; i < count; ++i)
            handles.emplace_back(&target);
        handles.clear();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WeakHandlesOnOneObject)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
