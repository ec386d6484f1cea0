/*
 * Links a round marker to a physics hinge constraint. The marker is a disc around the middle of
 * the two world anchors, and the hit test, the containment test and the bounds use the same centre
 * and radius. Adding and removing pass m_hinge to the simulation and do nothing while it is null.
 */
#include "app/HingeEntity.h"

#include "physics/Simulation.h"

namespace app
{

HingeEntity::HingeEntity(math::real size) : JointEntity(size)
{
    SetReflectedName("hinge");
}

HingeEntity::~HingeEntity() = default;

bool HingeEntity::HitTest(const math::Vec2& point) const
{
    return DiscContains(GetCenter(), GetRadius(), point);
}

bool HingeEntity::IsInsideShape(const physics::Geom& shape) const
{
    return IsDiscInside(GetCenter(), GetRadius(), shape);
}

void HingeEntity::AddToSimulation()
{
    if (m_hinge)
        physics::Simulation::GetInstance()->AddConstraint(m_hinge);
}

void HingeEntity::EnsureInSimulation()
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    // The membership test makes repeated calls harmless: a constraint the simulation already holds
    // is not added a second time. AddToSimulation makes no such test.
    if (m_hinge && !simulation.HasConstraint(m_hinge))
        simulation.AddConstraint(m_hinge);
}

void HingeEntity::RemoveFromSimulation()
{
    if (m_hinge)
        physics::Simulation::GetInstance()->RemoveConstraint(m_hinge);
}

bool HingeEntity::IsAlive() const
{
    return physics::Simulation::GetInstance()->HasConstraint(m_hinge) && JointEntity::IsAlive();
}

math::BoundingBox2 HingeEntity::CalcAABB() const
{
    return SquareAround(GetCenter(), GetRadius());
}

math::real HingeEntity::GetRadius() const
{
    return m_size * math::real(0.5);
}

} // namespace app
