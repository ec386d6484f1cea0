/*
 * Answers the geometric queries on a disc directly from its radius and the current position. No
 * world-space copy is kept, so a new radius or position counts from the next query on. The angle
 * enters only through the outline's matrix.
 */
#include "physics/body/Circular.h"

#include "physics/body/Constants.h"

#include <cmath>

namespace physics
{

Circular::Circular(int type, math::real radius, const math::Vec2& position)
    : FiniteGeom(type), m_radius(radius)
{
    // The arc tangent is 0, matching the transform's cosine 1 and sine 0.
    SetTransform(Transform(1, 0, position.x, position.y), std::atan2(0.0f, 1.0f));
}

Circular::~Circular() = default;

math::BoundingBox2 Circular::GetBoundingBox() const
{
    const math::Vec2 r(m_radius, m_radius);
    math::BoundingBox2 box;
    box.Add(m_pos - r);
    box.Add(m_pos + r);
    return box;
}

bool Circular::IsInside(const math::Vec2& p) const
{
    return (p - m_pos).SqrLength() < math::Sqr(m_radius);
}

math::real Circular::Distance(const math::Vec2& p) const
{
    // Negative inside, down to minus the radius at the centre.
    return (m_pos - p).Length() - m_radius;
}

math::Vec2 Circular::Normal(const math::Vec2& p) const
{
    return math::Normalized(p - m_pos);
}

math::real Circular::Area() const
{
    return math::Sqr(m_radius) * kPi;
}

math::real Circular::InertiaSansMass() const
{
    return math::Sqr(m_radius) * 0.5f;
}

math::Vec2 Circular::ClosestSurfacePoint(const math::Vec2& p) const
{
    // The centre has no direction to normalise and all surface points are equally near, so the +x
    // one is chosen.
    if (p == m_pos)
        return math::Vec2(m_pos.x + m_radius, m_pos.y);
    return m_pos + m_radius * math::Normalized(p - m_pos);
}

// A NaN anywhere (a zero direction, say) is a miss rather than a hit at NaN.
bool Circular::Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                       math::Vec2& normal) const
{
    const math::Vec2 w = origin - m_pos;
    // Dividing by the squared length makes s count in multiples of the direction. Radius 1, origin
    // (-3, 0) and direction (2, 0) give b = -3, discriminant 0.25 and s = 1.
    const math::real k = 1 / direction.SqrLength();
    const math::real b = k * 2 * math::Dot(w, direction);
    const math::real discriminant = b * b / 4 - k * (w.SqrLength() - math::Sqr(m_radius));
    if (!(discriminant >= 0))
        return false;
    const math::real root = std::sqrt(discriminant);
    math::real s = -b / 2 - root;
    // The near crossing lies behind the origin; from inside the disc, the far one is the exit.
    if (s < 0)
        s = -b / 2 + root;
    if (s < 0 || !(s <= t))
        return false;
    t = s;
    normal = math::Normalized(w + s * direction);
    return true;
}

math::OBB2D Circular::GetOBB() const
{
    math::OBB2D box;
    box.center = m_pos;
    box.axis1 = math::Vec2(1, 0);
    box.axis2 = math::Vec2(0, 1);
    box.halfExtents = math::Vec2(m_radius, m_radius);
    return box;
}

math::Vec3 Circular::GetBoundingCircle() const
{
    return math::Vec3(m_pos.x, m_pos.y, m_radius);
}

void Circular::GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const
{
    math::Vec2List& contour = KeepFirstContour(out);
    for (int i = 0; i < 128; ++i)
    {
        // The factor is 1/128, so i = 32 is a quarter turn.
        const math::real theta = i * kTwoPi * 0.0078125f;
        contour.push_back(math::Vec2(m_radius * std::cos(theta), m_radius * std::sin(theta)));
    }
    const math::real c = std::cos(m_angle);
    const math::real s = std::sin(m_angle);
    transform = math::Mat3(c, -s, m_pos.x, s, c, m_pos.y, 0, 0, 1);
}

} // namespace physics
