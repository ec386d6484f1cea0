/*
 * Checks the polygon benchmark's built-in sample and the report of a run over it. The sample is
 * script code that is executed and converted to contours, whose sizes, winding, nesting and bounds
 * are pinned. The run is timed by a clock derived from the number of live meshes, and the mesh
 * cache is examined afterwards, so flushing it first matters to the counts.
 */
#include "benchmarks/Benchmarks.h"

#include "geom/Poly.h"
#include "physics/mesh/PolygonManager.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{

using testsupport::LogCapture;

// Runs the sample's script anew on each call, so two calls give separate contours with equal
// contents.
geom::SurfaceList Sample()
{
    return script::ObjectToValue<geom::SurfaceList>(
        script::Parser::GetInstance()->ExecuteCode(benchmarks::PolygonSampleCode()));
}

TEST(PolygonBench, TheSampleHasTheEightContoursOfTheBenchmark)
{
    const geom::SurfaceList sample = Sample();
    const size_t counts[8] = {305, 43, 100, 49, 94, 24, 19, 58};
    // Fatal on a mismatch, because the loop indexes all eight contours.
    ASSERT_EQ(8u, sample.size());
    math::BoundingBox2 box;
    size_t total = 0;
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ(counts[k], sample[k].size()) << k;
        // The sum is compared with 692 below: 305 + 43 + 100 + 49 + 94 + 24 + 19 + 58.
        total += sample[k].size();
        // Counter-clockwise outline, clockwise holes, each hole inside the outline.
        EXPECT_EQ(k == 0, geom::SignedArea(sample[k]) > 0) << k;
        for (const math::Vec2& p : sample[k])
        {
            box.Add(p);
            if (k > 0)
            {
                EXPECT_EQ(1, geom::PointInPolygon(sample[0], p)) << k;
            }
        }
    }
    EXPECT_EQ(692u, total);
    EXPECT_EQ(math::Vec2(-3.63f, -2.94f), box.min);
    EXPECT_EQ(math::Vec2(5.42f, 3.09f), box.max);
}

TEST(PolygonBench, ReportsItsStepsAndTheTimePerPolygon)
{
    physics::PolygonManager& cache = *physics::PolygonManager::GetInstance();
    // Empties the cache before the baseline count, so that the table size of 4 below comes from
    // this run alone.
    cache.Flush();
    const int meshes = physics::PolygonMesh::GetCount();
    {
        // The clock reads 125 ms a mesh from one second on, so the readings before the first
        // build and after the last are exact.
        testsupport::FakeClock clock;
        const int base = physics::PolygonMesh::GetCount();
        // Time advances only when a mesh is made: four meshes move it from 1000 to 1500 ms, which
        // is 00.50 in total and 500000 / 4 = 125000 us each.
        clock.ReadFrom([base]
                       { return 1000 + 125 * uint32_t(physics::PolygonMesh::GetCount() - base); });
        LogCapture cap;
        benchmarks::PolygonBench(4);
        EXPECT_EQ(cap.Texts(), (util::StringList{
                                   "Preparing benchmark...",
                                   "Running benchmark...",
                                   "Benchmark results: Created 4 polygons in 00.50 (125000us per "
                                   "polygon)",
                               }));
        for (const LogCapture::Entry& entry : cap.Entries())
            EXPECT_EQ(logging::LOG_STATUS, entry.level) << entry.text;
    }
    // The cache keeps the four meshes, the first of them the sample's own.
    EXPECT_EQ(meshes + 4, physics::PolygonMesh::GetCount());
    EXPECT_EQ(4u, cache.GetTable().size());
    // Equal contours find the cached mesh, so neither the mesh count nor the table grows.
    const physics::PolygonMeshPtr first = cache.Create(Sample(), 0);
    EXPECT_EQ(meshes + 4, physics::PolygonMesh::GetCount());
    EXPECT_EQ(4u, cache.GetTable().size());
    // One reference is the cache's and the other is held by first.
    EXPECT_EQ(2, first->GetRefCount());
    cache.Flush();
    // The flush releases the cache's references; the mesh held by first survives until that
    // pointer goes.
    EXPECT_EQ(meshes + 1, physics::PolygonMesh::GetCount());
}

} // namespace
