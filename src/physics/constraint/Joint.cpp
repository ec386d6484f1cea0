/*
 * Supplies the do-nothing defaults for forces between two shapes, and checks through the world
 * that both bodies still take part.
 */
#include "physics/constraint/Joint.h"

#include "physics/body/WorldMembership.h"

namespace physics
{

namespace
{

BodyPtr RigidBodyOf(const GeomPtr& geom)
{
    // The cast yields null both for a missing body and for one of another kind.
    return BodyPtr(dynamic_cast<Body*>(geom->GetBodyPtr()));
}

} // namespace

Joint::Joint(GeomPtr geom0, GeomPtr geom1) : m_geoms{geom0, geom1} {}

Joint::~Joint() = default;

void Joint::Activate() {}

void Joint::Deactivate() {}

void Joint::ApplyForce(const StepContext&) {}

bool Joint::IsGood() const
{
    BodyPtr body0;
    BodyPtr body1;
    GetBodies(body0, body1);
    const WorldMembership* world = WorldMembership::Get();
    // Without a world no joint is good.
    return world && world->HasSolidBody(body0) && world->HasSolidBody(body1);
}

void Joint::GetBodies(BodyPtr& body0, BodyPtr& body1) const
{
    body0 = RigidBodyOf(m_geoms[0]);
    body1 = RigidBodyOf(m_geoms[1]);
}

} // namespace physics
