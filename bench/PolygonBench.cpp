/*
 * Measures the cache of polygon meshes and the cost of moving shapes that use them. Generated
 * rectangles go through Create of the one PolygonManager, timed as first builds, as repeated
 * requests, and as repeated requests with outlines prepared beforehand. Two more benchmarks run
 * the program's own polygon benchmark and move 1000 bodies while asking for bounding boxes. Since
 * all of them share the one cache, each lets go of its meshes and flushes it before the next
 * begins.
 */
#include "benchmarks/Benchmarks.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonManager.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"
#include "util/LogEntry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{

// Number of outlines per set and also of moving bodies; the item counts multiply by it, so the
// reported rates are per mesh or per body.
constexpr int kOutlines = 1000;

// Corners run counterclockwise with y up, centred on the origin, and the first is not repeated at
// the end: a 1 x 1 rectangle starts at (-0.5, -0.5) and ends at (-0.5, 0.5).
math::Vec2List Rectangle(float width, float height)
{
    math::Vec2List out;
    out.push_back(math::Vec2(-width / 2, -height / 2));
    out.push_back(math::Vec2(width / 2, -height / 2));
    out.push_back(math::Vec2(width / 2, height / 2));
    out.push_back(math::Vec2(-width / 2, height / 2));
    return out;
}

// Equal widths share the hash's four values after preparation (the heights stay in a range
// where every side gets the same number of points); distinct widths do not.
std::vector<geom::SurfaceList> Outlines(bool equalWidths)
{
    std::vector<geom::SurfaceList> outlines;
    for (int i = 0; i < kOutlines; ++i)
    {
        // Runs from 1 to about 1.02 at i = 999. The increment is far above the spacing of floats
        // near 1, so all outlines differ, while the sides hardly change in length.
        const float step = 1 + 2e-5f * float(i);
        outlines.push_back({equalWidths ? Rectangle(1, step) : Rectangle(step, 1)});
    }
    return outlines;
}

physics::PolygonManager& Cache()
{
    return *physics::PolygonManager::GetInstance();
}

// The distinct hashes among the prepared outlines.
double PreparedHashes(const std::vector<geom::SurfaceList>& outlines)
{
    std::set<uint32_t> hashes;
    for (const geom::SurfaceList& outline : outlines)
    {
        // Preparation changes the list in place, so it works on a copy and the caller's outlines
        // stay as generated. The offset is required by the call but not used here.
        geom::SurfaceList prepared = outline;
        math::Vec2 offset;
        physics::PrepareSurfaces(prepared, offset);
        hashes.insert(physics::PolygonManager::SurfaceListHasher()(prepared));
    }
    return double(hashes.size());
}

// Building 1000 meshes into an empty cache (lazy maps, so the cache's own work shows).
void BM_CacheBuild(benchmark::State& state)
{
    const std::vector<geom::SurfaceList> outlines = Outlines(state.range(0) == 1);
    for (auto _ : state)
    {
        std::vector<physics::PolygonMeshPtr> meshes;
        for (const geom::SurfaceList& outline : outlines)
            meshes.push_back(Cache().Create(outline, physics::PolygonMesh::LAZY_MAPS));
        // Clean-up is kept off the clock. Without the flush, the second iteration would find the
        // meshes of the first and time lookups instead of builds.
        state.PauseTiming();
        meshes.clear();
        Cache().Flush();
        state.ResumeTiming();
    }
    state.counters["hashes"] = PreparedHashes(outlines);
    state.SetItemsProcessed(state.iterations() * kOutlines);
}
BENCHMARK(BM_CacheBuild)->Arg(0)->Arg(1)->ArgName("equalWidths")->Unit(benchmark::kMillisecond);

// Asking again for 1000 cached outlines: preparation, then the lookup that finds the mesh.
void BM_CacheHit(benchmark::State& state)
{
    const std::vector<geom::SurfaceList> outlines = Outlines(state.range(0) == 1);
    // Holding the pointers keeps the meshes alive throughout the timed loop, so that each request
    // there can be answered from the cache.
    std::vector<physics::PolygonMeshPtr> meshes;
    for (const geom::SurfaceList& outline : outlines)
        meshes.push_back(Cache().Create(outline, physics::PolygonMesh::LAZY_MAPS));
    for (auto _ : state)
        for (const geom::SurfaceList& outline : outlines)
            benchmark::DoNotOptimize(Cache().Create(outline, 0).Get());
    // Read before the flush below, while the table still holds the outlines.
    state.counters["maxProbe"] = Cache().GetTable().GetMaxProbe();
    state.SetItemsProcessed(state.iterations() * kOutlines);
    meshes.clear();
    Cache().Flush();
}
BENCHMARK(BM_CacheHit)->Arg(0)->Arg(1)->ArgName("equalWidths")->Unit(benchmark::kMillisecond);

// The same lookups with the outlines as the cache keeps them: no preparation, only the hash
// and the probe sequence.
void BM_CacheHitPrepared(benchmark::State& state)
{
    std::vector<physics::PolygonMeshPtr> meshes;
    std::vector<geom::SurfaceList> keys;
    for (const geom::SurfaceList& outline : Outlines(state.range(0) == 1))
    {
        meshes.push_back(Cache().Create(outline, physics::PolygonMesh::LAZY_MAPS));
        // The mesh is created from the raw outline, and the key is a separate copy prepared during
        // setup, which leaves that work out of the timed loop.
        keys.push_back(outline);
        math::Vec2 offset;
        physics::PrepareSurfaces(keys.back(), offset);
    }
    for (auto _ : state)
        for (const geom::SurfaceList& key : keys)
            benchmark::DoNotOptimize(Cache().Create(key, 0).Get());
    state.SetItemsProcessed(state.iterations() * kOutlines);
    meshes.clear();
    Cache().Flush();
}
BENCHMARK(BM_CacheHitPrepared)->Arg(0)->Arg(1)->ArgName("equalWidths");

// Stands in for the log output and writes nothing, so that printing neither clutters the results
// nor adds to the time. Its users set the output back to null when done.
bool DropLog(logging::LogLevel, const util::String&)
{
    return true;
}

// The in-program benchmark: 100 turned copies of the 692-point sample, maps included.
void BM_PolygonBench(benchmark::State& state)
{
    util::SetLogOutput(&DropLog);
    for (auto _ : state)
    {
        // The count must match the factor in SetItemsProcessed below. The flush after each run
        // makes the next one build its meshes again.
        benchmarks::PolygonBench(100);
        state.PauseTiming();
        Cache().Flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    util::SetLogOutput(nullptr);
}
BENCHMARK(BM_PolygonBench)->Unit(benchmark::kMillisecond);

// Gets the outline by executing the sample's script code and converting the resulting object to a
// surface list.
geom::SurfaceList Sample()
{
    util::SetLogOutput(&DropLog);
    const geom::SurfaceList sample = script::ObjectToValue<geom::SurfaceList>(
        script::Parser::GetInstance()->ExecuteCode(benchmarks::PolygonSampleCode()));
    util::SetLogOutput(nullptr);
    return sample;
}

// The values double as benchmark arguments, which BM_MovingBounds compares with state.range(0).
enum MovingShape
{
    MOVING_BOX = 0,
    MOVING_BOX_POLYGON = 1,
    MOVING_SAMPLE_POLYGON = 2,
};

// Any kind other than the first two yields the sample polygon, the only case that reads the
// sample. Repeated calls ask the cache for the same outline, so the polygons can share one mesh.
physics::GeomPtr MakeShape(int kind, const geom::SurfaceList& sample)
{
    if (kind == MOVING_BOX)
        return physics::GeomPtr(new physics::Box(math::Vec2(1, 1), math::Vec2(0, 0)));
    if (kind == MOVING_BOX_POLYGON)
        return physics::GeomPtr(physics::CreateBoxPolygon(0, 0, 1, 1));
    return physics::GeomPtr(new physics::Polygon(Cache().Create(sample, 0)));
}

// 1000 bodies moved a little, each shape placed anew and asked for its box, as the
// integration and the broad phase do every step.
void BM_MovingBounds(benchmark::State& state)
{
    physics::Simulation::GetInstance();
    // The script is run only for the shape that needs it; the others get an empty list.
    const geom::SurfaceList sample =
        state.range(0) == MOVING_SAMPLE_POLYGON ? Sample() : geom::SurfaceList();
    std::vector<physics::BodyPtr> bodies;
    std::vector<physics::GeomPtr> shapes;
    for (int i = 0; i < kOutlines; ++i)
    {
        shapes.push_back(MakeShape(int(state.range(0)), sample));
        physics::GeomSet set;
        set.insert(shapes.back());
        bodies.push_back(physics::BodyPtr(new physics::Body()));
        bodies.back()->SetGeoms(set);
    }
    float phase = 0;
    for (auto _ : state)
    {
        // Advancing the phase gives every pass new positions and angles, so a box computed in the
        // pass before does not fit the next.
        phase += 0.01f;
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            physics::Body& body = *bodies[i];
            // A grid of 40 columns with a spacing of 3, swaying by at most 1 in x. Body 85 sits in
            // column 5, row 2, at x = 15 + sin(phase), y = 6.
            body.m_pos = math::Vec2(float(i % 40) * 3 + std::sin(phase), float(i / 40) * 3);
            body.m_angle = phase + float(i);
            // Position and angle are written directly to the fields, so the transform has to be
            // brought up to date before the shape is asked for its box.
            body.UpdateTransform();
            benchmark::DoNotOptimize(shapes[i]->GetBoundingBox());
        }
    }
    state.SetItemsProcessed(state.iterations() * kOutlines);
    // The bodies outlive the flush below; unless they give up their shapes first, they would still
    // hold the polygons and through them the cached meshes.
    for (const physics::BodyPtr& body : bodies)
        body->SetGeoms(physics::GeomSet());
    shapes.clear();
    Cache().Flush();
}
BENCHMARK(BM_MovingBounds)
    ->Arg(MOVING_BOX)
    ->Arg(MOVING_BOX_POLYGON)
    ->Arg(MOVING_SAMPLE_POLYGON)
    ->ArgName("shape");

} // namespace
