#pragma once

#include "physics/AbstractBody.h"
#include "physics/Constraint.h"

namespace physics
{

// A constraint between two bodies at one anchor point each. The bodies are not owned.
class BinaryConstraint : public Constraint
{
public:
    BinaryConstraint();
    ~BinaryConstraint() override;

    // Sits out without two distinct bodies of which one can move; places the constraint
    // midway between the anchors.
    bool SolveInit() override;

    using Constraint::ApplyImpulse;
    // The impulse at anchor B, its negative at anchor A.
    void ApplyImpulse(const math::Vec2& impulse);

    AbstractBody* m_bodyA;
    AbstractBody* m_bodyB;
    // Offsets of the anchor points from the bodies' positions, in world orientation.
    math::Vec2 m_anchorA;
    math::Vec2 m_anchorB;
};

// Immovable: static, or an inverse mass of exactly 0.
inline bool IsImmovable(const AbstractBody* body)
{
    return body->m_static || body->m_massInv == 0;
}

// What the constraints use: 0 for a static body, whatever it holds.
inline math::real InverseMass(const AbstractBody* body)
{
    return body->m_static ? 0 : body->m_massInv;
}

inline math::real InverseInertia(const AbstractBody* body)
{
    return body->m_static ? 0 : body->m_inertiaInv;
}

// Inline: the solvers call it for every constraint in every iteration.
inline void BinaryConstraint::ApplyImpulse(const math::Vec2& impulse)
{
    m_bodyA->m_velChange -= impulse * InverseMass(m_bodyA);
    m_bodyA->m_angVelChange -= InverseInertia(m_bodyA) * math::Cross(m_anchorA, impulse);
    m_bodyB->m_velChange += impulse * InverseMass(m_bodyB);
    m_bodyB->m_angVelChange += InverseInertia(m_bodyB) * math::Cross(m_anchorB, impulse);
}
// Puts the constraint on the solver lists of those of its bodies that can move; bodies is
// scratch space.
void ListOnMovableBodies(Constraint* constraint, util::VectorPOD<AbstractBody*>& bodies);

} // namespace physics
