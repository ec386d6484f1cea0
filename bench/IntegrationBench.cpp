#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "threads/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using math::Vec2;

// Bodies of one box each on a grid, all moving and turning; the world holds them.
std::vector<physics::BodyPtr> AddMovingBodies(physics::Simulation& sim, int count)
{
    std::vector<physics::BodyPtr> bodies;
    bodies.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const physics::BodyPtr body(new physics::Body());
        body->SetGeom(physics::GeomPtr(
            new physics::Box(Vec2(0.5f, 0.5f), Vec2(float(i % 100), float(i / 100)))));
        body->m_vel = Vec2(0.1f * float(i % 7), -0.2f);
        body->m_angVel = 0.01f * float(i % 13);
        sim.AddBody(body);
        bodies.push_back(body);
    }
    return bodies;
}

// The moving bodies in the world at a thread count, the step's objects collected; all go at
// the end.
struct MovingWorld
{
    MovingWorld(int numThreads, int count)
        : sim(*physics::Simulation::GetInstance()), pool(*threads::ThreadPool::GetInstance()),
          bodies(AddMovingBodies(sim, count))
    {
        pool.SetNumThreads(numThreads);
        sim.CollectStepObjects();
    }
    ~MovingWorld()
    {
        pool.SetNumThreads(1);
        sim.Clear();
        // Bodies and shapes hold each other.
        for (const physics::BodyPtr& body : bodies)
            body->SetGeoms(physics::GeomSet());
    }

    physics::Simulation& sim;
    threads::ThreadPool& pool;
    std::vector<physics::BodyPtr> bodies;
};

// One step's position integration at the thread count given; with 2 or more threads and more
// than 100 objects it runs on the pool. 200 bodies show what handing out the chunks costs.
void BM_IntegratePosition(benchmark::State& state)
{
    const int count = int(state.range(1));
    MovingWorld world(int(state.range(0)), count);
    // A thread signals its chunk before it clears its work flag, so it may still look busy
    // to the next integration: the counter shows how many chunks the integrations got.
    double idleSum = 0;
    for (auto _ : state)
    {
        if (state.range(0) >= 2)
            idleSum += double(world.pool.GetIdleThreadCount());
        world.sim.IntegratePosition(0.01f);
    }
    state.counters["idleThreads"] = idleSum / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_IntegratePosition)
    ->ArgNames({"threads", "bodies"})
    ->ArgsProduct({{1, 2, 4}, {200, 1000, 5000, 20000}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same integration after this thread has written every body, as the serial solver does
// in a step: each body a pooled thread moves must first come over from this thread's cache,
// and goes back at the next write. Timed together with the writes, so the 1-thread row is
// the serial step's share of both.
void BM_IntegratePositionAfterSerialWrites(benchmark::State& state)
{
    const int count = int(state.range(1));
    MovingWorld world(int(state.range(0)), count);
    float sign = 1;
    for (auto _ : state)
    {
        for (const physics::BodyPtr& body : world.bodies)
            body->m_angVel = -body->m_angVel;
        sign = -sign;
        world.sim.IntegratePosition(0.01f * sign);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_IntegratePositionAfterSerialWrites)
    ->ArgNames({"threads", "bodies"})
    ->ArgsProduct({{1, 2, 4}, {1000, 5000, 20000}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
