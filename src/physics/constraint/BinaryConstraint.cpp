/*
 * Holds the set-up shared by constraints between two bodies, deciding whether a pair takes part in
 * a step, and enters a constraint on the solver lists of its movable bodies.
 */
#include "physics/constraint/BinaryConstraint.h"

#include "physics/body/AbstractBody.h"

namespace physics
{

void ListOnMovableBodies(Constraint* constraint, util::VectorPOD<AbstractBody*>& bodies)
{
    bodies.clear();
    constraint->GetBodies(bodies);
    for (AbstractBody* body : bodies)
        if (!IsImmovable(body))
            body->m_solverConstraints.push_back(constraint);
}

BinaryConstraint::BinaryConstraint() : m_bodyA(nullptr), m_bodyB(nullptr) {}

BinaryConstraint::~BinaryConstraint() = default;

bool BinaryConstraint::SolveInit(const StepContext&)
{
    if (!m_bodyA || !m_bodyB || m_bodyA == m_bodyB)
        return false;
    if (IsImmovable(m_bodyA) && IsImmovable(m_bodyB))
        return false;
    m_position = math::Lerp(m_bodyA->m_pos + m_anchorA, m_bodyB->m_pos + m_anchorB, 0.5f);
    return true;
}

bool BinaryConstraint::SolveInitAt(const StepContext& step, AbstractBody* bodyA,
                                   AbstractBody* bodyB, const math::Vec2& pointA,
                                   const math::Vec2& pointB)
{
    m_bodyA = bodyA;
    m_bodyB = bodyB;
    // Has to come before the anchors, which read both positions.
    if (!m_bodyA || !m_bodyB)
        return false;
    m_anchorA = pointA - m_bodyA->m_pos;
    m_anchorB = pointB - m_bodyB->m_pos;
    // The qualified name runs this class's test even when a derived class overrides SolveInit, so
    // such an override can call SolveInitAt without recursing.
    return BinaryConstraint::SolveInit(step);
}

} // namespace physics
