/*
 * Connects a spring in the scene to its physics spring: it adds and removes m_spring in the
 * simulation, and answers picking and bounds queries. Picking uses the joint's world positions,
 * while the shape test and the bounds read the physics spring and so need it connected.
 */
#include "app/SpringEntity.h"

#include "physics/Simulation.h"

namespace app
{

SpringEntity::SpringEntity(math::real size) : JointEntity(size)
{
    SetReflectedName("spring");
}

SpringEntity::~SpringEntity() = default;

bool SpringEntity::HitTest(const math::Vec2& point) const
{
    const math::Vec2 along = m_worldPos[1] - m_worldPos[0];
    const math::real t = math::Dot(point - m_worldPos[0], along) / along.SqrLength();
    // Written as a negation so that ends at the same point, where t is 0 / 0 and not a number,
    // also give false.
    if (!(t >= 0 && t <= 1))
        return false;
    return DiscContains(m_worldPos[0] + along * t, m_size / 3, point);
}

bool SpringEntity::IsInsideShape(const physics::Geom& shape) const
{
    return shape.Distance(m_spring->GetWorldEnd(0)) < 0 &&
           shape.Distance(m_spring->GetWorldEnd(1)) < 0;
}

void SpringEntity::AddToSimulation()
{
    if (m_spring)
        physics::Simulation::GetInstance()->AddJoint(m_spring);
}

void SpringEntity::EnsureInSimulation()
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    // Asking first makes repeated calls harmless.
    if (m_spring && !simulation.HasJoint(m_spring))
        simulation.AddJoint(m_spring);
}

void SpringEntity::RemoveFromSimulation()
{
    if (m_spring)
        physics::Simulation::GetInstance()->RemoveJoint(m_spring);
}

math::BoundingBox2 SpringEntity::CalcAABB() const
{
    const math::Vec2 ends[2] = {m_spring->GetWorldEnd(0), m_spring->GetWorldEnd(1)};
    const math::Vec2 along = ends[1] - ends[0];
    const math::real length = along.Length();
    // Half the size, square to the spring; ends that nearly coincide get none, which avoids
    // dividing by zero. Ends (0, 0) and (4, 0) with size 1 give a box from (0, -0.5) to (4, 0.5).
    const math::Vec2 side =
        length < 1e-7f ? math::Vec2(0, 0) : math::PerpLeft(along) * (m_size / 2 / length);
    math::BoundingBox2 box;
    for (const math::Vec2& end : ends)
    {
        box.Add(end + side);
        box.Add(end - side);
    }
    return box;
}

EntityPtr SpringEntity::Clone() const
{
    const util::SharedPtr<SpringEntity> copy(new SpringEntity(m_size));
    copy->CopyProperties(this);
    return copy;
}

} // namespace app
