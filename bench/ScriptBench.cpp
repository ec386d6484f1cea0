/*
 * Times the script engine on two kinds of program, a long list literal and a recursive fib. The
 * constructor of ScriptScope gives the root its syntax rows and then adds a command under the name
 * that ends each row; after that, programs can be parsed and run in the scope. Parse gives a code
 * block that Run can execute again and again, which lets each benchmark choose whether parsing
 * falls inside or outside the timed loop.
 */
#include "support/ScriptRoot.h"

#include <benchmark/benchmark.h>

namespace
{

using script::ObjectPtr;

// The cast is to a reference, so a value of another type throws std::bad_cast instead of giving a
// number.
int IntOf(const ObjectPtr& object)
{
    return dynamic_cast<const script::Value<int>&>(*object).GetValue();
}

// A root scope with the few integer operators the programs need; the conditional calls the
// chosen braced branch.
class ScriptScope
{
public:
    ScriptScope()
        : m_root({{3, 0, {"", "+", ""}, "add"},
                  {3, 0, {"", "-", ""}, "sub"},
                  {3, 0, {"", "<", ""}, "less"},
                  {1, 1, {"", "?", "", ":", ""}, "cond"}})
    {
        using script::Settings;
        AddBinary("add", [](int a, int b) { return ObjectPtr(new script::Value<int>(a + b)); });
        AddBinary("sub", [](int a, int b) { return ObjectPtr(new script::Value<int>(a - b)); });
        // Gives a bool value, the type that the cast in "cond" demands of its condition.
        AddBinary("less", [](int a, int b) { return ObjectPtr(new script::Value<bool>(a < b)); });
        m_root.Get()->AddVariable(
            "cond", ObjectPtr(new script::IntrinsicCmd3(
                        [](const ObjectPtr& c, const ObjectPtr& a, const ObjectPtr& b,
                           const Settings& settings)
                        {
                            const bool yes =
                                dynamic_cast<const script::Value<bool>&>(*c).GetValue();
                            // Only the chosen branch is evaluated. This is what ends the recursion
                            // of fib, whose other branch calls fib again.
                            return script::EvaluateIfFunction(yes ? a : b, settings);
                        })));
    }

    script::CodeBlockPtr Parse(const util::String& text) { return m_root.Parse(text); }

    ObjectPtr Run(const script::CodeBlockPtr& code) { return m_root.Run(code, m_settings); }

private:
    template <class Op> void AddBinary(const util::String& name, Op op)
    {
        script::ClassObject::AddCmd2(
            *m_root.Get(), name,
            [op](const ObjectPtr& a, const ObjectPtr& b, const script::Settings&)
            { return op(IntOf(a), IntOf(b)); });
    }

    testsupport::ScriptRoot m_root;
    script::Settings m_settings;
};

util::String NumberList(int count)
{
    util::String text = "numbers = [";
    // Whole and fractional numbers alternate: a count of 3 gives "numbers = [0, 1.5, 2]".
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + std::to_string(i) + (i % 2 ? ".5" : "");
    return text + "]";
}

// Tokenize, parse and evaluate a list literal; items/s counts numbers.
void BM_ScriptNumberProgram(benchmark::State& state)
{
    const util::String text = NumberList(int(state.range(0)));
    for (auto _ : state)
    {
        // A new scope for every iteration, so its construction is timed as well.
        ScriptScope scope;
        benchmark::DoNotOptimize(scope.Run(scope.Parse(text)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptNumberProgram)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Evaluation alone of the parsed list; items/s counts element nodes.
void BM_ScriptNumberEvaluate(benchmark::State& state)
{
    ScriptScope scope;
    // Parsed before the loop, so that the iterations share one code block.
    const script::CodeBlockPtr code = scope.Parse(NumberList(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(scope.Run(code));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptNumberEvaluate)->Arg(100000)->Unit(benchmark::kMillisecond);

// fib(20): 21891 calls of fib; items/s counts those calls.
void BM_ScriptFib20(benchmark::State& state)
{
    ScriptScope scope;
    scope.Run(scope.Parse("fib = (n)=>{n < 2 ? {n} : {fib(n - 1) + fib(n - 2)}}"));
    const script::CodeBlockPtr call = scope.Parse("fib(20)");
    for (auto _ : state)
    {
        const ObjectPtr result = scope.Run(call);
        if (IntOf(result) != 6765)
            state.SkipWithError("fib(20) is not 6765");
    }
    // A call costs itself plus the calls for n - 1 and n - 2, in total 2 * fib(n + 1) - 1, here 2
    // * 10946 - 1.
    state.SetItemsProcessed(state.iterations() * 21891);
}
BENCHMARK(BM_ScriptFib20)->Unit(benchmark::kMillisecond);

} // namespace
