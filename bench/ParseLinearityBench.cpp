#include "logging/Log.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

void Quiet(void*, logging::LogLevel, const util::String&) {}

// Parses tokens in the parser's root scope, so that the built-in operators apply; a parse
// error (nesting past the limit) is part of the work measured, its log lines are not.
void ParseTokens(const script::TokenList& tokens)
{
    script::Parser& parser = *script::Parser::GetInstance();
    logging::SetLogTap(Quiet, nullptr);
    try
    {
        benchmark::DoNotOptimize(parser.ParseOrThrow(tokens, parser.GetRootScope()));
    }
    catch (const std::exception&)
    {
    }
    logging::SetLogTap(nullptr, nullptr);
}

// N opening brackets: the parser refuses them at its nesting limit, after telling a block
// from a function literal at each "(" it reached.
void BM_ParseNestedParentheses(benchmark::State& state)
{
    const script::TokenList tokens =
        script::Tokenizer::Tokenize(util::String(size_t(state.range(0)), '('));
    for (auto _ : state)
        ParseTokens(tokens);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseNestedParentheses)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// About `bytes` of one statement of lists in brackets nested 900 deep (below the limit), each
// level carrying a list of numbers: every "(" stands before most of the text.
util::String NestedListFile(size_t bytes)
{
    const size_t depth = 900;
    const size_t numbersPerLevel = std::max<size_t>(1, bytes / depth / 4);
    util::String text = "data = ";
    for (size_t level = 0; level < depth; ++level)
    {
        text += "([";
        for (size_t i = 0; i < numbersPerLevel; ++i)
            text += std::to_string((level + i) % 100) + ", ";
        text += "0], ";
    }
    text += "0" + util::String(depth, ')');
    return text;
}

void BM_ParseNestedListFile(benchmark::State& state)
{
    const util::String text = NestedListFile(size_t(state.range(0)));
    const script::TokenList tokens = script::Tokenizer::Tokenize(text);
    for (auto _ : state)
        ParseTokens(tokens);
    state.SetComplexityN(int64_t(text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseNestedListFile)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
