#include "app/entities/LaserTrace.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/LaserSink.h"
#include "physics/Simulation.h"
#include "util/Color.h"
#include "util/Profiler2.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;
using math::Vec3;

namespace
{

// Below it a branch is too faint to show in eight bits.
const real kFaintest = real(1) / 256;

// The beam's width across the direction, measured between the two edges.
real WidthAcross(const Vec2& edgeA, const Vec2& edgeB, const Vec2& d)
{
    return std::fabs((edgeA.y - edgeB.y) * d.x - (edgeA.x - edgeB.x) * d.y);
}

} // namespace

LaserTrace::LaserTrace(const Settings& settings, const physics::GeomList& attractors,
                       const math::Vec2List& waterSurface, LaserSink& sink)
    : m_settings(settings), m_attractors(attractors), m_waterSurface(waterSurface), m_sink(sink)
{
    for (const physics::GeomPtr& geom : physics::Simulation::GetInstance()->GetGeoms())
        if (geom->GetCollideSet() & settings.collideSet)
            m_geoms.push_back(geom.Get());
}

void LaserTrace::Run(const LaserInfo& first)
{
    m_heap.Push(first);
    for (int processed = 0; processed < m_settings.maxRays && !m_heap.Empty(); ++processed)
        ProcessSegment();
}

void LaserTrace::ProcessSegment()
{
    PROFILE2_SECTION("Laser::DrawPart");
    LaserInfo ray = m_heap.Pop();
    if (ray.distance > ray.bendDistance + m_settings.step)
        Bend(ray);
    Hit hit{std::min(m_settings.fadeDist - ray.distance, m_settings.step), ray.direction, nullptr,
            false};
    IntersectGeoms(ray, hit);
    if (m_settings.collideWater)
        IntersectWater(ray, hit);
    const LaserSegment segment = MakeSegment(ray, hit);
    m_sink.Add(segment);
    const real reached = ray.distance + hit.length;
    if (reached >= m_settings.fadeDist ||
        (1 - reached / m_settings.fadeDist) * ray.hsv.z < kFaintest)
        return;
    if (hit.geom || hit.water)
    {
        HitSurface(segment, hit);
        return;
    }
    LaserInfo next = ray;
    next.edgeA = segment.qA;
    next.edgeB = segment.qB;
    next.origin = segment.end;
    next.direction = math::Normalized(ray.direction);
    next.distance = reached;
    m_heap.Push(next);
}

// The direction turns by the acceleration over one step; the colour follows the change of
// the direction's length, as a Doppler shift would.
void LaserTrace::Bend(LaserInfo& ray) const
{
    const Vec2 acceleration = LaserPenEntity::CalcAcceleration(m_attractors, ray.origin);
    const Vec2 u = ray.direction + m_settings.dt * acceleration;
    real length = u.Length();
    if (length < real(1e-7))
    {
        ray.direction = Vec2(0, 0);
        length = 0;
    }
    else
        ray.direction = u / length;
    ray.hsv.x *= length;
    ray.hsv.y /= length;
    ray.hsv.z *= length;
    ray.bendDistance += m_settings.step;
}

// Each raycast only accepts a hit nearer than the length so far: the last hit is the nearest.
void LaserTrace::IntersectGeoms(const LaserInfo& ray, Hit& hit) const
{
    PROFILE2_SECTION("Laser::GeomIntersect");
    for (const physics::Geom* geom : m_geoms)
        if (geom->Raycast(ray.origin, ray.direction, hit.length, hit.normal))
            hit.geom = geom;
}

// The outline runs so that (E.y, -E.x) of each piece E points out of the water.
void LaserTrace::IntersectWater(const LaserInfo& ray, Hit& hit) const
{
    PROFILE2_SECTION("Laser::WaterIntersect");
    const Vec2 o = ray.origin, d = ray.direction;
    for (size_t i = 0; i + 1 < m_waterSurface.size(); i += 2)
    {
        const Vec2 a = m_waterSurface[i];
        const Vec2 e = m_waterSurface[i + 1] - a;
        const real denominator = e.x * -d.y - -d.x * e.y;
        const real u = (-d.y * (o.x - a.x) - -d.x * (o.y - a.y)) / denominator;
        const real t = ((o.y - a.y) * e.x - e.y * (o.x - a.x)) / denominator;
        if (u >= 0 && u <= 1 && t > 0 && t < hit.length)
        {
            hit.length = t;
            hit.normal = math::Normalized(Vec2(e.y, -e.x));
            hit.geom = nullptr;
            hit.water = true;
        }
    }
}

// The new cross-section lies along the surface where the beam's edges meet it; a narrower
// beam carries its light on less width and shows brighter.
LaserSegment LaserTrace::MakeSegment(const LaserInfo& ray, const Hit& hit) const
{
    LaserSegment segment;
    segment.ray = ray;
    segment.length = hit.length;
    const Vec2 d = ray.direction, n = hit.normal;
    segment.end = ray.origin + hit.length * d;
    segment.width = WidthAcross(ray.edgeA, ray.edgeB, d);
    const real k = (segment.width / 2) / math::Dot(d, n);
    const Vec2 along = math::PerpLeft(n);
    segment.qA = segment.end - k * along;
    segment.qB = segment.end + k * along;
    if (SegmentsCross(ray.edgeA, segment.qA, ray.edgeB, segment.qB))
        std::swap(segment.qA, segment.qB);
    segment.rgb = util::HSV2RGB(ray.hsv.x, ray.hsv.y, 1);
    const real scale = m_settings.width / segment.width;
    const real fade = m_settings.fadeDist;
    segment.startAlpha = (1 - ray.distance / fade) * ray.hsv.z * scale;
    segment.endAlpha = (1 - (ray.distance + hit.length) / fade) * ray.hsv.z * scale;
    return segment;
}

// Light that is not fully saturated splits into its saturated share and a rainbow of pure
// hues around its own, without wrapping the hue around.
void LaserTrace::HitSurface(const LaserSegment& segment, const Hit& hit)
{
    const LaserInfo& ray = segment.ray;
    Vec2 normal = hit.normal;
    const bool entering = math::Dot(ray.direction, normal) < 0;
    if (!entering)
        normal = -normal;
    const real m = hit.geom ? hit.geom->GetRefractiveIndex() : m_settings.waterIndex;
    const real next = entering ? ray.refractiveIndex * m : ray.refractiveIndex / m;
    const math::Vec4 color = hit.geom ? hit.geom->GetColor() : m_settings.waterColor;
    const auto trace = [&](const Vec3& component)
    {
        LaserPenEntity::TraceRay(m_heap, segment.qA, segment.qB, ray, next, color, normal,
                                 component, segment.end, segment.length);
    };
    const real h = ray.hsv.x, s = ray.hsv.y, v = ray.hsv.z;
    if (s == 1)
    {
        trace(ray.hsv);
        return;
    }
    if (s > 0)
        trace(Vec3(h, 1, s * v));
    const int n = m_settings.numColors;
    for (int i = 0; i < n; ++i)
    {
        const real hue = (real(i) + real(0.5)) * 360 / real(n);
        const real x = std::fabs(hue - h) * real(n) * s / 1800;
        if (x < 1)
            trace(Vec3(hue, 1, (1 - s) * v * (2 * x * x * x - 3 * x * x + 1)));
    }
}

} // namespace app
