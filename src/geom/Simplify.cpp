#include "geom/Simplify.h"

#include "logging/Log.h"
#include "util/Assert.h"

#include <algorithm>
#include <cmath>

namespace
{

using math::real;
using math::Vec2;
using math::Vec2List;

// Turn limits of a dropped vertex, 2.5 and 5 degrees in radians.
constexpr real kSmallTurn = 0.043633234f;
constexpr real kLargeTurn = 0.08726647f;

// A subdivided edge needs no more points than this, however small the maximum.
constexpr double kMaxPiecesPerEdge = 65536;

real DirectionAngle(const Vec2& v)
{
    if (v.x == 0 && v.y == 0)
        return 0;
    return std::atan2(v.y, v.x);
}

// Whether a vertex within the minimum spacing of the previous kept one can go. The area is
// signed on purpose: a clockwise turn falls below both thresholds and always goes.
bool CanDrop(const Vec2& prev, const Vec2& v, const Vec2& next, real boxArea)
{
    const Vec2 triangle[3] = {prev, v, next};
    const real area = geom::SignedArea(3, triangle);
    // A plain difference of the two angles, not wrapped into 0 .. pi.
    const real turn = std::fabs(DirectionAngle(v - prev) - DirectionAngle(next - v));
    if (area >= boxArea / 10000)
        return turn < kSmallTurn;
    return area < boxArea / 100000 || turn < kLargeTurn;
}

} // namespace

namespace geom
{

bool SimplifyPolygon(Vec2List& out, const Vec2List& in, const math::BoundingBox2& box,
                     const math::Vec2i& meshSize)
{
    CODE_ASSERT(&out != &in);
    const size_t n = in.size();
    if (n <= 3)
    {
        out = in;
        return false;
    }
    const real spacing = (box.max - box.min).Length() / real(std::max(meshSize.x, meshSize.y));
    const real minSqrDistance = spacing * spacing;
    const real boxArea = (box.max.x - box.min.x) * (box.max.y - box.min.y);

    out.clear();
    out.push_back(in[0]);
    bool changed = false;
    for (size_t k = 1; k < n; ++k)
    {
        const Vec2& v = in[k];
        const Vec2 prev = out.back();
        if ((v - prev).SqrLength() >= minSqrDistance || !CanDrop(prev, v, in[(k + 1) % n], boxArea))
            out.push_back(v);
        else
            changed = true;
    }
    if (out.size() <= 2)
    {
        out = in;
        return false;
    }
    return changed;
}

bool SimplifyPolygon(Vec2List& out, const Vec2List& in, const math::Vec2i& meshSize)
{
    return SimplifyPolygon(out, in, CalcBoundingBox(in), meshSize);
}

bool SimplifySurfaces(SurfaceList& out, const SurfaceList& in, const math::Vec2i& meshSize)
{
    const math::BoundingBox2 box = CalcBoundingBox(in[0]);
    out.resize(in.size());
    bool changed = false;
    for (size_t i = 0; i < in.size(); ++i)
        if (SimplifyPolygon(out[i], in[i], box, meshSize))
            changed = true;
    return changed;
}

SurfaceList AssertMaxDistSurfaces(const SurfaceList& in)
{
    if (in.empty() || in[0].size() < 2)
        return in;
    const math::BoundingBox2 box = CalcBoundingBox(in[0]);
    const real maxDist = (box.max - box.min).Length() * 0.0625f;
    SurfaceList out;
    out.reserve(in.size());
    for (const Vec2List& contour : in)
        out.push_back(AssertMaxDist(contour, maxDist, true));
    return out;
}

void OffsetSurfaces(SurfaceList& out, const SurfaceList& in, real distance)
{
    // Built aside so that the output may be the input.
    SurfaceList result(in.size());
    for (size_t c = 0; c < in.size(); ++c)
    {
        const Vec2List& contour = in[c];
        const size_t n = contour.size();
        Vec2List& moved = result[c];
        moved.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            const Vec2& p = contour[i];
            const Vec2 u1 = math::Normalized(p - contour[(i + n - 1) % n]);
            const Vec2 u2 = math::Normalized(contour[(i + 1) % n] - p);
            const Vec2 normal = math::Normalized(math::PerpRight(math::Lerp(u2, u1, 0.5f)));
            moved[i] = p + distance * normal;
        }
    }
    out.swap(result);
}

namespace
{

// The crossing of a-b and c-d strictly inside both, in double precision.
bool CrossingPoint(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, Vec2& at)
{
    const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
    const double sx = double(d.x) - c.x, sy = double(d.y) - c.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return false;
    const double qx = double(c.x) - a.x, qy = double(c.y) - a.y;
    const double t = (qx * sy - qy * sx) / denominator;
    const double u = (qx * ry - qy * rx) / denominator;
    if (!(t > 0 && t < 1 && u > 0 && u < 1))
        return false;
    at = Vec2(real(a.x + t * rx), real(a.y + t * ry));
    return true;
}

// One loop cut, searched from edge `from` on: edge i and edge i + k cross, so vertices i + 1 to
// i + k go. On return `from` is where the search may go on.
bool CutOneLoop(Vec2List& contour, size_t& from)
{
    const size_t n = contour.size();
    if (n < 5)
        return false;
    const size_t span = std::min(kOffsetLoopSpan, n - 3);
    for (size_t i = from; i < n; ++i)
        for (size_t k = 2; k <= span; ++k)
        {
            const size_t j = (i + k) % n;
            Vec2 at;
            if (!CrossingPoint(contour[i], contour[(i + 1) % n], contour[j], contour[(j + 1) % n],
                               at))
                continue;
            Vec2List kept;
            kept.reserve(n - k + 1);
            if (i + k < n)
            {
                for (size_t m = 0; m <= i; ++m)
                    kept.push_back(contour[m]);
                kept.push_back(at);
                for (size_t m = j + 1; m < n; ++m)
                    kept.push_back(contour[m]);
                // The edges just before the cut meet new ones within their span.
                from = i > span ? i - span : 0;
            }
            else
            {
                // The loop wraps past the first vertex.
                for (size_t m = j + 1; m <= i; ++m)
                    kept.push_back(contour[m]);
                kept.push_back(at);
                from = 0;
            }
            contour = std::move(kept);
            return true;
        }
    return false;
}

} // namespace

bool CutOffsetLoops(SurfaceList& surfaces)
{
    bool cut = false;
    for (Vec2List& contour : surfaces)
    {
        size_t from = 0;
        // Every cut drops a vertex, so this ends.
        while (CutOneLoop(contour, from))
            cut = true;
    }
    return cut;
}

void BoxToPolygon(Vec2List& out, Vec2 a, Vec2 b)
{
    out.push_back(a);
    out.push_back(math::Lerp(a, b, 1.0f / 32));
    out.push_back(math::Lerp(a, b, 0.5f));
    out.push_back(math::Lerp(a, b, 31.0f / 32));
}

} // namespace geom

Vec2List AssertMaxDist(const Vec2List& in, real maxDist, bool closed)
{
    const size_t n = in.size();
    if (n < 2)
        return in;
    const bool subdivide = std::isfinite(maxDist) && maxDist > 0;
    Vec2List ret;
    ret.push_back(in[0]);
    const size_t edges = closed ? n : n - 1;
    for (size_t i = 1; i <= edges; ++i)
    {
        const Vec2 a = in[i - 1];
        const Vec2 b = in[i % n];
        const real d = (b - a).Length();
        if (d == 0)
            continue;
        if (subdivide && d > maxDist)
        {
            const int pieces = int(std::min(double(std::ceil(d / maxDist)), kMaxPiecesPerEdge));
            for (int j = 1; j < pieces; ++j)
                ret.push_back(math::Lerp(a, b, real(j) / real(pieces)));
        }
        ret.push_back(b);
    }
    if (closed)
    {
        if (ret.front() != ret.back())
            logging::Log(logging::LOG_ERROR, "ret.front() != ret.back() in AssertMaxDist");
        ret.pop_back();
    }
    // The copy holds exactly its points.
    return Vec2List(ret);
}
