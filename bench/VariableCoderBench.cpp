#include "AgainstPeer.h"
#include "BenchScene.h"
#include "SourceWorkDir.h"
#include "app/widgets/CodeWriter.h"
#include "script/Expressions.h"
#include "script/Objects.h"
#include "script/Variable.h"

#include <benchmark/benchmark.h>

#include <vector>

// One frame of variable coders that nobody edits: each rebuilds the code of every one of its
// variables (nothing is cached) and sets its text, against the code of the same values alone,
// the rebuild's floor. The ratio should stay flat over both series.
namespace
{

using benchscene::CountPer;

// Each coder over its own list of variables that all hold one number, so that every frame
// compares the whole list and sets the common text.
struct Coders
{
    Coders(int coderCount, int numberCount)
    {
        for (int c = 0; c < coderCount; ++c)
        {
            const script::ObjectPtr number(new script::Value<float>(0.25f + float(c)));
            std::vector<script::VariablePtr> list;
            for (int n = 0; n < numberCount; ++n)
                list.emplace_back(new script::Variable("v", number, false));
            lists.push_back(list);
            coders.emplace_back(new app::VariableCoder(list));
        }
    }

    std::vector<std::vector<script::VariablePtr>> lists;
    std::vector<util::SharedPtr<app::VariableCoder>> coders;
};

void BM_VariableCoderUpdateAgainstToCode(benchmark::State& state)
{
    benchtext::UseSourceWorkDir();
    const int coderCount = int(state.range(0));
    const int numberCount = int(state.range(1));
    const Coders made(coderCount, numberCount);
    size_t codeLength = 0;
    const auto runOurs = [&]
    {
        for (const util::SharedPtr<app::VariableCoder>& coder : made.coders)
            coder->Update(0);
    };
    const auto runPeer = [&]
    {
        codeLength = 0;
        for (const std::vector<script::VariablePtr>& list : made.lists)
            for (const script::VariablePtr& var : list)
                codeLength += var->GetValue()->ToExpression()->ToCode().size();
    };
    benchpeer::RunAgainstPeer(state, runOurs, runPeer);
    size_t shown = 0;
    for (const util::SharedPtr<app::VariableCoder>& coder : made.coders)
        shown += coder->GetText().size() * size_t(numberCount);
    if (shown != codeLength)
        state.SkipWithError("the coders show other code than the values give");
    CountPer(state, "perVariable", coderCount * numberCount);
}

} // namespace

BENCHMARK(BM_VariableCoderUpdateAgainstToCode)
    ->ArgsProduct({{10, 100, 1000}, {10, 100, 1000}})
    ->ArgNames({"coders", "numbers"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
