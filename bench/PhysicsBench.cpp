#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "threads/ThreadPool.h"
#include "util/Time.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// The same scenes stepped by this engine and by Box2D 2.4.1, side by side: 10 solver
// iterations in both, h = 0.01, gravity (0, -9.8), no sleeping, no continuous collision,
// friction 0.5 and restitution 0.5 everywhere, no air. 100 settling steps, then the median of
// five blocks of steps.

namespace
{

using math::Vec2;

const float kStep = 0.01f;
const int kSettleSteps = 100;
const int kBlocks = 5;
const int kBlockSteps = 50;
const float kFriction = 0.5f;
const float kRestitution = 0.5f;

enum SceneKind
{
    SCENE_PYRAMID,
    SCENE_CIRCLES,
};

// A body placed by the scene: a unit box or a circle of radius 0.25 at a point.
struct Piece
{
    bool box;
    Vec2 position;
};

// A 40-row pyramid of 820 unit boxes on the ground, the rows a little apart.
std::vector<Piece> PyramidPieces()
{
    std::vector<Piece> pieces;
    for (int row = 0; row < 40; ++row)
    {
        const int n = 40 - row;
        for (int i = 0; i < n; ++i)
            pieces.push_back(
                {true, Vec2(1.05f * (float(i) - 0.5f * float(n - 1)) + 20, 0.5f + float(row))});
    }
    return pieces;
}

// 1000 circles of radius 0.25, 70 to a row and 0.55 apart, between walls at x = 0 and 39.
std::vector<Piece> CirclePieces()
{
    std::vector<Piece> pieces;
    for (int i = 0; i < 1000; ++i)
        pieces.push_back({false, Vec2(0.5f + 0.55f * float(i % 70), 0.5f + 0.55f * float(i / 70))});
    return pieces;
}

const float kRightWall = 39;

// Milliseconds per step of the median block.
template <class StepFunction> double MedianStepMs(StepFunction step)
{
    for (int i = 0; i < kSettleSteps; ++i)
        step();
    std::vector<double> blocks;
    for (int b = 0; b < kBlocks; ++b)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlockSteps; ++i)
            step();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        blocks.push_back(took.count() / kBlockSteps);
    }
    std::sort(blocks.begin(), blocks.end());
    return blocks[kBlocks / 2];
}

struct Figures
{
    double ms;
    double contacts;
};

Figures RunVexo(SceneKind kind)
{
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    threads::ThreadPool::GetInstance()->SetNumThreads(1);
    sim.m_timeDelta = kStep;
    sim.m_solveIter = 10;
    sim.m_airSwitch = false;
    sim.m_gravity = Vec2(0, -9.8f);
    std::vector<physics::BodyPtr> bodies;
    const auto addStatic = [&](physics::Geom* geom)
    {
        const physics::GeomPtr shape(geom);
        shape->SetFriction(kFriction);
        shape->SetRestitution(kRestitution);
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(shape);
        body->m_static = true;
        sim.AddBody(body);
        bodies.push_back(body);
    };
    addStatic(new physics::Plane(math::Vec3(0, 1, 0)));
    if (kind == SCENE_CIRCLES)
    {
        addStatic(new physics::Plane(math::Vec3(1, 0, 0)));
        addStatic(new physics::Plane(math::Vec3(-1, 0, kRightWall)));
    }
    for (const Piece& piece : kind == SCENE_PYRAMID ? PyramidPieces() : CirclePieces())
    {
        physics::GeomPtr shape;
        if (piece.box)
            shape = physics::GeomPtr(new physics::Box(Vec2(1, 1), piece.position));
        else
            shape = physics::GeomPtr(new physics::Circle(0.25f, piece.position));
        shape->SetFriction(kFriction);
        shape->SetRestitution(kRestitution);
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(shape);
        sim.AddBody(body);
        bodies.push_back(body);
    }
    Figures figures;
    figures.ms = MedianStepMs([&sim] { sim.Step(true); });
    figures.contacts = double(sim.GetContacts().size());
    sim.Clear();
    for (const physics::BodyPtr& body : bodies)
        body->SetGeoms(physics::GeomSet());
    for (script::VariablePtr variable : sim.GetVariables())
        variable->ResetToDefault();
    sim.m_gravity = Vec2(0, 0);
    return figures;
}

Figures RunBox2D(SceneKind kind)
{
    b2World world(b2Vec2(0, -9.8f));
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);
    b2FixtureDef fixture;
    fixture.friction = kFriction;
    fixture.restitution = kRestitution;
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    const auto addEdge = [&](b2Vec2 a, b2Vec2 b)
    {
        b2EdgeShape edge;
        edge.SetTwoSided(a, b);
        fixture.shape = &edge;
        ground->CreateFixture(&fixture);
    };
    addEdge(b2Vec2(-1000, 0), b2Vec2(1000, 0));
    if (kind == SCENE_CIRCLES)
    {
        addEdge(b2Vec2(0, 0), b2Vec2(0, 1000));
        addEdge(b2Vec2(kRightWall, 0), b2Vec2(kRightWall, 1000));
    }
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    fixture.density = 2;
    for (const Piece& piece : kind == SCENE_PYRAMID ? PyramidPieces() : CirclePieces())
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(piece.position.x, piece.position.y);
        b2Body* body = world.CreateBody(&def);
        fixture.shape = piece.box ? static_cast<b2Shape*>(&box) : &circle;
        body->CreateFixture(&fixture);
    }
    Figures figures;
    figures.ms = MedianStepMs([&world] { world.Step(kStep, 10, 3); });
    int contacts = 0;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching())
            contacts += c->GetManifold()->pointCount;
    figures.contacts = contacts;
    return figures;
}

// Both engines on one scene; the ratio is this engine's time over Box2D's.
void BM_PhysicsAgainstBox2D(benchmark::State& state)
{
    const SceneKind kind = SceneKind(state.range(0));
    Figures vexo = {0, 0};
    Figures box2d = {0, 0};
    for (auto _ : state)
    {
        vexo = RunVexo(kind);
        box2d = RunBox2D(kind);
        state.SetIterationTime((vexo.ms + box2d.ms) / 1000);
    }
    state.counters["vexo_ms"] = vexo.ms;
    state.counters["box2d_ms"] = box2d.ms;
    state.counters["ratio"] = vexo.ms / box2d.ms;
    state.counters["vexo_contacts"] = vexo.contacts;
    state.counters["box2d_points"] = box2d.contacts;
}
BENCHMARK(BM_PhysicsAgainstBox2D)
    ->ArgName("scene")
    ->Arg(SCENE_PYRAMID)
    ->Arg(SCENE_CIRCLES)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
