/*
 * Holds what two-body constraints share. SolveInit decides whether a pair takes part and places
 * it, and ApplyImpulse turns an impulse into velocity changes through the inverse masses, which
 * read as 0 for static bodies.
 */
#include "physics/BinaryConstraint.h"

#include "physics/AbstractBody.h"

namespace physics
{

bool IsImmovable(const AbstractBody* body)
{
    // Inertia is not consulted: an inverse mass of 0 is enough.
    return body->m_static || body->m_massInv == 0;
}

math::real InverseMass(const AbstractBody* body)
{
    return body->m_static ? 0 : body->m_massInv;
}

math::real InverseInertia(const AbstractBody* body)
{
    return body->m_static ? 0 : body->m_inertiaInv;
}

void ListOnMovableBodies(Constraint* constraint, util::VectorPOD<AbstractBody*>& bodies)
{
    // GetBodies may append, as Contact's does, so bodies left from an earlier constraint would be
    // listed again.
    bodies.clear();
    constraint->GetBodies(bodies);
    for (AbstractBody* body : bodies)
        if (!IsImmovable(body))
            body->m_solverConstraints.push_back(constraint);
}

BinaryConstraint::BinaryConstraint() : m_bodyA(nullptr), m_bodyB(nullptr) {}

BinaryConstraint::~BinaryConstraint() = default;

bool BinaryConstraint::SolveInit()
{
    if (!m_bodyA || !m_bodyB || m_bodyA == m_bodyB)
        return false;
    if (IsImmovable(m_bodyA) && IsImmovable(m_bodyB))
        return false;
    m_position = math::Lerp(m_bodyA->m_pos + m_anchorA, m_bodyB->m_pos + m_anchorB, 0.5f);
    return true;
}

void BinaryConstraint::ApplyImpulse(const math::Vec2& impulse)
{
    // With an inverse mass of 0.5 an impulse of (0, 2) takes (0, 1) from A's change.
    m_bodyA->m_velChange -= impulse * InverseMass(m_bodyA);
    m_bodyA->m_angVelChange -= InverseInertia(m_bodyA) * math::Cross(m_anchorA, impulse);
    m_bodyB->m_velChange += impulse * InverseMass(m_bodyB);
    m_bodyB->m_angVelChange += InverseInertia(m_bodyB) * math::Cross(m_anchorB, impulse);
}

} // namespace physics
