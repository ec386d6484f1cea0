/*
 * Times hash sets, vector normalisation and collision mesh creation, and reports through the log.
 * Each benchmark prepares its input first, reads the clock around the work alone and formats the
 * difference with SecondsToString. The normalisation loops return their largest error, which is
 * logged beside the time, so speed and precision can be compared. The polygon benchmark takes its
 * sample from script text, so it needs a working script parser as well as the mesh cache.
 */
#include "benchmarks/Benchmarks.h"

#include "benchmarks/HashBench.h"
#include "math/Matrix2.h"
#include "math/Vector2.h"
#include "physics/mesh/PolygonManager.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"
#include "util/HashSet_Closed.h"
#include "util/HashSet_Open.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace benchmarks
{

namespace
{
// Decimal, with a leading "0" below 10.
util::String TwoDigits(long long n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The loops pick an entry with i & 7, which wraps round only because the count is a power of two;
// another count needs another mask. The shortest vector is about 0.14 long, far above the limit in
// SafeNormalizeError.
const math::Vec2 NORMALIZE_VECTORS[8] = {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.5f, 0.5f}, {0.9f, 0.9f},
                                         {1, 1},       {1.1f, 1.1f}, {1.5f, 1.5f}, {10, 10}};

// Compares the squared length with 1, which saves a root; for a small error e in the length the
// result is about 2e.
float LengthError(float nx, float ny)
{
    return std::fabs(nx * nx + ny * ny - 1);
}

// Both components times 1 / length, without any test.
float FastNormalizeError(size_t count)
{
    float maxError = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const math::Vec2& v = NORMALIZE_VECTORS[i & 7];
        const float invLength = 1 / std::sqrt(v.x * v.x + v.y * v.y);
        maxError = std::max(maxError, LengthError(v.x * invLength, v.y * invLength));
    }
    return maxError;
}

// A length below 1e-7 gives the zero vector.
float SafeNormalizeError(size_t count)
{
    float maxError = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const math::Vec2& v = NORMALIZE_VECTORS[i & 7];
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        float nx = 0;
        float ny = 0;
        if (std::fabs(length) >= 1e-7f)
        {
            const float invLength = 1 / length;
            nx = v.x * invLength;
            ny = v.y * invLength;
        }
        // A zero vector would count as an error of 1 here.
        maxError = std::max(maxError, LengthError(nx, ny));
    }
    return maxError;
}

// Every point turned about the origin by angle, in single precision.
geom::SurfaceList Turned(const geom::SurfaceList& surfaces, float angle)
{
    const math::Mat2 turn(std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle));
    // Works on a copy, as the caller turns the same sample again for the next angle; rounding
    // errors therefore do not add up from copy to copy.
    geom::SurfaceList out = surfaces;
    for (math::Vec2List& contour : out)
        for (math::Vec2& v : contour)
            v = turn * v;
    return out;
}

void ReportNormalize(const char* kind, size_t count, double seconds, float maxError)
{
    logging::Log(logging::LOG_STATUS,
                 "Benched " + util::ToString(count) + kind + SecondsToString(seconds) +
                     " with max error=" + util::ToStringWithPrecision(maxError, 8));
}
} // namespace

util::String SecondsToString(double seconds)
{
    // Counted in whole hundredths first: in binary 0.57 s is 0.5699999..., which would
    // otherwise show as 00.56.
    const long long hundredths = static_cast<long long>(std::floor(seconds * 100 + 1e-6));
    // For 3725.5 s there are 372550 hundredths, so s is 3725, m is 62 and h is 1, and the text
    // becomes "01:02:05.50". Hours are not wrapped into days, and below a minute only seconds and
    // hundredths appear.
    const long long s = hundredths / 100;
    const long long m = s / 60;
    util::String text;
    if (m >= 1)
    {
        const long long h = m / 60;
        if (h != 0)
            text += TwoDigits(h) + ":";
        text += TwoDigits(m % 60) + ":";
    }
    return text + TwoDigits(s % 60) + "." + TwoDigits(hundredths % 100);
}

void HashBench(size_t keyCount, size_t passes)
{
    // The keys 0 to keyCount - 1 are distinct, which the open set's insertion and the size check
    // in BenchHash both need.
    std::vector<int> keys(keyCount);
    for (size_t i = 0; i < keyCount; ++i)
        keys[i] = static_cast<int>(i);
    logging::Log(logging::LOG_STATUS, "Benchmarking the open hash set...");
    BenchHash<util::HashSet_Open<int, util::DefaultHasher, std::equal_to<int>>>(keys, passes);
    logging::Log(logging::LOG_STATUS, "Benchmarking the closed hash set...");
    BenchHash<util::HashSet_Closed<int, util::DefaultHasher, std::equal_to<int>>>(keys, passes);
}

void NormalizeBench(size_t count)
{
    double start = util::GetTime();
    float maxError = FastNormalizeError(count);
    // The clock is read while the arguments are evaluated, before the logging starts, so the log's
    // own cost stays out of the figure.
    ReportNormalize(" fast normalizes in ", count, util::GetTime() - start, maxError);

    start = util::GetTime();
    maxError = SafeNormalizeError(count);
    ReportNormalize(" normalizes in ", count, util::GetTime() - start, maxError);
}

void PolygonBench(size_t copies)
{
    logging::Log(logging::LOG_STATUS, "Preparing benchmark...");
    const geom::SurfaceList sample = script::ObjectToValue<geom::SurfaceList>(
        script::Parser::GetInstance()->ExecuteCode(PolygonSampleCode()));
    std::vector<geom::SurfaceList> turned;
    // Turning is done for all copies before the clock starts, so only the mesh creation is timed.
    turned.reserve(copies);
    for (size_t i = 0; i < copies; ++i)
        turned.push_back(Turned(sample, float(i) / 100.0f));
    logging::Log(logging::LOG_STATUS, "Running benchmark...");

    physics::PolygonManager& cache = *physics::PolygonManager::GetInstance();
    // Holds every mesh until the function returns, so that releasing them does not fall inside the
    // timed loop.
    std::vector<physics::PolygonMeshPtr> meshes;
    meshes.reserve(copies);
    const double start = util::GetTime();
    for (const geom::SurfaceList& surfaces : turned)
        meshes.push_back(cache.Create(surfaces, 0));
    const double seconds = util::GetTime() - start;

    // Zero copies would divide by zero. Otherwise the fraction is cut off: 0.25 s for 100 copies
    // gives 2500.
    const long long microseconds = copies ? static_cast<long long>(seconds * 1e6 / copies) : 0;
    logging::Log(logging::LOG_STATUS, "Benchmark results: Created " + util::ToString(copies) +
                                          " polygons in " + SecondsToString(seconds) + " (" +
                                          util::ToString(microseconds) + "us per polygon)");
}

} // namespace benchmarks
