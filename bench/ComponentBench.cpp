#include "gui/Component.h"
#include "gui/Layout.h"

#include <benchmark/benchmark.h>

// A column of n children built with one AddChild each; every add relays out the column, so
// the time per child grows with n.
namespace
{

void BM_BuildColumn(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    for (auto _ : state)
    {
        const gui::ComponentPtr root(new gui::Component(gui::LayoutPtr()));
        const gui::ComponentPtr column(new gui::Component(new gui::ListLayout(1, 0)));
        root->AddChild(column);
        for (size_t i = 0; i < count; ++i)
        {
            const gui::ComponentPtr child(new gui::Component(gui::LayoutPtr()));
            child->SetSize(math::Vec2(100, 10));
            column->AddChild(child);
        }
        benchmark::DoNotOptimize(column->GetSize());
    }
    state.counters["perChild_us"] =
        benchmark::Counter(double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildColumn)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
