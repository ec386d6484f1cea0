/*
 * Runs the same recursive algorithms, and the saving of a configuration, through the script engine
 * and through Lua. Each benchmark first prepares both engines: functions are defined and the
 * script side's call or program is parsed once, ahead of the measurement. It then hands two
 * lambdas to RunAgainstPeer, ours first and Lua's second. Except for the saving, each lambda
 * compares its result with a known value and throws when they differ, so that no figure is given
 * for wrong work.
 */
#include "AgainstPeer.h"
#include "ConfigFile.h"
#include "LuaState.h"
#include "ServiceScope.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

// The script engine against Lua 5.4 on the same algorithms: each iteration runs ours, then
// Lua's, so both meet the same machine load; the counters give both medians and the ratio.

namespace
{

using benchlua::Lua;
using benchscope::IntOf;
using benchscope::ServiceScope;

// Recursive fib with braced branches: 242785 calls for fib(25).
void BM_LuaFib25(benchmark::State& state)
{
    ServiceScope vexo;
    vexo.Run("fib := (n)=>{n < 2 ? {n} : {fib(n - 1) + fib(n - 2)}}");
    // Parsed once here, so the lambda below executes a ready code block, just as Lua calls a
    // function it has already compiled.
    const script::CodeBlockPtr call = vexo.Parse("fib(25)");
    Lua lua;
    lua.Run("function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end");
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            // IntOf gives -1 for a result that is no integer, so this comparison catches a wrong
            // type as well as a wrong number.
            if (IntOf(vexo.Execute(call)) != 75025)
                throw std::runtime_error("fib(25) is not 75025");
        },
        [&]
        {
            if (lua.Call("fib", {25}) != 75025)
                throw std::runtime_error("Lua's fib(25) is not 75025");
        });
    // The calls for fib(n) number 2 * fib(n + 1) - 1, here 2 * 121393 - 1.
    state.SetItemsProcessed(state.iterations() * 242785);
}
// With manual time the library uses the durations reported to it instead of its own clock, which
// would cover both engines in one iteration.
BENCHMARK(BM_LuaFib25)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// 10^6 steps of a counting recursion, 25 deep (the call-depth limit keeps recursion
// shallow), started 40000 times from the statements of one program. The Lua recursion
// returns in brackets, which makes it an ordinary call, not a tail call.
void BM_LuaLoop(benchmark::State& state)
{
    const int kRuns = 40000;
    ServiceScope vexo;
    vexo.Run("loop := (n, s)=>{n > 0 ? {loop(n - 1, s + n * 2 % 7)} : {s}}");
    util::String program = "t = 0";
    // Builds one long text, "t = 0; t = t + loop(25, 0); t = t + loop(25, 0)" and so on. The check
    // below takes the value of the whole program as the final t.
    for (int i = 0; i < kRuns; ++i)
        program += "; t = t + loop(25, 0)";
    const script::CodeBlockPtr code = vexo.Parse(program);
    // One run adds n * 2 % 7 for n from 25 down to 1, which is 76, so 40000 runs give 3040000. The
    // figure comes from the script engine itself; the check on Lua's side therefore also shows
    // that both read the expression alike.
    const int expected = kRuns * IntOf(vexo.Run("loop(25, 0)"));
    Lua lua;
    lua.Run("function loop(n, s) if n > 0 then return (loop(n - 1, s + n * 2 % 7)) "
            "else return s end end "
            "function runs(count) local t = 0 for i = 1, count do t = t + loop(25, 0) end "
            "return t end");
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            if (IntOf(vexo.Execute(code)) != expected)
                throw std::runtime_error("the loops do not add up");
        },
        [&]
        {
            if (lua.Call("runs", {kRuns}) != expected)
                throw std::runtime_error("Lua's loops do not add up");
        });
    // Counts the 25 steps that add something; the last call of each run, with n at 0, only returns
    // s and is left out.
    state.SetItemsProcessed(state.iterations() * kRuns * 25);
}
BENCHMARK(BM_LuaLoop)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The sum of a list of 10^5 integers by halving the index range: 2 * 10^5 - 1 calls.
void BM_LuaListSum(benchmark::State& state)
{
    const int kCount = 100000;
    util::String list = "l := [";
    long long expected = 0;
    // The values repeat 0 to 99, which sum to 4950, so a thousand rounds make 4950000.
    for (int i = 0; i < kCount; ++i)
    {
        list += (i ? ", " : "") + std::to_string(i % 100);
        expected += i % 100;
    }
    ServiceScope vexo;
    vexo.Run(list + "]");
    // The range is half open: lo belongs to it, hi does not. A range of one index reads the
    // element, a longer one is split at its middle, and both halves share that bound so that no
    // element is missed or added twice. Halving keeps the recursion about 17 levels deep for
    // 100000 elements.
    vexo.Run("sum := (l, lo, hi)=>{hi - lo < 2 ? {l(lo)} : "
             "{sum(l, lo, (lo + hi) / 2) + sum(l, (lo + hi) / 2, hi)}}");
    const script::CodeBlockPtr call = vexo.Parse("sum(l, 0, " + std::to_string(kCount) + ")");
    Lua lua;
    // The table starts at index 0 to match the indices the script uses, and // keeps the middle an
    // integer where Lua's / would give a float: 0 to 5 splits at 2. sumAll finds the table as a
    // global, so the timed call passes only the count.
    lua.Run("l = {} for i = 0, " + std::to_string(kCount - 1) +
            " do l[i] = i % 100 end "
            "function sum(l, lo, hi) if hi - lo < 2 then return l[lo] else "
            "return sum(l, lo, (lo + hi) // 2) + sum(l, (lo + hi) // 2, hi) end end "
            "function sumAll(n) return sum(l, 0, n) end");
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            if (IntOf(vexo.Execute(call)) != expected)
                throw std::runtime_error("the sum is wrong");
        },
        [&]
        {
            if (lua.Call("sumAll", {kCount}) != expected)
                throw std::runtime_error("Lua's sum is wrong");
        });
    // A tree of calls with one leaf per element has one inner call fewer than leaves: 100000 +
    // 99999.
    state.SetItemsProcessed(state.iterations() * (2 * kCount - 1));
}
BENCHMARK(BM_LuaListSum)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// Strings built by a 25-deep recursion that appends to its argument, 20000 times.
void BM_LuaStrings(benchmark::State& state)
{
    const int kRuns = 20000;
    ServiceScope vexo;
    vexo.Run("cat := (n, s)=>{n > 0 ? {cat(n - 1, s + \"ab\")} : {s}}");
    util::String program = "t = \"\"";
    for (int i = 0; i < kRuns; ++i)
        program += "; t = cat(25, \"\")";
    const script::CodeBlockPtr code = vexo.Parse(program);
    // Twenty-five appends of two characters make a string of 50.
    std::string expected;
    for (int i = 0; i < 25; ++i)
        expected += "ab";
    Lua lua;
    lua.Run("function cat(n, s) if n > 0 then return (cat(n - 1, s .. \"ab\")) else return s end "
            "end "
            "function runs(count) local t = \"\" for i = 1, count do t = cat(25, \"\") end "
            "return #t end");
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            const script::ObjectPtr result = vexo.Execute(code);
            // The cast gives null for a result that is not a string, and the test below counts
            // that as a failure.
            const auto* text = dynamic_cast<const script::Value<std::string>*>(result.Get());
            if (!text || text->GetValue() != expected)
                throw std::runtime_error("the strings differ");
        },
        [&]
        {
            // Lua's runs returns the length of its last string, so this side compares 50 with 50
            // and not the text itself.
            if (lua.Call("runs", {kRuns}) != (long long)expected.size())
                throw std::runtime_error("Lua's strings differ");
        });
    state.SetItemsProcessed(state.iterations() * kRuns * 25);
}
BENCHMARK(BM_LuaStrings)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// Names of the enclosing scope read in a 16-deep recursion, 60000 times (the sum's operators
// count towards the call depth as well).
void BM_LuaNames(benchmark::State& state)
{
    const int kRuns = 60000;
    ServiceScope vexo;
    vexo.Run("ka := 1; kb := 2; kc := 3; "
             "lookups := (n)=>{n > 0 ? {ka + kb + kc + lookups(n - 1)} : {0}}");
    util::String program = "t = 0";
    for (int i = 0; i < kRuns; ++i)
        program += "; t = t + lookups(16)";
    const script::CodeBlockPtr code = vexo.Parse(program);
    // Each of the 16 steps adds 1 + 2 + 3 and the last call adds 0, so one run gives 96 and the
    // program 5760000.
    const int expected = kRuns * 16 * 6;
    Lua lua;
    lua.Run("x1 = 1 x2 = 2 x3 = 3 "
            "function names(n) if n > 0 then return x1 + x2 + x3 + names(n - 1) else return 0 "
            "end end "
            "function runs(count) local t = 0 for i = 1, count do t = t + names(16) end "
            "return t end");
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            if (IntOf(vexo.Execute(code)) != expected)
                throw std::runtime_error("the names do not add up");
        },
        [&]
        {
            if (lua.Call("runs", {kRuns}) != expected)
                throw std::runtime_error("Lua's names do not add up");
        });
    state.SetItemsProcessed(state.iterations() * kRuns * 16);
}
BENCHMARK(BM_LuaNames)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// Writes every object of the table as "name = {...}" with one member a line.
const char* const kLuaSerializer = R"(
local function value(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) ~= "table" then return tostring(v) end
  local parts = {}
  for i, e in ipairs(v) do parts[i] = value(e) end
  return "{" .. table.concat(parts, ", ") .. "}"
end
function save(path)
  local out = {}
  for name, object in pairs(config) do
    out[#out + 1] = name .. " = {\n"
    for key, v in pairs(object) do out[#out + 1] = "    " .. key .. " = " .. value(v) .. ",\n" end
    out[#out + 1] = "},\n"
  end
  local file = assert(io.open(path, "w"))
  file:write(table.concat(out))
  file:close()
  return 0
end
)";

// The configuration writer on the loaded objects, against a small Lua serializer of the
// loaded table; both write a file.
void BM_LuaConfigSave(benchmark::State& state)
{
    benchconfig::ConfigFile config;
    // Both engines must hold the configuration before either can save it: ours executes the file's
    // text, and Lua runs its own form of it, since the serializer walks the global table config.
    config.Execute(config.Parse(script::Tokenizer::Tokenize(config.Read())));
    config.LoadLua(false);
    config.RunLua();
    config.m_lua.Run(kLuaSerializer);
    // A prefix for file names and not a folder: process 42 writes /tmp/vexo_bench_42_saved.cfg.
    // The process id keeps two runs at the same time from writing the same files.
    const std::string directory = "/tmp/vexo_bench_" + std::to_string(getpid());
    const std::string ours = directory + "_saved.cfg";
    const std::string theirs = directory + "_saved.lua";
    // The path is handed over as a global, so the timed call needs no argument.
    config.m_lua.SetGlobal("savePath", theirs);
    config.m_lua.Run("function saveConfig() return save(savePath) end");
    benchpeer::RunAgainstPeer(
        state, [&] { config.m_parser.SaveConfig(ours); },
        [&] { config.m_lua.Call("saveConfig", {}); });
    // The iterations wrote to the same two paths, so one removal of each is enough.
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
}
BENCHMARK(BM_LuaConfigSave)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
