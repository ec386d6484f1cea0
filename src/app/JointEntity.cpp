/*
 * Holds what two-ended joints share: the shapes, their anchors and the marker size. The physics
 * constraint belongs to the derived classes, which Reconnect reaches through the virtual remove
 * and add calls.
 */
#include "app/JointEntity.h"

#include "physics/Simulation.h"

namespace app
{

JointEntity::JointEntity(math::real size) : m_size(size) {}

JointEntity::~JointEntity() = default;

bool JointEntity::IsAlive() const
{
    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (const physics::GeomPtr& geom : m_geoms)
        if (!geom || !simulation.HasBody(geom->GetBody()))
            return false;
    return Entity::IsAlive();
}

void JointEntity::AddPoints(math::Vec2List& points) const
{
    points.push_back(m_worldPos[0]);
    points.push_back(m_worldPos[1]);
}

void JointEntity::EnsureInSimulation() {}

void JointEntity::Reconnect()
{
    // Removal comes first so that the joint is not held twice. For a HingeEntity this takes
    // m_hinge out and puts the same constraint back.
    RemoveFromSimulation();
    AddToSimulation();
}

math::Vec2 JointEntity::GetCenter() const
{
    // Anchors at (0, 0) and (2, 4) give (1, 2).
    return (m_worldPos[0] + m_worldPos[1]) * math::real(0.5);
}

void JointEntity::Draw(const EntityDrawInfo&) {}

bool JointEntity::IntersectsLines(const physics::PolygonMesh::SegmentList&) const
{
    return false;
}

void JointEntity::Transform(const math::TMat2D<float>&) {}

} // namespace app
