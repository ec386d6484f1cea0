/*
 * Ties an entity to one physics shape and lets the shape's body decide whether the entity is
 * simulated. The body is looked up through the shape on each call and not stored here, so adding,
 * removing and the liveness test follow a shape that has passed to another body.
 */
#include "app/GeomEntity.h"

#include "physics/Simulation.h"

namespace app
{

GeomEntity::GeomEntity(const physics::GeomPtr& geom) : m_geom(geom)
{
    SetReflectedName("geometry");
    // The shape starts at the entity's current depth; SetZDepth writes both from then on, so they
    // stay equal.
    m_geom->SetZDepth(m_zDepth);
}

GeomEntity::~GeomEntity() = default;

bool GeomEntity::HitTest(const math::Vec2& point) const
{
    return m_geom->IsInside(point);
}

void GeomEntity::AddToSimulation()
{
    physics::BodyPtr body = GetBody();
    if (!body)
    {
        body = physics::BodyPtr(new physics::Body());
        body->SetGeom(m_geom);
    }
    // Reached for an existing body too, so a body that was static joins the simulation as a moving
    // one.
    body->m_static = false;
    physics::Simulation::GetInstance()->AddBody(body);
}

void GeomEntity::RemoveFromSimulation()
{
    const physics::BodyPtr body = GetBody();
    if (!body)
        return;
    // Edits a copy and hands it back through SetGeoms. With shapes {a, b}, removing a leaves the
    // body simulated with {b}; removing b then empties the set and takes the body out.
    physics::GeomSet geoms = body->GetGeoms();
    CODE_ASSERT(geoms.find(m_geom) != geoms.end());
    geoms.erase(m_geom);
    body->SetGeoms(geoms);
    if (geoms.empty())
        physics::Simulation::GetInstance()->RemoveBody(body);
}

bool GeomEntity::IsAlive() const
{
    const physics::BodyPtr body = GetBody();
    return body && physics::Simulation::GetInstance()->HasSolidBody(body) && Entity::IsAlive();
}

math::BoundingBox2 GeomEntity::CalcAABB() const
{
    return m_geom->GetBoundingBox();
}

void GeomEntity::SetZDepth(math::real depth)
{
    Entity::SetZDepth(depth);
    m_geom->SetZDepth(depth);
}

physics::BodyPtr GeomEntity::GetBody() const
{
    return util::SharedPtrDynamicCast<physics::Body>(m_geom->GetBody());
}

void GeomEntity::Draw(const EntityDrawInfo&) {}

bool GeomEntity::IntersectsLines(const physics::PolygonMesh::SegmentList&) const
{
    return false;
}

void GeomEntity::Transform(const math::TMat2D<float>&) {}

} // namespace app
