/*
 * Implements what solid shapes share: placement, mass, attraction and per-pair collision
 * exemptions, built on the area, inertia and ray queries that concrete shapes supply. SetPos and
 * SetAngle both go through the virtual SetTransform, so a derived shape can follow its placement
 * by overriding that one method. A new density or copied properties end in UpdateBodyMass, which
 * leaves the rebuild to the owning body.
 */
#include "physics/body/Geom.h"

#include "physics/body/Body.h"
#include "physics/body/Constants.h"
#include "physics/body/WorldSettings.h"

#include <cmath>

namespace physics
{

Geom::Geom(int type)
    : AbstractGeom(type), m_density(g_worldSettings.bodyDensity), m_refractiveIndex(1.5f),
      m_zDepth(0), m_attraction(0), m_attractType(ATTRACT_QUADRATIC), m_collideWater(true),
      m_heteroCollide(false), m_collideSet(1), m_updateBody(true)
{
}

Geom::~Geom() = default;

void Geom::Refresh()
{
    UpdateBodyMass();
}

// The angle, fall-off, depth and surface properties stay as they are.
void Geom::CopyProperties(const AbstractGeom* other)
{
    if (const Geom* source = dynamic_cast<const Geom*>(other))
    {
        m_worldTransformInv = source->m_worldTransformInv;
        m_worldTransform = source->m_worldTransform;
        m_pos = source->m_pos;
        m_density = source->m_density;
        m_refractiveIndex = source->m_refractiveIndex;
        m_collideWater = source->m_collideWater;
        m_heteroCollide = source->m_heteroCollide;
        m_collideSet = source->m_collideSet;
        m_color = source->m_color;
        m_attraction = source->m_attraction;
    }
    UpdateBodyMass();
}

// Raycast measures t along a unit direction, so t goes in as the segment's length and the hit is
// divided by it again: a first hit 3 units into a segment 12 long returns 0.25.
math::real Geom::IntersectSegment(const math::Vec2& a, const math::Vec2& b) const
{
    const math::Vec2 d = b - a;
    math::real length = d.Length();
    math::Vec2 direction;
    if (std::fabs(length) < kLengthEpsilon)
        length = 0;
    else
        direction = d / length;
    math::real t = length;
    math::Vec2 normal;
    if (Raycast(a, direction, t, normal))
        return t / length;
    return math::Infinity();
}

void Geom::SetTransform(const Transform& transform, math::real angle)
{
    m_worldTransform = transform;
    m_worldTransformInv = math::Inverse(transform);
    // A NaN on either side counts as a change.
    if (!(angle == m_angle))
    {
        m_angle = angle;
        UpdateTransform();
    }
    if (transform.tx != m_pos.x || transform.ty != m_pos.y)
    {
        m_pos = math::Vec2(transform.tx, transform.ty);
        UpdateTransform();
    }
}

void Geom::Precalc() {}

// A static or infinitely heavy shape pulls with the bare m_attraction, since a factor of infinity
// would leave no usable force.
math::real Geom::AttractionStrength() const
{
    const math::real mass = m_static ? math::Infinity() : m_mass;
    return math::IsFinite(mass) ? m_attraction * mass : m_attraction;
}

// Both laws divide 0 by 0 at the shape's own position: no direction, no force there.
math::Vec2 Geom::AttractionForce(const math::Vec2& p) const
{
    const math::real k = AttractionStrength();
    const math::Vec2 d = m_pos - p;
    const math::real r2 = d.SqrLength();
    const math::real r = std::sqrt(r2);
    if (r < kLengthEpsilon)
        return math::Vec2();
    if (m_attractType == ATTRACT_LINEAR)
        return k * d / r2;
    return k * (d / r) / r2;
}

math::real Geom::AttractionPotential(const math::Vec2& p, math::real mass) const
{
    if (!math::IsFinite(mass))
        return 0;
    const math::real k = AttractionStrength();
    const math::real r = (p - m_pos).Length();
    // At distance 0 both 1/r and log(r) are infinite; the finite check below turns that into 0.
    const math::real u =
        m_attractType == ATTRACT_QUADRATIC ? -(k * mass) / r : std::log(r) * (k * mass);
    return math::IsFinite(u) ? u : 0;
}

// A shape without an outline leaves the list untouched, so pass an empty one: contours already in
// it would be transformed too.
void Geom::GetWorldSurfaces(geom::SurfaceList& out) const
{
    math::Mat3 transform;
    GetSurfaces(out, transform);
    for (math::Vec2List& contour : out)
        for (math::Vec2& v : contour)
            v = math::TransformPoint(transform, v);
}

math::real Geom::GetAngle() const
{
    return std::atan2(m_worldTransform.sin, m_worldTransform.cos);
}

void Geom::SetPos(math::Vec2 p)
{
    // Read from the matrix rather than from m_angle, which CopyProperties does not update.
    const math::real a = GetAngle();
    const math::real c = std::cos(a);
    const math::real s = std::sin(a);
    SetTransform(Transform(c, s, p.x, p.y), std::atan2(s, c));
}

// Going back through atan2 keeps the stored angle within one turn: 3*pi/2 has cosine 0 and sine -1
// and is stored as -pi/2.
void Geom::SetAngle(math::real angle)
{
    const math::real c = std::cos(angle);
    const math::real s = std::sin(angle);
    SetTransform(Transform(c, s, m_pos.x, m_pos.y), std::atan2(s, c));
}

void Geom::UpdateBodyMass()
{
    if (!m_updateBody)
        return;
    // The cast gives null both for a shape without a body and for a body that is not a Body;
    // neither has anything to rebuild.
    if (Body* body = dynamic_cast<Body*>(m_body.Get()))
        body->UpdateGeoms();
}

// With area 4, density 0.5 and inertia 3 per unit mass, the mass is 2 and the inertia 6. An
// infinite area gives an infinite mass, whose inverse is 0.
void Geom::CalcOwnMass()
{
    m_mass = Area() * m_density;
    m_massInv = 1 / m_mass;
    m_inertia = InertiaSansMass() * m_mass;
    m_inertiaInv = 1 / m_inertia;
}

void Geom::SetDensity(math::real density)
{
    m_density = density;
    UpdateBodyMass();
}

// A new pair starts counting at 0. After two additions the first removal leaves 1 and the pair
// stays exempt; the second ends it. Only this shape's map records the pair.
void Geom::AddNoCollide(Geom* geom)
{
    CODE_ASSERT(m_noCollide[geom] >= 0);
    ++m_noCollide[geom];
}

// A failed removal leaves no counter behind for a shape that had none.
void Geom::RemoveNoCollide(Geom* geom)
{
    const bool present = m_noCollide.find(geom) != m_noCollide.end();
    try
    {
        CODE_ASSERT(m_noCollide[geom] > 0);
    }
    catch (...)
    {
        if (!present)
            m_noCollide.erase(geom);
        throw;
    }
    // IsNoCollide tests for the entry and not for its count, so an entry that reaches 0 has to go.
    if (--m_noCollide[geom] == 0)
        m_noCollide.erase(geom);
}

bool Geom::IsNoCollide(Geom* geom) const
{
    return m_noCollide.find(geom) != m_noCollide.end();
}

// The shape must belong to a body, which is dereferenced below. Static bodies and those with
// inverse mass 0 get no m_force, but m_attractionForce is recorded on both sides regardless.
void Geom::ApplyAttraction(const math::Vec2& p, math::real mass, AbstractBody* other)
{
    if (!math::IsFinite(mass))
        return;
    const math::Vec2 force = mass * AttractionForce(p);
    if (!other->m_static && other->m_massInv != 0)
        other->m_force += force;
    other->m_attractionForce += force;
    const AbstractBodyPtr body = GetBody();
    AbstractBody& own = *body;
    if (!own.m_static && own.m_massInv != 0)
        own.m_force -= force;
    own.m_attractionForce -= force;
}

} // namespace physics
