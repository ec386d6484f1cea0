#include "BenchScene.h"
#include "app/entities/HingeEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/Transformer.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A move of a group of 20 or 200 boxes (each its own body, every tenth pinned to the
// background) and 5000 water particles, in scenes of 1000 and 10000 entities of which a tenth
// are hinges on the resting boxes. Per drag event the step walks the group's entities and
// particles only; the construction walks every joint of the scene; the finishing fastens the
// pins anew and rebuilds the moved bodies by their islands.
namespace
{

using math::Vec2;

const int kParticles = 5000;

util::SharedPtr<app::BoxEntity> AddBox(app::Scene& scene, const Vec2& at)
{
    const util::SharedPtr<app::BoxEntity> box(
        new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(Vec2(0.5f, 0.5f), at))));
    scene.AddEntity(box);
    return box;
}

void AddPin(app::Scene& scene, const Vec2& at)
{
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
    hinge->AttachToGeoms(at, at);
    scene.AddEntity(hinge);
}

// The moved boxes in a row below the resting ones, the water beside them.
app::GroupPtr Fill(int moved, int entities)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    const int hinges = entities / 10;
    const int resting = entities - hinges - moved - moved / 10;
    for (int i = 0; i < resting; ++i)
    {
        const Vec2 at(float(i % 100), float(i / 100));
        AddBox(scene, at);
        if (i < hinges)
            AddPin(scene, at);
    }
    const app::GroupPtr group(new app::Group);
    for (int i = 0; i < moved; ++i)
    {
        const Vec2 at(float(i % 100), -2.0f - float(i / 100));
        group->Add(AddBox(scene, at));
        if (i % 10 == 0)
            AddPin(scene, at);
    }
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (int i = 0; i < kParticles; ++i)
    {
        const physics::ParticlePtr particle(new physics::Particle(
            Vec2(-10 - 0.05f * float(i % 100), 0.05f * float(i / 100)), Vec2(0, 0)));
        simulation.AddParticle(particle);
        group->AddParticle(particle);
    }
    return group;
}

app::TransformerPtr Begin(const app::GroupPtr& group)
{
    return app::TransformerPtr(new app::Transformer(group, physics::GeomSet()));
}

void Label(benchmark::State& state)
{
    state.SetLabel(std::to_string(state.range(0)) + " bodies, " + std::to_string(state.range(1)) +
                   " entities");
}

// One drag event: a small step there and back, so that the group stays in place.
void BM_TransformerApply(benchmark::State& state)
{
    const app::GroupPtr group = Fill(int(state.range(0)), int(state.range(1)));
    const app::TransformerPtr transformer = Begin(group);
    float dx = 0.01f;
    for (auto _ : state)
    {
        transformer->Apply(math::TMat2D<float>(1, 0, dx, 0));
        dx = -dx;
    }
    Label(state);
    app::Scene::GetInstance()->ClearScene();
}

void BM_TransformerConstruct(benchmark::State& state)
{
    const app::GroupPtr group = Fill(int(state.range(0)), int(state.range(1)));
    app::TransformerPtr transformer;
    for (auto _ : state)
    {
        transformer = Begin(group);
        state.PauseTiming();
        transformer = app::TransformerPtr();
        state.ResumeTiming();
    }
    Label(state);
    app::Scene::GetInstance()->ClearScene();
}

void BM_TransformerFinish(benchmark::State& state)
{
    const app::GroupPtr group = Fill(int(state.range(0)), int(state.range(1)));
    app::TransformerPtr transformer;
    for (auto _ : state)
    {
        state.PauseTiming();
        transformer = Begin(group);
        transformer->Apply(math::TMat2D<float>(1, 0, 0.01f, 0));
        state.ResumeTiming();
        transformer = app::TransformerPtr();
    }
    Label(state);
    app::Scene::GetInstance()->ClearScene();
}

void Series(benchmark::internal::Benchmark* bench)
{
    for (int entities : {1000, 10000})
        for (int moved : {20, 200})
            bench->Args({moved, entities});
    bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TransformerApply)->Apply(Series);
BENCHMARK(BM_TransformerConstruct)->Apply(Series);
BENCHMARK(BM_TransformerFinish)->Apply(Series);

} // namespace
