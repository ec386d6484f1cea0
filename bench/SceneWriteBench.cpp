#include "AgainstPeer.h"
#include "BenchScene.h"
#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "physics/water/Particle.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/ReflectedSerializer.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// Saving a scene of mixed kinds (boxes, circles, 100-vertex polygons, hinges and pens) with
// water, against the configuration writer on the same values published as objects of the root
// scope, each entity's table one object: the same value printer and the same file write. The
// time must grow linearly in entities + polygon vertices + particles; "per_item" is the time
// per item, and should stay flat across the series.

namespace
{

using math::Vec2;

const int kPolygonVertices = 100;

void PublishOnce(const char* name, script::Reflected* object)
{
    if (!script::Parser::GetInstance()->GetRootScope()->HasVariable(name))
        script::Reflected::Publish(script::ReflectedPtr(object));
}

// A circle of 100 vertices, shared by every polygon as meshes of equal outlines are.
physics::PolygonMeshPtr RoundMesh()
{
    math::Vec2List outline;
    for (int i = 0; i < kPolygonVertices; ++i)
    {
        const float angle = 2 * float(M_PI) * float(i) / kPolygonVertices;
        outline.push_back(Vec2(0.4f * std::cos(angle), 0.4f * std::sin(angle)));
    }
    return physics::MakePolygonMesh({outline}, physics::PolygonMesh::LAZY_MAPS, nullptr);
}

// Groups of five on a grid, a metre apart: a box and a circle joined by a hinge, a polygon
// with a pen on it. Answers the number of items: entities and polygon vertices.
size_t FillScene(app::Scene& scene, int entities)
{
    const physics::PolygonMeshPtr mesh = RoundMesh();
    const size_t vertices = mesh->GetSurfaces()[0].size();
    size_t items = 0;
    const int columns = int(std::sqrt(float(entities))) + 1;
    for (int i = 0; i + 5 <= entities; i += 5)
    {
        const Vec2 at(3.0f * float((i / 5) % columns), 3.0f * float((i / 5) / columns));
        const util::SharedPtr<app::BoxEntity> box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), at))));
        const util::SharedPtr<app::CircleEntity> circle(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, at + Vec2(1, 0)))));
        const util::SharedPtr<physics::Polygon> shape(
            new physics::Polygon(mesh, at + Vec2(0, 1.5f)));
        const util::SharedPtr<app::PolyEntity> polygon(new app::PolyEntity(shape));
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.2f));
        const util::SharedPtr<app::TracerEntity> pen(new app::TracerEntity(0.2f));
        for (const app::EntityPtr& entity :
             {app::EntityPtr(box), app::EntityPtr(circle), app::EntityPtr(polygon),
              app::EntityPtr(hinge), app::EntityPtr(pen)})
            scene.AddEntity(entity);
        hinge->AttachToGeoms(at + Vec2(0.5f, 0), at + Vec2(0.5f, 0));
        pen->AttachAt(at + Vec2(0.1f, 1.5f));
        items += 5 + vertices;
    }
    return items;
}

void FillWater(physics::Simulation& sim, int particles)
{
    const int columns = int(std::sqrt(float(particles))) + 1;
    for (int i = 0; i < particles; ++i)
        sim.AddParticle(physics::ParticlePtr(new physics::Particle(
            Vec2(-0.1f * float(i % columns), -0.1f * float(i / columns)), Vec2(0.5f, 0))));
}

// The values the scene text holds, as configuration: one root object per entity with its
// table's entries, and one for the water.
class SameValuesAsConfig
{
public:
    explicit SameValuesAsConfig(const app::Scene& scene)
    {
        for (const app::EntityPtr& entity : scene.m_entityList)
        {
            script::ReflectedSerializer table;
            if (const app::PolyEntity* polygon = dynamic_cast<const app::PolyEntity*>(entity.Get()))
                table.SetObject("surfaces",
                                script::ToObject(polygon->GetPolygon()->GetMesh()->GetSurfaces()));
            entity->Serialize(table);
            Publish(table);
        }
        const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
        if (particles.empty())
            return;
        math::Vec2List positions;
        math::Vec2List velocities;
        for (const physics::ParticlePtr& particle : particles)
        {
            positions.push_back(particle->m_pos);
            velocities.push_back(particle->m_vel);
        }
        script::ReflectedSerializer water;
        water.SetObject("vecs", script::ToObject(positions));
        water.SetObject("vels", script::ToObject(velocities));
        Publish(water);
    }
    ~SameValuesAsConfig()
    {
        for (const util::String& name : m_names)
            script::Parser::GetInstance()->GetRootScope()->RemoveVariable(name);
    }
    SameValuesAsConfig(const SameValuesAsConfig&) = delete;
    SameValuesAsConfig& operator=(const SameValuesAsConfig&) = delete;

private:
    void Publish(const script::ReflectedSerializer& table)
    {
        m_names.push_back("Saved" + std::to_string(m_names.size()));
        const script::ReflectedPtr object(new script::Reflected(m_names.back(), nullptr));
        for (const auto& entry : table.GetValues())
            object->AddVariable(entry.first, entry.second);
        script::Parser::GetInstance()->GetRootScope()->AddReflectedChild(object);
    }

    std::vector<util::String> m_names;
};

void BM_SaveScene(benchmark::State& state)
{
    PublishOnce("Sim", physics::Simulation::GetInstance());
    PublishOnce("Scene", app::Scene::GetInstance());
    PublishOnce("App", app::App::GetInstance());
    PublishOnce("FileInfo", app::FileInfo::GetInstance());
    app::Scene& scene = *app::Scene::GetInstance();
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    scene.RemoveAllEntities();
    sim.ClearParticles();
    const int particles = int(state.range(1));
    const size_t items = FillScene(scene, int(state.range(0))) + size_t(particles);
    FillWater(sim, particles);

    const std::string base = "/tmp/vexo_bench_" + std::to_string(getpid());
    const std::string scenePath = base + "_scene.vxn";
    const std::string configPath = base + "_scene.cfg";
    {
        const SameValuesAsConfig config(scene);
        benchpeer::RunAgainstPeer(
            state, [&] { app::Serializer::GetInstance()->SaveScene(scenePath); },
            [&] { script::Parser::GetInstance()->SaveConfig(configPath); });
    }
    state.counters["items"] = double(items);
    state.counters["per_item"] = benchmark::Counter(
        double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::remove(scenePath.c_str());
    std::remove(configPath.c_str());
    scene.ClearScene();
    sim.ClearParticles();
}
BENCHMARK(BM_SaveScene)
    ->ArgNames({"entities", "particles"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 10000})
    ->Args({10000, 100000})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Saving a scene of boxes against its floor: the same bytes written as the save writes a file,
// to a temporary name, synced and renamed. The ratio must stay flat across the series.
void BM_SaveBoxesAgainstFileWrite(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    benchscene::FillBoxes(int(state.range(0)));
    const std::string base = "/tmp/vexo_bench_" + std::to_string(getpid());
    const std::string scenePath = base + "_boxes.vxn";
    const std::string floorPath = base + "_boxes_floor.vxn";
    app::Serializer& serializer = *app::Serializer::GetInstance();
    serializer.SaveScene(scenePath);
    const util::String text = app::Serializer::MakeSceneText();
    util::FileSystem& files = *util::FileSystem::GetInstance();
    // The wall clock too: the floor is mostly the wait for the disk, which processor time
    // leaves out.
    std::vector<double> oursWall;
    std::vector<double> floorWall;
    const auto timed = [](std::vector<double>& seconds, auto work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    benchpeer::RunAgainstPeer(
        state, [&] { timed(oursWall, [&] { serializer.SaveScene(scenePath); }); },
        [&] { timed(floorWall, [&] { files.WriteTextFile(floorPath, text); }); });
    const double oursWallMedian = benchpeer::Median(oursWall);
    const double floorWallMedian = benchpeer::Median(floorWall);
    state.counters["ours_wall_ms"] = oursWallMedian * 1e3;
    state.counters["peer_wall_ms"] = floorWallMedian * 1e3;
    state.counters["wall_ratio"] = floorWallMedian > 0 ? oursWallMedian / floorWallMedian : 0;
    if (files.ReadTextFile(scenePath) != text)
        state.SkipWithError("the save wrote other bytes than its floor");
    state.counters["bytes"] = double(text.size());
    std::remove(scenePath.c_str());
    std::remove(floorPath.c_str());
    app::Scene::GetInstance()->ClearScene();
    app::Scene::GetInstance()->RemoveAllEntities();
}
BENCHMARK(BM_SaveBoxesAgainstFileWrite)
    ->ArgName("boxes")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
