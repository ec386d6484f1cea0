/*
 * Answers the shape queries of a half-plane from a single line equation. The constructor derives a
 * position and an angle from the equation and passes them to SetTransform, which computes the
 * equation back from the transform; later moves take the same route. Inside test, closest point
 * and attraction all build on Distance, which is a true length only while the normal has unit
 * length.
 */
#include "physics/body/Plane.h"

#include "physics/body/Constants.h"

#include <cmath>

namespace physics
{

namespace
{

// Scene files pass their normals unchecked: scaling the offset with the normal keeps the
// line the equation describes.
math::Vec3 WithUnitNormal(const math::Vec3& equation)
{
    // For (0, 2, -6) the length is 2 and the result (0, 1, -3): both describe the line y = 3. A
    // zero normal is returned unchanged.
    const math::real length = math::Vec2(equation.x, equation.y).Length();
    if (length > 0)
        return equation / length;
    return equation;
}

} // namespace

Plane::Plane(const math::Vec3& equation) : Geom(TYPE_PLANE), m_equation(WithUnitNormal(equation))
{
    const math::real nx = m_equation.x;
    const math::real ny = m_equation.y;
    const math::real d = m_equation.z;
    const math::real angle = (nx == 0 && ny == 0) ? 0 : std::atan2(ny, nx);
    // The position -d * n is the point of the line nearest the origin: (0, 1, -3) gives (0, 3) and
    // an angle of pi/2.
    SetTransform(Transform(std::cos(angle), std::sin(angle), -d * nx, -d * ny), angle);
}

Plane::~Plane() = default;

void Plane::SetTransform(const Transform& transform, math::real angle)
{
    Geom::SetTransform(transform, angle);
    // The local line x = 0 with its normal +x, carried into world coordinates.
    const math::Mat3 inverse = math::Inverted(math::ToMat3(transform));
    // The inverse's first row yields a world point's local x, which is its signed distance from
    // the line. The pose at (0, 3) turned by pi/2 gives (0, 1, -3) again.
    m_equation = math::Vec3(inverse(0, 0), inverse(0, 1), inverse(0, 2));
}

math::BoundingBox2 Plane::GetBoundingBox() const
{
    return math::BoundingBox2(math::Vec2(-math::Infinity(), -math::Infinity()),
                              math::Vec2(math::Infinity(), math::Infinity()));
}

bool Plane::IsInside(const math::Vec2& p) const
{
    // Points exactly on the line count as outside.
    return Distance(p) < 0;
}

math::real Plane::Distance(const math::Vec2& p) const
{
    return m_equation.x * p.x + m_equation.y * p.y + m_equation.z;
}

math::Vec2 Plane::Normal(const math::Vec2&) const
{
    return GetNormal();
}

math::real Plane::Area() const
{
    return math::Infinity();
}

math::real Plane::InertiaSansMass() const
{
    return math::Infinity();
}

math::Vec2 Plane::ClosestSurfacePoint(const math::Vec2& p) const
{
    // The signed distance makes this work from both sides: for the line y = 3, the point (5, 7)
    // has distance 4 and maps to (5, 3).
    return p - Distance(p) * GetNormal();
}

bool Plane::Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                    math::Vec2& normal) const
{
    const math::Vec2 n = GetNormal();
    const math::real denominator = math::Dot(n, direction);
    // A ray parallel to the line never counts as a hit, even when it starts on the line.
    if (std::fabs(denominator) < kLengthEpsilon)
        return false;
    // For the line y = 3, a ray from (0, 7) along (0, -1) has denominator -1 and s = -(7 - 3) / -1
    // = 4.
    const math::real s = -(math::Dot(n, origin) + m_equation.z) / denominator;
    // Written as a negation so that a NaN is rejected as well.
    if (!(s >= 0 && s <= t))
        return false;
    t = s;
    normal = n;
    return true;
}

math::OBB2D Plane::GetOBB() const
{
    math::OBB2D box;
    box.halfExtents = math::Vec2(math::Infinity(), math::Infinity());
    return box;
}

math::Vec3 Plane::GetBoundingCircle() const
{
    return math::Vec3(0, 0, math::Infinity());
}

// On the line both laws divide by 0: no force there.
math::Vec2 Plane::AttractionForce(const math::Vec2& p) const
{
    const math::real s = AttractionStrength();
    const math::real delta = Distance(p);
    if (std::fabs(delta) < kLengthEpsilon)
        return math::Vec2();
    if (GetAttractType() == ATTRACT_LINEAR)
        return -s * GetNormal() / delta;
    return -s * GetNormal() / (delta * delta);
}

math::real Plane::AttractionPotential(const math::Vec2& p, math::real mass) const
{
    if (!math::IsFinite(mass))
        return 0;
    const math::real s = AttractionStrength();
    const math::real delta = Distance(p);
    const math::real u =
        GetAttractType() == ATTRACT_QUADRATIC ? -s * mass / delta : s * mass * std::log(delta);
    // On the line the division or the logarithm gives an infinite value, reported as 0.
    return math::IsFinite(u) ? u : 0;
}

void Plane::GetSurfaces(geom::SurfaceList&, math::Mat3&) const {}

} // namespace physics
