#include "BenchScene.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Group.h"
#include "app/widgets/AttractTypeSelector.h"
#include "app/widgets/CollideSetMenu.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "script/TypedAttributes.h"

#include <benchmark/benchmark.h>

// The attraction selector's per-frame update and one click of the collision-group menu over 10
// to 10 000 shapes; both walk their shapes once, so the per-shape figures must stay flat.
namespace
{

using benchscene::CountPer;

bool Prepare(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return false;
    }
    benchtext::UseSourceWorkDir();
    // The world's own geometry takes the first ID, so the simulation comes before any shape.
    physics::Simulation::GetInstance();
    return true;
}

// Shapes that agree, the case that reads every one of them.
void BM_AttractTypeSelectorUpdate(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    const int count = int(state.range(0));
    physics::GeomList shapes;
    for (int i = 0; i < count; ++i)
        shapes.push_back(physics::GeomPtr(new physics::Box(math::Vec2(1, 1), math::Vec2(0, 0))));
    const app::AttractTypeSelectorPtr selector(new app::AttractTypeSelector(shapes));
    for (auto _ : state)
        selector->Update(0);
    CountPer(state, "perShape", count);
}
BENCHMARK(BM_AttractTypeSelectorUpdate)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Each click sets or clears group B in every box, one write each.
void BM_CollideSetMenuClick(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    const int count = int(state.range(0));
    const app::GroupPtr group(new app::Group());
    for (int i = 0; i < count; ++i)
        group->Add(app::EntityPtr(new app::BoxEntity(util::SharedPtr<physics::Box>(
            new physics::Box(math::Vec2(1, 1), math::Vec2(float(i), 0))))));
    const app::CollideSetMenuPtr menu(new app::CollideSetMenu(group));
    const gui::CheckboxPtr box = menu->GetBoxes()[1];
    for (auto _ : state)
        box->Click();
    CountPer(state, "perEntity", count);
}
BENCHMARK(BM_CollideSetMenuClick)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
