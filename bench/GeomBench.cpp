/*
 * Times the geometry steps that turn drawn strokes, pictures and particles into polygons or
 * triangles. Inputs are made before the timed loops, with fixed seeds where they are random, so
 * that each run of a given size gets the same work. The stroke benchmarks share one generator, and
 * the simplification is fed the output of the intersection repair. Counters report the size of the
 * last result, which shows whether a change in speed came with a change in output.
 */
#include "geom/Poly.h"
#include "geom/PolyGen.h"
#include "geom/Simplify.h"
#include "rendering/Image.h"
#include "util/MarchingSquares.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{

// A hand-drawn loop: a wobbly circle that runs 5% past its start, as the sketch tool sees it.
// The hand's jitter is a fifth of the point spacing, so the stroke does not cross itself.
math::Vec2List DrawnStroke(int points)
{
    std::mt19937 random(7);
    // For 100 points the spacing on the unit circle is about 0.063, so the jitter is at most about
    // 0.013 either way.
    const float jitter = 0.2f * 2 * float(M_PI) / float(points);
    std::uniform_real_distribution<float> wobble(-jitter, jitter);
    math::Vec2List stroke;
    for (int i = 0; i < points; ++i)
    {
        // With 100 points, the point at i = 96 is the first past a full turn (1.05 * 0.96 =
        // 1.008). The five waves of the radius repeat each turn, so the tail runs along the
        // stroke's beginning and differs from it by the jitter alone.
        const float angle = 1.05f * 2 * float(M_PI) * float(i) / float(points);
        const float radius = 1 + 0.05f * std::sin(5 * angle) + wobble(random);
        stroke.push_back(math::Vec2(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return stroke;
}

void BM_FixSelfIntersection(benchmark::State& state)
{
    const math::Vec2List stroke = DrawnStroke(int(state.range(0)));
    math::Vec2List out;
    for (auto _ : state)
    {
        FixSelfIntersection(stroke, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FixSelfIntersection)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SimplifyPolygon(benchmark::State& state)
{
    math::Vec2List stroke = DrawnStroke(int(state.range(0)));
    math::Vec2List loop;
    // Done once, outside the loop, so that only the simplification is timed.
    FixSelfIntersection(stroke, loop);
    math::Vec2List out;
    for (auto _ : state)
    {
        geom::SimplifyPolygon(out, loop);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["kept"] = double(out.size());
}
BENCHMARK(BM_SimplifyPolygon)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 picture of a ring with an island, traced on the option panels' 128 grid.
void BM_PolyGen(benchmark::State& state)
{
    const int size = 1024;
    rendering::ImageRGBA32 image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The distance is divided by the whole side, so 0.5 is the middle of an edge. The ring
            // spans about 256 to 461 pixels from the centre, which leaves a clear margin of some
            // 51 pixels, and the island ends at about 102.
            const float r = std::hypot(float(x - size / 2), float(y - size / 2)) / size;
            const bool opaque = r < 0.45f && (r > 0.25f || r < 0.1f);
            image.GetPixels()(x, y) =
                rendering::ImageRGBA32::Pixel(255, 255, 255, opaque ? 255 : 0);
        }
    PolyGen gen(128, 128, 5);
    std::vector<geom::SurfaceList> out;
    for (auto _ : state)
    {
        gen.Generate(image, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["polygons"] = double(out.size());
}
BENCHMARK(BM_PolyGen)->Unit(benchmark::kMillisecond);

// One frame of the water drawing: particles 0.1 apart with the default SPH radius of 0.05.
void BM_MarchingSquaresFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    // Rounded down, so the last rows overflow the square: 1000 particles give a side of 31, 32
    // full rows and 8 particles in a 33rd.
    const int side = int(std::sqrt(double(count)));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.03f, 0.03f);
    math::Vec2List particles;
    for (int i = 0; i < count; ++i)
        particles.push_back(math::Vec2(0.1f * float(i % side) + jitter(random),
                                       0.1f * float(i / side) + jitter(random)));
    util::MarchingSquares grid(0.05f, 0.2f, 0.5f);
    math::Vec2List triangles;
    for (auto _ : state)
    {
        // The grid lives on between iterations as it would between frames, so the removal of old
        // cells is part of the time. The particles do not move, so each frame adds the same
        // points.
        grid.RemoveOldCells();
        grid.AddPoints(particles);
        triangles.clear();
        grid.GetTriangles(triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    // Three consecutive points make one triangle.
    state.counters["triangles"] = double(triangles.size() / 3);
}
BENCHMARK(BM_MarchingSquaresFrame)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
