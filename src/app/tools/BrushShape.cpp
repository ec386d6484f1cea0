#include "app/tools/BrushShape.h"

#include "app/tools/ConvexHull.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

const int kBrushSegments = 128;
// A bridge has at most this many steps, so at most one point fewer.
const int kMaxBridgeSteps = 64;
// The back half sits a little inside the previous stamp, so the two always overlap.
const real kBackShrink = real(0.99);

Vec2 OnCircle(const Vec2& center, real radius, real angle)
{
    return center + radius * Vec2(std::cos(angle), std::sin(angle));
}

// Half a circle of segments / 2 points from the angle on.
void AppendHalfCircle(math::Vec2List& out, const Vec2& center, real radius, real from, int segments)
{
    const real step = real(2 * M_PI) / real(segments);
    for (int k = 0; k < segments / 2; ++k)
        out.push_back(OnCircle(center, radius, from + real(k) * step));
}

// The cubic Hermite curve from a to b with tangents ta and tb.
Vec2 Hermite(const Vec2& a, const Vec2& b, const Vec2& ta, const Vec2& tb, real t)
{
    const real t2 = t * t;
    const real t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a + (t3 - 2 * t2 + t) * ta + (-2 * t3 + 3 * t2) * b +
           (t3 - t2) * tb;
}

// The inner points of a bridge from a to b, one about every chord of the circles; a chord
// of zero length (a radius of zero) takes the most steps.
void AppendBridge(math::Vec2List& out, const Vec2& a, const Vec2& b, const Vec2& tangent,
                  real chord)
{
    const real steps = std::ceil((b - a).Length() / chord);
    const int m = steps < real(kMaxBridgeSteps) ? int(steps) : kMaxBridgeSteps;
    for (int j = 1; j < m; ++j)
        out.push_back(Hermite(a, b, tangent, tangent, real(j) / real(m)));
}

} // namespace

void MakeBrushShape(bool calligraphy, math::Vec2List& out, const Vec2& p1, real r1, const Vec2& p2,
                    real r2)
{
    out.clear();
    if (calligraphy)
        MakeCalligraphyShape(out, p1, r1, p2, r2);
    else
        MakeSweptCircles(out, p1, r1, p2, r2, kBrushSegments);
}

void MakeSweptCircles(math::Vec2List& out, const Vec2& p1, real r1, const Vec2& p2, real r2,
                      int segments)
{
    out.clear();
    const Vec2 d = p2 - p1;
    if (std::fabs(r1 - r2) >= d.Length())
    {
        if (r2 > r1)
            MakeCircleOutline(out, p2, r2, segments);
        else
            MakeCircleOutline(out, p1, r1, segments);
        return;
    }
    const real theta = std::atan2(d.y, d.x);
    const real quarter = real(M_PI / 2);
    math::Vec2List front;
    AppendHalfCircle(front, p2, r2, theta - quarter, segments);
    math::Vec2List back;
    AppendHalfCircle(back, p1, kBackShrink * r1, theta + quarter, segments);
    if (front.size() < 2 || back.empty())
        return;
    const real chord = (front[front.size() - 1] - front[front.size() - 2]).Length();
    out = front;
    AppendBridge(out, front[front.size() - 1], back[0], -d, chord);
    for (const Vec2& point : back)
        out.push_back(point);
    AppendBridge(out, back[back.size() - 1], front[0], d, chord);
}

void MakeCircleOutline(math::Vec2List& out, const Vec2& center, real radius, int count)
{
    out.clear();
    for (int k = 0; k < count; ++k)
        out.push_back(OnCircle(center, radius, real(2 * M_PI * k / count)));
}

void MakeCalligraphyShape(math::Vec2List& out, const Vec2& p1, real r1, const Vec2& p2, real r2)
{
    const Vec2 corners[4] = {Vec2(-1, real(-0.3)), Vec2(1, real(-0.3)), Vec2(-1, real(0.3)),
                             Vec2(1, real(0.3))};
    const real c = std::cos(real(M_PI / 4));
    const real s = std::sin(real(M_PI / 4));
    math::Vec2List points;
    for (const Vec2& corner : corners)
    {
        const Vec2 turned(corner.x * c - corner.y * s, corner.x * s + corner.y * c);
        points.push_back(p1 + kBackShrink * r1 * turned);
        points.push_back(p2 + r2 * turned);
    }
    ConvexHull(out, points);
}

} // namespace app
