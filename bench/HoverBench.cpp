#include "gui/Component.h"
#include "gui/GUI.h"

#include <benchmark/benchmark.h>

#include <vector>

// The GUI's hover pass over a tree of n components, once per pointer move: panels of ten
// children each under one top level, the pointer moving across them.
namespace
{

gui::ComponentPtr MakeTree(size_t count)
{
    const gui::ComponentPtr top(new gui::Component(gui::LayoutPtr()));
    top->SetSize(math::Vec2(1000, 1000));
    size_t made = 1;
    while (made < count)
    {
        const gui::ComponentPtr panel(new gui::Component(gui::LayoutPtr()));
        panel->SetPosition(math::Vec2(math::real(made % 97) * 10, math::real(made % 89) * 10));
        panel->SetSize(math::Vec2(100, 100));
        top->AddChild(panel);
        ++made;
        for (int i = 0; i < 9 && made < count; ++i, ++made)
        {
            const gui::ComponentPtr child(new gui::Component(gui::LayoutPtr()));
            child->SetPosition(math::Vec2(math::real(i) * 10, math::real(i) * 10));
            child->SetSize(math::Vec2(20, 20));
            panel->AddChild(child);
        }
    }
    return top;
}

void BM_HoverPass(benchmark::State& state)
{
    const gui::ComponentPtr top = MakeTree(size_t(state.range(0)));
    math::real x = 0;
    for (auto _ : state)
    {
        x = x < 990 ? x + 7 : 0;
        benchmark::DoNotOptimize(gui::UpdateHoverTree(*top, true, math::Vec2(x, x * 0.5f)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HoverPass)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
