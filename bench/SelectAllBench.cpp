/*
 * Times the key event that selects everything, with equal numbers of boxes and water particles in
 * place. The scene, the simulation and the GUI are shared by the whole process, so the benchmark
 * fills them, sends one KeyEvent object in every iteration, checks the final selection and then
 * empties them for whatever runs next.
 */
#include "BenchScene.h"
#include "app/App.h"
#include "app/AppGUI.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

namespace
{

using benchscene::CountPer;

// Ctrl+'a' over as many boxes as water particles, from an empty selection each time: every
// addition notifies the selection's subscribers once. The figure is per item (box or drop).
void BM_SelectAllKey(benchmark::State& state)
{
    const int count = int(state.range(0));
    app::Scene& scene = *app::Scene::GetInstance();
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    benchscene::FillBoxes(count);
    sim.ClearParticles();
    // Rows of 300 drops, 0.05 apart both ways: i = 301 lies at x 0.05 and y -1.05.
    for (int i = 0; i < count; ++i)
        sim.AddParticle(physics::ParticlePtr(new physics::Particle(
            math::Vec2(float(i % 300) * 0.05f, -1 - float(i / 300) * 0.05f), math::Vec2(0, 0))));
    app::AppGUI& appGUI = app::App::GetInstance()->GetGUI();
    app::Group& selection = *scene.m_selection;
    input::KeyEvent key('a', 'a', true, math::Vec2());
    key.ctrl = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        selection.m_entities.clear();
        selection.m_particles.clear();
        // The same event object is sent again, so its handled mark is reset along with the
        // selection.
        key.handled = false;
        state.ResumeTiming();
        appGUI.OnKey(key);
    }
    // Looks at what the last iteration selected, so it must come before the clearing below.
    if (selection.m_entities.size() != size_t(count) ||
        selection.m_particles.size() != size_t(count))
        state.SkipWithError("not everything was selected");
    CountPer(state, "perItem", 2 * count);
    selection.m_entities.clear();
    selection.m_particles.clear();
    sim.ClearParticles();
    scene.ClearScene();
}
BENCHMARK(BM_SelectAllKey)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

} // namespace
