#include "BenchScene.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/AttribTextfield.h"
#include "app/widgets/GroupCheckboxes.h"
#include "gui/Component.h"
#include "script/TypedAttributes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The attribute controls over 10 to 10 000 objects: a click of a dependant check box (one write
// per value, linear), a frame of the follow box (the group's membership of every selected
// entity, linear) and a refresh of the text field (a sort of the values, n log n). See the
// per-entity counters.
namespace
{

using benchscene::CountPer;

void BM_DependantCheckboxClick(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    benchtext::UseSourceWorkDir();
    const int count = int(state.range(0));
    gui::MultiAttribCheckbox::AttribList attribs;
    for (int i = 0; i < count; ++i)
        attribs.emplace_back(new script::Attrib<bool>("flag", i % 2 == 0));
    const gui::ComponentPtr panel(new gui::Component(gui::LayoutPtr()));
    const gui::CheckboxPtr box =
        app::MakeDependantCheckbox(panel, "KillerGeom", attribs, gui::CheckboxPtr());
    for (auto _ : state)
    {
        box->Click();
        benchmark::DoNotOptimize(box->GetState());
    }
    CountPer(state, "perEntity", count);
}
BENCHMARK(BM_DependantCheckboxClick)->RangeMultiplier(10)->Range(10, 10000);

void BM_FollowCheckboxUpdate(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    benchtext::UseSourceWorkDir();
    const int count = int(state.range(0));
    benchscene::FillBoxes(count);
    app::Scene& scene = *app::Scene::GetInstance();
    app::EntitySet selection;
    for (const app::EntityPtr& box : scene.m_entityList)
        selection.insert(box);
    const gui::CheckboxPtr box(new app::FollowObjectCheckbox("Follow", selection));
    scene.GetCamera().SetTrackedGroup(app::GroupPtr(new app::Group(selection)));
    for (auto _ : state)
    {
        box->Update(0);
        benchmark::DoNotOptimize(box->GetState());
    }
    CountPer(state, "perEntity", count);
    scene.GetCamera().SetTrackedGroup(app::GroupPtr());
    scene.ClearScene();
}
BENCHMARK(BM_FollowCheckboxUpdate)->RangeMultiplier(10)->Range(10, 10000);

void BM_AttribTextfieldRefresh(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    benchtext::UseSourceWorkDir();
    const int count = int(state.range(0));
    app::AttribTextfield::AttribList attribs;
    // Distinct values in no order: the sort does its whole work.
    for (int i = 0; i < count; ++i)
        attribs.emplace_back(
            new script::Attrib<util::String>("text", std::to_string((i * 7919) % count)));
    const util::SharedPtr<app::AttribTextfield> field(
        new app::AttribTextfield(attribs, nullptr, true));
    for (auto _ : state)
    {
        field->UpdateText();
        benchmark::DoNotOptimize(field->GetText().size());
    }
    CountPer(state, "perEntity", count);
}
BENCHMARK(BM_AttribTextfieldRefresh)->RangeMultiplier(10)->Range(10, 10000);

} // namespace
