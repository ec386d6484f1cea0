/*
 * Times the narrow phase over one dense pile of mixed shapes, serially and on a thread pool. The
 * pile fills the simulation singleton and updates the broad phase once, so the iterations of a run
 * collide the same pairs. Each iteration makes the shapes stale and, with several threads, waits
 * for the pool before the clock starts; the contacts are deleted after it stops. The one-thread
 * row leaves its mean time in a variable at namespace scope, from which later rows work out their
 * speedup, so it has to run first.
 */
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/collision/BroadPhase.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/constraint/Contact.h"
#include "physics/mesh/PolygonManager.h"
#include "threads/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <SDL_timer.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using math::Vec2;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

math::Vec2List Star(int points, float outer, float inner)
{
    math::Vec2List star;
    // Corners alternate between the outer and inner radius at equal angles: 6 points give 12
    // corners, 30 degrees apart, starting with an outer one on the x axis.
    for (int k = 0; k < 2 * points; ++k)
    {
        const float angle = 3.1415927f * float(k) / float(points);
        star.push_back((k % 2 ? inner : outer) * Vec2(std::cos(angle), std::sin(angle)));
    }
    return star;
}

// 5000 boxes, circles and polygons of about unit size in 50 staggered rows on the floor,
// each sinking a little into its neighbours, as a pile at rest does.
struct SettledPile
{
    SettledPile()
    {
        physics::Simulation& sim = *physics::Simulation::GetInstance();
        physics::PolygonManager& cache = *physics::PolygonManager::GetInstance();
        meshes.push_back(cache.Create(geom::SurfaceList{Star(6, 0.52f, 0.4f)}, 0));
        meshes.push_back(cache.Create(geom::SurfaceList{Star(3, 0.52f, 0.3f)}, 0));
        // The fixed seed gives every run the same tilts, so rows with different thread counts
        // collide the same pile.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> tilt(-0.1f, 0.1f);
        Add(physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, 0))), true);
        for (int i = 0; i < 5000; ++i)
        {
            // Shape 150 falls in row 1, column 50 and stands at (49.49, 1.45); odd rows shift by
            // half a column. Untilted unit boxes 0.98 apart would overlap by 0.02.
            const int row = i / 100;
            const int column = i % 100;
            const Vec2 p(0.98f * float(column) + 0.49f * float(row % 2),
                         0.49f + 0.96f * float(row));
            physics::GeomPtr geom;
            // Kinds take turns by index, and the polygons alternate between the two shared meshes:
            // shape 2 gets the first, shape 5 the second.
            if (i % 3 == 0)
                geom = physics::GeomPtr(new physics::Box(Vec2(1, 1), Vec2()));
            else if (i % 3 == 1)
                geom = physics::GeomPtr(new physics::Circle(0.5f, Vec2()));
            else
                geom = physics::GeomPtr(new physics::Polygon(meshes[size_t(i / 3) % 2]));
            const float angle = tilt(random);
            geom->SetTransform(physics::PoseTransform(p, angle), angle);
            Add(geom, false);
        }
        // The pairs are found once, after all bodies are in; restaling puts shapes back where they
        // were, so the pairs still fit.
        sim.GetBroadPhase()->Update();
    }

    ~SettledPile()
    {
        physics::Simulation::GetInstance()->Clear();
        // Bodies and shapes hold each other, so the sets are emptied to break the cycle and let
        // both go.
        for (const physics::BodyPtr& body : bodies)
            body->SetGeoms(physics::GeomSet());
    }

    void Add(const physics::GeomPtr& geom, bool isStatic)
    {
        const physics::BodyPtr body(new physics::Body());
        physics::GeomSet set;
        set.insert(geom);
        body->SetGeoms(set);
        body->m_static = isStatic;
        physics::Simulation::GetInstance()->AddBody(body);
        bodies.push_back(body);
        geoms.push_back(geom);
    }

    // Places every shape again where it stands, as a step does, which leaves the polygons'
    // world data to be built again.
    void Restale()
    {
        for (const physics::GeomPtr& geom : geoms)
            geom->SetTransform(geom->GetWorldTransform(), geom->m_angle);
    }

    std::vector<physics::PolygonMeshPtr> meshes;
    std::vector<physics::BodyPtr> bodies;
    std::vector<physics::GeomPtr> geoms;
};

// A thread still leaving its last item counts as busy; a step has other work in between.
void WaitForIdleThreads(int numThreads)
{
    const threads::ThreadPool& pool = *threads::ThreadPool::GetInstance();
    // Gives up after 10000 waits of at least 1 ms each, some ten seconds, and the caller isn't
    // told whether the threads became idle.
    for (int i = 0; i < 10000 && pool.GetIdleThreadCount() < size_t(numThreads); ++i)
        SDL_Delay(1);
}

void UseThreads(int numThreads)
{
    threads::ThreadPool::GetInstance()->SetNumThreads(numThreads);
    WaitForIdleThreads(numThreads);
}

// Mean seconds per iteration of the one-thread row; while it is 0, no speedup is reported.
double s_oneThreadSeconds = 0;

// The narrow phase of the pile with the polygons' world data stale, as after every step:
// serial at 1 thread, else parallel, whose "Polygon precalc" is timed on its own first.
void BM_NarrowPhasePile(benchmark::State& state)
{
    const int numThreads = int(state.range(0));
    SettledPile pile;
    UseThreads(numThreads);
    const physics::GeomPairSet& pairs =
        physics::Simulation::GetInstance()->GetBroadPhase()->GetPairs();
    physics::FastContactList contacts;
    double precalcSeconds = 0;
    double totalSeconds = 0;
    size_t chunks = 0;
    size_t serialRuns = 0;
    size_t contactCount = 0;
    for (auto _ : state)
    {
        pile.Restale();
        if (numThreads > 1)
            WaitForIdleThreads(numThreads);
        const Clock::time_point start = Clock::now();
        if (numThreads == 1)
            physics::NarrowPhase::Collide(pairs, contacts);
        else
        {
            // Shapes are prepared before the pairs are handed out. The clock is already running,
            // so this time counts both in precalc_us and in the iteration's total.
            for (const physics::GeomPtr& geom : pile.geoms)
                geom->Precalc();
            precalcSeconds += Seconds(start);
            chunks = physics::NarrowPhase::CollideParallelized(pairs, contacts);
            // A return of 0 chunks is counted as a serial run, so the counter shows how many
            // iterations of a parallel row weren't split up.
            serialRuns += chunks == 0;
        }
        const double seconds = Seconds(start);
        totalSeconds += seconds;
        // Only the span from start is reported, which keeps restaling, waiting and deleting
        // contacts out of the result.
        state.SetIterationTime(seconds);
        contactCount = contacts.size();
        physics::DeleteContacts(contacts);
    }
    const double steps = double(state.iterations());
    if (numThreads == 1)
        s_oneThreadSeconds = totalSeconds / steps;
    state.counters["pairs"] = double(pairs.size());
    state.counters["contacts"] = double(contactCount);
    state.counters["chunks"] = double(chunks);
    state.counters["serial_runs"] = double(serialRuns);
    state.counters["precalc_us"] = 1e6 * precalcSeconds / steps;
    // With a mean of 8 ms at one thread and 2 ms here, the speedup is 4. The one-thread row has
    // just stored its own mean, so it shows 1.
    if (s_oneThreadSeconds > 0)
        state.counters["speedup"] = s_oneThreadSeconds / (totalSeconds / steps);
    // The pool goes back to one thread while the pile still exists; its destructor runs after this
    // line.
    UseThreads(1);
}
// The thread counts run in the order listed, so 1 stays at the front for the speedup of the
// others.
BENCHMARK(BM_NarrowPhasePile)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
