#include "BenchScene.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/Component.h"
#include "script/ReflectedSerializer.h"

#include <benchmark/benchmark.h>

// A window over a group of 10 to 10 000 boxes: a new body (the group copied, then walked by
// the maker), the window's saved entries, and the update after 100 changes of the group in
// one frame, which builds one body. All three must grow linearly: see the per-entity counters.
namespace
{

using benchscene::CountPer;

const char* const kWalker = "BenchGroupWalker";

// A body that has looked at every member, as the option panels do.
gui::ComponentPtr WalkGroup(const app::GroupPtr& group)
{
    size_t seen = 0;
    if (group)
        for (const app::EntityPtr& entity : group->m_entities)
            seen += entity ? 1 : 0;
    benchmark::DoNotOptimize(seen);
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
}

// The boxes of the scene in a window's group; null without a display.
app::WidgetPtr OpenWindow(benchmark::State& state, int count)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return app::WidgetPtr();
    }
    benchtext::UseSourceWorkDir();
    app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    if (!factory.HasMaker(kWalker))
        factory.RegisterMaker(kWalker, &WalkGroup, 0);
    benchscene::FillBoxes(count);
    const app::GroupPtr group(new app::Group("boxes"));
    for (const app::EntityPtr& box : app::Scene::GetInstance()->m_entityList)
        group->m_entities.insert(box);
    return app::Widget::Create("Boxes", kWalker, group);
}

void Close(app::WidgetPtr& widget)
{
    widget = app::WidgetPtr();
    app::Scene::GetInstance()->ClearScene();
}

void BM_WidgetCreateBody(benchmark::State& state)
{
    const int count = int(state.range(0));
    app::WidgetPtr widget = OpenWindow(state, count);
    if (!widget)
        return;
    for (auto _ : state)
        widget->CreateBody();
    CountPer(state, "perEntity", count);
    Close(widget);
}
BENCHMARK(BM_WidgetCreateBody)->RangeMultiplier(10)->Range(10, 10000);

void BM_WidgetSerialize(benchmark::State& state)
{
    const int count = int(state.range(0));
    app::WidgetPtr widget = OpenWindow(state, count);
    if (!widget)
        return;
    for (auto _ : state)
    {
        script::ReflectedSerializer saved;
        widget->Serialize(saved);
        benchmark::DoNotOptimize(saved.GetValues().size());
    }
    CountPer(state, "perEntity", count);
    Close(widget);
}
BENCHMARK(BM_WidgetSerialize)->RangeMultiplier(10)->Range(10, 10000);

// 100 changes: one box leaves the group and comes back 50 times.
void BM_WidgetUpdateAfterChanges(benchmark::State& state)
{
    const int count = int(state.range(0));
    app::WidgetPtr widget = OpenWindow(state, count);
    if (!widget)
        return;
    const app::GroupPtr group = widget->GetGroup();
    const app::EntityPtr box = app::Scene::GetInstance()->m_entityList.front();
    for (auto _ : state)
    {
        for (int i = 0; i < 50; ++i)
        {
            group->Remove(box);
            group->Add(box);
        }
        widget->Update(0);
    }
    CountPer(state, "perEntity", count);
    Close(widget);
}
BENCHMARK(BM_WidgetUpdateAfterChanges)->RangeMultiplier(10)->Range(10, 10000);

} // namespace
