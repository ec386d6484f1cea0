/*
 * Times building a polygon mesh from a lobed outline, then its distance queries against a
 * brute-force walk over the edges. Both query benchmarks take the same outline and points, so
 * their times compare directly at equal vertex counts. The grid size is shared state in the
 * simulation singleton, set before a mesh is built.
 */
#include "physics/Simulation.h"
#include "physics/mesh/PolygonMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

// A wobbly circle of radius about 1: concave between its seven lobes.
geom::SurfaceList Flower(int vertices)
{
    math::Vec2List outline;
    for (int i = 0; i < vertices; ++i)
    {
        // Dividing by the count stops one step short of a full turn, so the first vertex isn't
        // repeated and the closing edge keeps a nonzero length.
        const double angle = 2 * M_PI * i / vertices;
        const double radius = 1 + 0.2 * std::sin(7 * angle);
        outline.push_back(
            math::Vec2(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
    }
    return geom::SurfaceList{outline};
}

void SetGridSize(int cells)
{
    physics::Simulation::GetInstance()->m_polygonMeshSize = math::Vec2i(cells, cells);
}

void BM_PolygonMeshBuild(benchmark::State& state)
{
    const geom::SurfaceList flower = Flower(int(state.range(0)));
    SetGridSize(int(state.range(1)));
    for (auto _ : state)
    {
        const physics::PolygonMeshPtr mesh(new physics::PolygonMesh(flower, 0));
        benchmark::DoNotOptimize(mesh->GetDistMap().GetData().begin());
    }
    // The setting outlasts this benchmark, and BM_PolygonMeshDistance builds its mesh without
    // choosing a size.
    SetGridSize(128);
}
BENCHMARK(BM_PolygonMeshBuild)
    ->ArgsProduct({{16, 256, 4096}, {128, 256}})
    ->ArgNames({"vertices", "grid"})
    ->Unit(benchmark::kMillisecond);

// Points over the padded box, where every query samples the maps.
std::vector<math::Vec2> QueryPoints()
{
    // The fixed seed gives every run and both query benchmarks the same points.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1.2f, 1.2f);
    std::vector<math::Vec2> points(4096);
    for (math::Vec2& p : points)
        p = math::Vec2(coordinate(random), coordinate(random));
    return points;
}

void BM_PolygonMeshDistance(benchmark::State& state)
{
    const physics::PolygonMeshPtr mesh(new physics::PolygonMesh(Flower(int(state.range(0))), 0));
    const std::vector<math::Vec2> points = QueryPoints();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mesh->Distance(points[i]));
        i = (i + 1) % points.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PolygonMeshDistance)->Arg(16)->Arg(256)->Arg(4096)->ArgName("vertices");

// The same answer the slow way: every edge for the distance, a crossing count for the sign.
float BruteForceDistance(const math::Vec2List& outline, const math::Vec2& p)
{
    float best = math::REAL_INFINITY;
    bool inside = false;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const math::Vec2& a = outline[i];
        // The modulo joins the last vertex to the first.
        const math::Vec2& b = outline[(i + 1) % outline.size()];
        const math::Vec2 e = b - a;
        // Clamping keeps the nearest point on the edge: from (0, 0) to (2, 0) with p = (3, 1), 6 /
        // 4 = 1.5 becomes 1, and the squared distance is 2.
        const float t = std::clamp(math::Dot(p - a, e) / math::Dot(e, e), 0.0f, 1.0f);
        best = std::min(best, (p - (a + t * e)).SqrLength());
        // The strict comparisons count a vertex level with p once and skip horizontal edges, so
        // e.y is never zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * e.x / e.y)
            inside = !inside;
    }
    return inside ? -std::sqrt(best) : std::sqrt(best);
}

void BM_BruteForceDistance(benchmark::State& state)
{
    const geom::SurfaceList flower = Flower(int(state.range(0)));
    const std::vector<math::Vec2> points = QueryPoints();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(BruteForceDistance(flower[0], points[i]));
        i = (i + 1) % points.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceDistance)->Arg(16)->Arg(256)->Arg(4096)->ArgName("vertices");

} // namespace
