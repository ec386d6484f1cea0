#include "AgainstPeer.h"
#include "BenchScene.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Polygon.h"
#include "physics/water/Particle.h"
#include "rendering/ImageManager.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

// A whole scene saved and loaded through the program's own paths, as text (".vxn") and as an
// archive (".vxz", without a thumbnail): boxes, circles and polygons in equal parts, every
// fiftieth entity a hinge or spring attached by position, five textures; the last row adds
// 100 000 water particles. The reference is the parser on the same text: parse it and run it
// with stand-in creators that only read each statement's record, so that a load's time less
// the reference is what the creators add. Every time is also given per entity, which must
// stay flat across 100, 1000 and 10 000.

namespace
{

using math::Vec2;

const int kTextureCount = 5;
const char* const kCreators[] = {
    "addPlane", "addCircle",   "addPolygon", "addBox",   "addFixjoint", "addHinge", "addSpring",
    "addPen",   "addLaserPen", "addWater",   "addGroup", "addWidget",   "setFilter"};

std::string TextureName(int i)
{
    return "tex" + std::to_string(i) + ".png";
}

// A work directory with the five texture files, removed at the end.
struct WorkDir
{
    WorkDir()
    {
        char pattern[] = "/tmp/vexo-saveloadbench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        dir = made ? made : "/tmp";
        util::FileSystem* files = util::FileSystem::GetInstance();
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        files->SetWorkDir(dir + "/");
        files->CreateDirectories(files->GetTextureDir());
        std::mt19937 random(5);
        for (int i = 0; i < kTextureCount; ++i)
        {
            std::string bytes(4096, '\0');
            for (char& byte : bytes)
                byte = char(random());
            files->WriteBinaryFile(files->GetTextureDir() + TextureName(i), bytes.data(),
                                   bytes.size());
        }
    }
    ~WorkDir()
    {
        util::FileSystem::GetInstance()->ClearExtraFiles();
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
    std::string dir;
};

// Shapes on a grid two apart; every fiftieth entity a joint found under its point, joining the
// shape there to the world.
void FillScene(int entities, int particles)
{
    app::Scene& scene = *app::Scene::GetInstance();
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    sim.ClearParticles();
    const physics::PolygonPtr square = physics::CreateBoxPolygon(-0.5f, -0.5f, 0.5f, 0.5f);
    std::vector<Vec2> jointPoints;
    int shapes = 0;
    for (int i = 0; i < entities; ++i)
    {
        const Vec2 at(2.0f * float(shapes % 100), 2.0f * float(shapes / 100));
        if (i % 50 == 49)
        {
            jointPoints.push_back(at - Vec2(2, 0));
            continue;
        }
        app::EntityPtr shape;
        if (shapes % 3 == 0)
            shape = app::EntityPtr(new app::BoxEntity(
                util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), at))));
        else if (shapes % 3 == 1)
            shape = app::EntityPtr(new app::CircleEntity(
                util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, at))));
        else
            shape = app::EntityPtr(new app::PolyEntity(
                physics::PolygonPtr(new physics::Polygon(square->GetMesh(), at))));
        if (shapes % 7 == 0)
            shape->FindVariable("texture")->SetValue(
                script::ToObject(TextureName(shapes % kTextureCount)));
        scene.AddEntity(shape);
        ++shapes;
    }
    for (size_t j = 0; j < jointPoints.size(); ++j)
    {
        app::JointEntityPtr joint;
        if (j % 2)
            joint = app::JointEntityPtr(new app::SpringEntity(0.2f));
        else
            joint = app::JointEntityPtr(new app::HingeEntity(0.2f));
        scene.AddEntity(joint);
        joint->AttachToGeoms(jointPoints[j], jointPoints[j] + Vec2(0.1f, 0.1f));
    }
    const int columns = int(std::sqrt(float(particles))) + 1;
    for (int i = 0; i < particles; ++i)
        sim.AddParticle(physics::ParticlePtr(new physics::Particle(
            Vec2(-0.1f * float(i % columns), -10 - 0.1f * float(i / columns)), Vec2(0.5f, 0))));
}

// "Bench" with every creator's name, each reading its statement's record and making nothing.
void PublishStandIns()
{
    const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
    if (root->HasVariable("Bench"))
        return;
    const script::ReflectedPtr standIn(new script::Reflected("Bench", nullptr));
    for (const char* name : kCreators)
        standIn->AddCmd1(name,
                         [](const script::ObjectPtr& argument, const script::Settings& settings)
                         {
                             script::ReflectedSerializer record;
                             app::ReadRecord(argument, settings, record);
                             return script::ObjectPtr(new script::Void());
                         });
    script::Reflected::Publish(standIn);
}

// The text with the creators' calls sent to the stand-ins.
std::string WithStandIns(std::string text)
{
    for (const char* name : kCreators)
    {
        const std::string from = std::string("Scene.") + name + " {";
        const std::string to = std::string("Bench.") + name + " {";
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    }
    return text;
}

template <class F> double Seconds(F work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SceneSaveAndLoad(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    PublishStandIns();
    const WorkDir work;
    const int entities = int(state.range(0));
    const int particles = int(state.range(1));
    app::Serializer& serializer = *app::Serializer::GetInstance();
    script::Parser& parser = *script::Parser::GetInstance();
    const std::string text = work.dir + "/scene.vxn";
    const std::string archive = work.dir + "/scene.vxz";
    double saveText = 0, saveArchive = 0, loadText = 0, loadArchive = 0, reference = 0;
    for (auto _ : state)
    {
        FillScene(entities, particles);
        saveText += Seconds([&] { serializer.SaveScene(text); });
        saveArchive += Seconds([&] { serializer.SaveScene(archive); });
        const std::string standIns = WithStandIns(app::Serializer::MakeSceneText());
        reference += Seconds(
            [&]
            {
                const script::CodeBlockPtr code =
                    parser.ParseSceneCode(standIns, "reference", "reference");
                parser.Execute(code);
            });
        loadText += Seconds([&] { serializer.Load(text, false); });
        loadArchive += Seconds([&] { serializer.Load(archive, false); });
        if (int(app::Scene::GetInstance()->m_entityList.size()) != entities ||
            int(physics::Simulation::GetInstance()->GetParticles().size()) != particles)
            state.SkipWithError("the loaded scene is not the saved one");
        state.SetIterationTime(saveText + saveArchive + loadText + loadArchive);
    }
    const double runs = double(state.iterations());
    const auto perEntity = [&](double seconds) { return 1e6 * seconds / runs / entities; };
    state.counters["saveVxn_us"] = perEntity(saveText);
    state.counters["saveVxz_us"] = perEntity(saveArchive);
    state.counters["loadVxn_us"] = perEntity(loadText);
    state.counters["loadVxz_us"] = perEntity(loadArchive);
    state.counters["parseRun_us"] = perEntity(reference);
    state.counters["creatorShare"] = loadText > 0 ? (loadText - reference) / loadText : 0;
    app::Scene::GetInstance()->ClearScene();
    physics::Simulation::GetInstance()->ClearParticles();
    serializer.BeginReading();
    rendering::ImageManager::GetInstance()->ClearCache();
}
BENCHMARK(BM_SceneSaveAndLoad)
    ->ArgNames({"entities", "particles"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 100000})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A scene of boxes only, loaded from its text file (".vxn") against what reading and parsing
// the same file costs: the load's time over the parse's is what making the entities adds.
void BM_BoxSceneLoad(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    const WorkDir work;
    const int boxes = int(state.range(0));
    app::Serializer& serializer = *app::Serializer::GetInstance();
    const std::string path = work.dir + "/boxes.vxn";
    benchscene::FillBoxes(boxes);
    serializer.SaveScene(path);
    app::Scene::GetInstance()->RemoveAllEntities();
    const auto load = [&] { serializer.Load(path, false); };
    const auto readAndParse = [&]
    {
        const util::String text = util::FileSystem::GetInstance()->ReadTextFile(path);
        benchmark::DoNotOptimize(
            script::Parser::GetInstance()->ParseSceneCode(text, "boxes", path).Get());
    };
    benchpeer::RunAgainstPeer(state, load, readAndParse);
    if (int(app::Scene::GetInstance()->m_entityList.size()) != boxes)
        state.SkipWithError("the loaded scene is not the saved one");
    benchscene::CountPer(state, "per_box", boxes);
    app::Scene::GetInstance()->RemoveAllEntities();
    serializer.BeginReading();
}
BENCHMARK(BM_BoxSceneLoad)
    ->ArgName("boxes")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// An empty scene loaded over a loaded scene of boxes, against the same load over an empty
// scene: what the old scene's going costs the next load.
void BM_EmptyLoadAfterBigScene(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    const WorkDir work;
    const int boxes = int(state.range(0));
    app::Serializer& serializer = *app::Serializer::GetInstance();
    const std::string big = work.dir + "/boxes.vxn";
    const std::string empty = work.dir + "/empty.vxn";
    benchscene::FillBoxes(boxes);
    serializer.SaveScene(big);
    app::Scene::GetInstance()->RemoveAllEntities();
    serializer.SaveScene(empty);
    const auto loadEmpty = [&] { serializer.Load(empty, false); };
    benchpeer::RunAgainstPeer(state, loadEmpty, loadEmpty, [&] { serializer.Load(big, false); });
    if (!app::Scene::GetInstance()->m_entityList.empty())
        state.SkipWithError("the empty scene is not empty");
    serializer.BeginReading();
}
BENCHMARK(BM_EmptyLoadAfterBigScene)
    ->ArgName("boxes")
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
