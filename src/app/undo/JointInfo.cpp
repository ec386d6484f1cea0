/*
 * Copies a joint's two shapes and local anchors, then refastens the same joint object from them.
 */
#include "app/undo/JointInfo.h"

#include "logging/Log.h"
#include "math/Mat2D.h"

namespace app
{

JointInfo::JointInfo(JointEntityPtr joint)
    : m_joint(joint), m_geomA(joint->m_geoms[0]), m_geomB(joint->m_geoms[1]),
      m_anchorA(joint->m_localPos[0]), m_anchorB(joint->m_localPos[1])
{
    if (!m_geomA || !m_geomB)
        logging::Log(logging::LOG_WARNING, "Bad joint in Snapshot");
}

JointInfo::~JointInfo() = default;

void JointInfo::Restore() const
{
    // One missing end skips the whole restore, so no joint is left half changed.
    if (!m_geomA || !m_geomB)
        return;
    JointEntity& joint = *m_joint;
    joint.m_geoms[0] = m_geomA;
    joint.m_geoms[1] = m_geomB;
    // Derived from the local anchor: (1, 0) on a shape now at (5, 2) without rotation gives (6,
    // 2).
    joint.m_worldPos[0] = math::TransformPoint(m_geomA->GetWorldTransform(), m_anchorA);
    joint.m_worldPos[1] = math::TransformPoint(m_geomB->GetWorldTransform(), m_anchorB);
    joint.m_localPos[0] = m_anchorA;
    joint.m_localPos[1] = m_anchorB;
    joint.Reconnect();
}

} // namespace app
