#include "physics/body/Body.h"

#include "physics/body/WorldMembership.h"

#include <cmath>

namespace physics
{

using math::IsFinite;

namespace
{

// A shape held in place counts as infinitely heavy.
math::real MassOf(const Geom& geom)
{
    return geom.m_static ? math::Infinity() : geom.m_mass;
}

math::real InertiaOf(const Geom& geom)
{
    return geom.m_static ? math::Infinity() : geom.m_inertia;
}

// A NaN or a stray infinity would poison the body's sums. Only an unbounded shape is
// infinitely heavy, and then in mass and inertia alike.
bool HasSoundMass(const Geom& geom)
{
    const math::real area = geom.Area();
    if (area == math::Infinity())
        return geom.m_mass == math::Infinity() && geom.m_inertia == math::Infinity();
    return IsFinite(area) && IsFinite(geom.m_mass) && IsFinite(geom.m_inertia);
}

// A held or unbounded body is infinitely heavy with a zero inverse; anything else must be
// finite both ways, or it would take NaN velocity changes and hand them to its neighbours.
bool IsSoundMass(math::real mass, math::real inverse)
{
    if (mass == math::Infinity())
        return inverse == 0;
    return IsFinite(mass) && IsFinite(inverse);
}

bool CanCarryMass(const Geom& geom)
{
    return MassOf(geom) != 0 && geom.Area() > 0 && InertiaOf(geom) != 0 && IsFinite(geom.m_pos) &&
           HasSoundMass(geom);
}

} // namespace

// The body's state after a rebuild, worked out in full before any of it is taken over, so
// that a failed check leaves the body as it was.
struct Body::Rebuild
{
    void AddShapes(const GeomSet& geoms);
    void PlaceCentre();
    void PlaceParts();
    void Check() const;

    GeomSet m_geoms;
    std::vector<BodyPart> m_parts;
    math::Vec2 m_pos;
    math::Vec2 m_vel;
    math::real m_angVel = 0;
    math::real m_mass = 0;
    math::real m_massInv = 0;
    math::real m_inertia = 0;
    math::real m_inertiaInv = 0;
    math::real m_area = 0;
    Transform m_transform;
};

// Sums mass, area, momentum and the shapes' own spin; their orbital angular momentum is
// left out, so a rebuild slows a spinning compound body.
void Body::Rebuild::AddShapes(const GeomSet& geoms)
{
    for (const GeomPtr& geom : geoms)
    {
        if (!geom)
            continue;
        geom->CalcOwnMass();
        if (!CanCarryMass(*geom))
        {
            logging::Log(logging::LOG_WARNING, "Bad geometry in Body::AddGeoms");
            continue;
        }
        const math::real m = MassOf(*geom);
        m_mass += m;
        m_area += geom->Area();
        if (IsFinite(m))
        {
            m_pos += m * geom->m_pos;
            m_vel += m * geom->m_vel;
            m_angVel += InertiaOf(*geom) * geom->m_angVel;
        }
        m_geoms.insert(geom);
    }
}

// A body with an infinitely heavy shape sits at the world origin and does not move.
void Body::Rebuild::PlaceCentre()
{
    if (!IsFinite(m_mass) || m_mass == 0)
    {
        m_pos = math::Vec2();
        m_vel = math::Vec2();
        m_angVel = 0;
    }
    else
    {
        m_pos = IsFinite(m_pos) ? m_pos / m_mass : math::Vec2();
        m_vel = IsFinite(m_vel) ? m_vel / m_mass : math::Vec2();
    }
    m_transform = PoseTransform(m_pos, 0);
    m_massInv = 1 / m_mass;
    m_inertia = 0;
}

// The parallel-axis sum and every shape's placement in the new body frame.
void Body::Rebuild::PlaceParts()
{
    for (const GeomPtr& geom : m_geoms)
    {
        const math::real m = MassOf(*geom);
        const math::Vec2 geomPos = geom->m_pos;
        CODE_ASSERT(IsFinite(geomPos));
        m_inertia += InertiaOf(*geom) + m * (m_pos - geomPos).SqrLength();
        BodyPart part;
        part.geom = geom;
        part.bodyInGeom = geom->GetWorldTransformInv() * m_transform;
        part.geomInBody = math::Inverse(part.bodyInGeom);
        part.angleOffset = std::atan2(-part.bodyInGeom.sin, part.bodyInGeom.cos);
        m_parts.push_back(part);
    }
    if (!IsFinite(m_mass))
        m_inertia = math::Infinity();
    m_angVel = IsFinite(m_angVel) ? m_angVel / m_inertia : 0;
    m_inertiaInv = 1 / m_inertia;
}

void Body::Rebuild::Check() const
{
    CODE_ASSERT(IsFinite(m_pos));
    CODE_ASSERT(IsFinite(m_massInv));
    CODE_ASSERT(IsFinite(m_inertiaInv));
}

Body::Body() = default;

Body::Body(const Body& other) : AbstractBody(other) {}

Body::~Body() = default;

void Body::SetGeoms(const GeomSet& geoms)
{
    // Unlinking the shapes may drop the last references to this body before the end.
    const util::LockPtr<Body> hold(util::WeakPtr<Body>(this));
    const GeomSet old = m_geoms;
    if (geoms.empty())
    {
        DetachParts();
        m_mass = m_massInv = m_inertia = m_inertiaInv = 1;
        UpdateSimulation(old);
        return;
    }
    Rebuild rebuild;
    // Built in a table of the current size, the set iterates as the body's own set would.
    if (m_geoms.GetNumBuckets() != 0)
        rebuild.m_geoms.rehash(m_geoms.GetNumBuckets());
    rebuild.AddShapes(geoms);
    if (rebuild.m_geoms.empty())
    {
        DetachParts();
        m_pos = m_vel = math::Vec2();
        m_angle = m_angVel = m_area = 0;
        m_mass = m_massInv = m_inertia = m_inertiaInv = 1;
        UpdateTransform();
        UpdateSimulation(old);
        return;
    }
    rebuild.PlaceCentre();
    rebuild.PlaceParts();
    rebuild.Check();
    Commit(rebuild);
    UpdateSimulation(old);
}

// Takes over the rebuilt state and links the shapes, taking each from its former body.
void Body::Commit(Rebuild& rebuild)
{
    DetachParts();
    m_geoms.swap(rebuild.m_geoms);
    m_parts.swap(rebuild.m_parts);
    m_pos = rebuild.m_pos;
    m_angle = 0;
    m_vel = rebuild.m_vel;
    m_angVel = rebuild.m_angVel;
    m_mass = rebuild.m_mass;
    m_massInv = rebuild.m_massInv;
    m_inertia = rebuild.m_inertia;
    m_inertiaInv = rebuild.m_inertiaInv;
    m_area = rebuild.m_area;
    for (const BodyPart& part : m_parts)
    {
        Body* former = dynamic_cast<Body*>(part.geom->GetBodyPtr());
        if (former && former != this)
            former->RemoveGeom(part.geom);
        part.geom->SetBody(this);
    }
    for (const BodyPart* bp = m_parts.data(); bp != m_parts.data() + m_parts.size(); ++bp)
        CODE_ASSERT(bp->geom->GetBodyPtr() == this);
    UpdateTransform();
    Refresh();
}

void Body::DetachParts()
{
    for (const BodyPart& part : m_parts)
        if (part.geom->GetBodyPtr() == this)
            part.geom->SetBody(nullptr);
    m_parts.clear();
    m_geoms.clear();
}

// A simulated body keeps the world's shape set in step with its own.
void Body::UpdateSimulation(const GeomSet& old)
{
    WorldMembership* world = WorldMembership::Get();
    if (!world || !world->HasSolidBody(BodyPtr(this)))
        return;
    for (const GeomPtr& geom : old)
        if (m_geoms.find(geom) == m_geoms.end())
            world->RemoveGeom(geom);
    for (const GeomPtr& geom : m_geoms)
        if (old.find(geom) == old.end())
            world->AddGeom(geom);
}

void Body::AddGeom(GeomPtr geom)
{
    GeomSet geoms = m_geoms;
    geoms.insert(geom);
    SetGeoms(geoms);
}

void Body::AddGeoms(const GeomSet& geoms)
{
    GeomSet all = m_geoms;
    for (const GeomPtr& geom : geoms)
        all.insert(geom);
    SetGeoms(all);
}

void Body::SetGeom(GeomPtr geom)
{
    GeomSet geoms;
    geoms.insert(geom);
    SetGeoms(geoms);
}

void Body::RemoveGeom(GeomPtr geom)
{
    if (GetBodyID() == 0)
        CODE_ASSERT(geom->GetGeomID() != 0);
    GeomSet geoms = m_geoms;
    geoms.erase(geom);
    SetGeoms(geoms);
}

void Body::UpdateGeoms()
{
    SetGeoms(GeomSet(m_geoms));
}

void Body::UpdateTransform()
{
    AbstractBody::UpdateTransform();
    for (const BodyPart& part : m_parts)
        part.geom->SetTransform(m_transform * part.geomInBody, m_angle + part.angleOffset);
}

// The shapes' own refresh would rebuild this body: it is switched off meanwhile.
void Body::Refresh()
{
    for (const BodyPart& part : m_parts)
    {
        Geom& geom = *part.geom;
        const bool updateBody = geom.GetUpdateBody();
        geom.SetUpdateBody(false);
        const math::Vec2 d = geom.m_pos - m_pos;
        const math::Vec2 vel(m_vel.x - m_angVel * d.y, m_vel.y + m_angVel * d.x);
        if (vel.x != geom.m_vel.x || vel.y != geom.m_vel.y)
        {
            geom.m_vel = vel;
            geom.Refresh();
        }
        if (m_angVel != geom.m_angVel)
        {
            geom.m_angVel = m_angVel;
            geom.Refresh();
        }
        geom.SetUpdateBody(updateBody);
    }
}

bool Body::IsBad() const
{
    return AbstractBody::IsBad() || m_parts.empty() || !IsSoundMass(m_mass, m_massInv) ||
           !IsSoundMass(m_inertia, m_inertiaInv);
}

void Body::ClearBad()
{
    AbstractBody::ClearBad();
    for (const GeomPtr& geom : m_geoms)
        geom->ClearBad();
}

} // namespace physics
