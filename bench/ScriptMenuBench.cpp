#include "BenchScene.h"
#include "SourceWorkDir.h"
#include "app/scene/Group.h"
#include "app/widgets/ScriptMenu.h"
#include "script/Objects.h"

#include <benchmark/benchmark.h>

// The script menu of 10 to 1 000 entities of ten variables each: its build (a walk of every
// entity's table into rows, a code field per name over every entity) and one frame while no
// field is edited (every field writes its common value anew). Both must grow linearly: see
// the per-entity counters.
namespace
{

using benchscene::CountPer;

const int kVariables = 10;

// Entities with the variables "v0" to "v9" of their own, the same numbers in each, so that
// every field codes its whole list and shows the common value.
app::GroupPtr ScriptedGroup(int count)
{
    const app::GroupPtr group(new app::Group("scripted"));
    for (int e = 0; e < count; ++e)
    {
        const benchscene::QuietEntityPtr entity(new benchscene::QuietEntity);
        for (int v = 0; v < kVariables; ++v)
            entity->AddVariable("v" + std::to_string(v),
                                script::ObjectPtr(new script::Value<float>(0.25f + float(v))));
        group->m_entities.insert(entity);
    }
    return group;
}

void BM_ScriptMenuBuild(benchmark::State& state)
{
    benchtext::UseSourceWorkDir();
    const int count = int(state.range(0));
    const app::GroupPtr group = ScriptedGroup(count);
    const util::SharedPtr<app::ScriptMenu> menu(new app::ScriptMenu(group));
    for (auto _ : state)
    {
        menu->Build();
        benchmark::DoNotOptimize(menu->GetChildren().size());
    }
    CountPer(state, "perEntity", count);
}
BENCHMARK(BM_ScriptMenuBuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ScriptMenuFrame(benchmark::State& state)
{
    benchtext::UseSourceWorkDir();
    const int count = int(state.range(0));
    const app::GroupPtr group = ScriptedGroup(count);
    const util::SharedPtr<app::ScriptMenu> menu(new app::ScriptMenu(group));
    for (auto _ : state)
        menu->Update(0);
    CountPer(state, "perEntity", count);
}
BENCHMARK(BM_ScriptMenuFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
