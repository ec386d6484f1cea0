#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "threads/ThreadPool.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The same scenes stepped by this engine and by Box2D 2.4.1 in one program, both worlds alive
// side by side: h = 0.01, gravity (0, -9.8), no sleeping, no continuous collision, friction
// and restitution 0.5 everywhere, no air. After both have settled they run in alternating
// blocks of steps, the order swapped every block, so that the load of the moment falls on both;
// the figure is the median of the per-block ratios, this engine's time over Box2D's.

namespace
{

using math::Vec2;
using Clock = std::chrono::steady_clock;

const float kStep = 0.01f;
const int kSettleSteps = 150;
const int kBlocks = 12;
const int kBlockSteps = 20;
const int kVelocityIterations = 10;
const int kBox2DPositionIterations = 3;
const float kFriction = 0.5f;
const float kRestitution = 0.5f;
const float kRadius = 0.25f;
const float kSpacing = 0.55f;

enum SceneKind
{
    SCENE_PYRAMID,
    SCENE_PILE,
};

// A body placed by the scene: a unit box or a circle of radius 0.25 at a point.
struct Piece
{
    bool box;
    Vec2 position;
};

struct Scene
{
    std::vector<Piece> pieces;
    // The pile's walls at x = 0 and at this x; none for the pyramid.
    float rightWall;
};

// A 40-row pyramid of 820 unit boxes on the ground, the rows a little apart.
Scene Pyramid()
{
    Scene scene{{}, 0};
    for (int row = 0; row < 40; ++row)
    {
        const int n = 40 - row;
        for (int i = 0; i < n; ++i)
            scene.pieces.push_back(
                {true, Vec2(1.05f * (float(i) - 0.5f * float(n - 1)) + 20, 0.5f + float(row))});
    }
    return scene;
}

// Circles in a box, packed as a real pile: every odd row shifted by half a spacing, every
// circle by a small fixed jitter, so that each rests on two below it.
Scene Pile(int count)
{
    const int columns = int(std::sqrt(2.5f * float(count)));
    const float rowHeight = kSpacing * 0.8660254f;
    std::mt19937 random(62);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
    Scene scene{{}, 2 * kRadius + kSpacing * (float(columns) - 0.5f) + 0.1f};
    for (int i = 0; i < count; ++i)
    {
        const int row = i / columns;
        const float shift = row % 2 ? 0.5f * kSpacing : 0;
        const float x = kRadius + 0.05f + shift + kSpacing * float(i % columns) + jitter(random);
        const float y = kRadius + 0.05f + rowHeight * float(row) + jitter(random);
        scene.pieces.push_back({false, Vec2(x, y)});
    }
    return scene;
}

// glibc's settings of the program's start: freed memory is kept for the next step.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A block's wall time and the processor time of all the process's threads in it.
struct Timing
{
    double wall;
    double cpu;
};

template <class World> Timing TimeBlock(World& world)
{
    const Clock::time_point start = Clock::now();
    const double cpuStart = ProcessSeconds();
    for (int i = 0; i < kBlockSteps; ++i)
        world.Step();
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            ProcessSeconds() - cpuStart};
}

class VexoWorld
{
public:
    VexoWorld(const Scene& scene, int numThreads) : m_sim(*physics::Simulation::GetInstance())
    {
        threads::ThreadPool::GetInstance()->SetNumThreads(numThreads);
        m_sim.m_timeDelta = kStep;
        m_sim.m_solveIter = kVelocityIterations;
        m_sim.m_airSwitch = false;
        m_sim.m_gravity = Vec2(0, -9.8f);
        AddStatic(new physics::Plane(math::Vec3(0, 1, 0)));
        if (scene.rightWall > 0)
        {
            AddStatic(new physics::Plane(math::Vec3(1, 0, 0)));
            AddStatic(new physics::Plane(math::Vec3(-1, 0, scene.rightWall)));
        }
        for (const Piece& piece : scene.pieces)
        {
            physics::GeomPtr shape;
            if (piece.box)
                shape = physics::GeomPtr(new physics::Box(Vec2(1, 1), piece.position));
            else
                shape = physics::GeomPtr(new physics::Circle(kRadius, piece.position));
            Add(shape, false);
        }
    }

    ~VexoWorld()
    {
        m_sim.Clear();
        for (const physics::BodyPtr& body : m_bodies)
            body->SetGeoms(physics::GeomSet());
        for (script::VariablePtr variable : m_sim.GetVariables())
            variable->ResetToDefault();
        m_sim.m_gravity = Vec2(0, 0);
        threads::ThreadPool::GetInstance()->SetNumThreads(1);
    }

    void Step() { m_sim.Step(true); }

    double Contacts() const { return double(m_sim.GetContacts().size()); }

    double MeanSpeed() const
    {
        double sum = 0;
        size_t n = 0;
        for (const physics::BodyPtr& body : m_bodies)
            if (!body->m_static)
            {
                sum += std::hypot(body->m_vel.x, body->m_vel.y);
                ++n;
            }
        return n ? sum / double(n) : 0;
    }

    // What the solver runs with, as this engine's settings name it.
    std::string Settings() const
    {
        char text[160];
        std::snprintf(text, sizeof text, "vexo: %d iterations, warm start %s x%.2f",
                      int(m_sim.m_solveIter.Get()), m_sim.m_warmStart.Get() ? "on" : "off",
                      double(m_sim.m_warmStartFactor.Get()));
        return text;
    }

private:
    void AddStatic(physics::Geom* geom) { Add(physics::GeomPtr(geom), true); }

    void Add(const physics::GeomPtr& shape, bool isStatic)
    {
        shape->SetFriction(kFriction);
        shape->SetRestitution(kRestitution);
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(shape);
        body->m_static = isStatic;
        m_sim.AddBody(body);
        m_bodies.push_back(body);
    }

    physics::Simulation& m_sim;
    std::vector<physics::BodyPtr> m_bodies;
};

class Box2DWorld
{
public:
    explicit Box2DWorld(const Scene& scene) : m_world(b2Vec2(0, -9.8f))
    {
        m_world.SetAllowSleeping(false);
        m_world.SetContinuousPhysics(false);
        b2FixtureDef fixture;
        fixture.friction = kFriction;
        fixture.restitution = kRestitution;
        b2BodyDef groundDef;
        b2Body* ground = m_world.CreateBody(&groundDef);
        const auto addEdge = [&](b2Vec2 a, b2Vec2 b)
        {
            b2EdgeShape edge;
            edge.SetTwoSided(a, b);
            fixture.shape = &edge;
            ground->CreateFixture(&fixture);
        };
        addEdge(b2Vec2(-1000, 0), b2Vec2(1000, 0));
        if (scene.rightWall > 0)
        {
            addEdge(b2Vec2(0, 0), b2Vec2(0, 1000));
            addEdge(b2Vec2(scene.rightWall, 0), b2Vec2(scene.rightWall, 1000));
        }
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        fixture.density = 2;
        for (const Piece& piece : scene.pieces)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(piece.position.x, piece.position.y);
            b2Body* body = m_world.CreateBody(&def);
            fixture.shape = piece.box ? static_cast<b2Shape*>(&box) : &circle;
            body->CreateFixture(&fixture);
        }
    }

    void Step() { m_world.Step(kStep, kVelocityIterations, kBox2DPositionIterations); }

    // Touching manifold points, which match this engine's contacts one for one.
    double Contacts()
    {
        int points = 0;
        for (b2Contact* c = m_world.GetContactList(); c; c = c->GetNext())
            if (c->IsTouching())
                points += c->GetManifold()->pointCount;
        return points;
    }

    double MeanSpeed()
    {
        double sum = 0;
        size_t n = 0;
        for (b2Body* body = m_world.GetBodyList(); body; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody)
            {
                sum += body->GetLinearVelocity().Length();
                ++n;
            }
        return n ? sum / double(n) : 0;
    }

private:
    b2World m_world;
};

struct Spread
{
    double median;
    double low;
    double high;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// Both engines on one scene; ratios are this engine's time over Box2D's, per block.
// Arguments: the scene, its body count (piles only) and this engine's "numThreads".
void BM_PhysicsAgainstBox2D(benchmark::State& state)
{
    KeepFreedMemory();
    const SceneKind kind = SceneKind(state.range(0));
    const Scene scene = kind == SCENE_PYRAMID ? Pyramid() : Pile(int(state.range(1)));
    VexoWorld vexo(scene, int(state.range(2)));
    Box2DWorld box2d(scene);
    for (int i = 0; i < kSettleSteps; ++i)
    {
        vexo.Step();
        box2d.Step();
    }
    std::vector<double> ours, peer, wallRatios, cpuRatios;
    for (auto _ : state)
    {
        for (int block = 0; block < kBlocks; ++block)
        {
            Timing a, b;
            if (block % 2 == 0)
            {
                a = TimeBlock(vexo);
                b = TimeBlock(box2d);
            }
            else
            {
                b = TimeBlock(box2d);
                a = TimeBlock(vexo);
            }
            ours.push_back(a.wall);
            peer.push_back(b.wall);
            wallRatios.push_back(a.wall / b.wall);
            cpuRatios.push_back(a.cpu / b.cpu);
        }
        state.SetIterationTime(SpreadOf(ours).median * kBlocks);
    }
    const double perStepMs = 1000.0 / kBlockSteps;
    const Spread wall = SpreadOf(wallRatios);
    const Spread cpu = SpreadOf(cpuRatios);
    state.counters["bodies"] = double(scene.pieces.size());
    state.counters["vexo_ms"] = SpreadOf(ours).median * perStepMs;
    state.counters["box2d_ms"] = SpreadOf(peer).median * perStepMs;
    state.counters["ratio"] = wall.median;
    state.counters["ratio_lo"] = wall.low;
    state.counters["ratio_hi"] = wall.high;
    state.counters["cpu_ratio"] = cpu.median;
    state.counters["cpu_ratio_lo"] = cpu.low;
    state.counters["cpu_ratio_hi"] = cpu.high;
    state.counters["vexo_contacts"] = vexo.Contacts();
    state.counters["box2d_points"] = box2d.Contacts();
    state.counters["vexo_speed"] = vexo.MeanSpeed();
    state.counters["box2d_speed"] = box2d.MeanSpeed();
    char box2dSettings[96];
    std::snprintf(box2dSettings, sizeof box2dSettings,
                  "; box2d: %d velocity + %d position iterations, warm start", kVelocityIterations,
                  kBox2DPositionIterations);
    state.SetLabel(vexo.Settings() + box2dSettings + "; no sleeping, no continuous collision");
}
BENCHMARK(BM_PhysicsAgainstBox2D)
    ->ArgNames({"scene", "bodies", "threads"})
    ->ArgsProduct({{SCENE_PYRAMID}, {820}, {1, 2, 4}})
    ->ArgsProduct({{SCENE_PILE}, {1000, 5000, 10000, 20000}, {1, 2, 4}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
