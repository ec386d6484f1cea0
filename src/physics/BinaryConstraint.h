#pragma once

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
bool IsImmovable(const AbstractBody* body);
// What the constraints use: 0 for a static body, whatever it holds.
math::real InverseMass(const AbstractBody* body);
math::real InverseInertia(const AbstractBody* body);
// Puts the constraint on the solver lists of those of its bodies that can move; bodies is
// scratch space.
void ListOnMovableBodies(Constraint* constraint, util::VectorPOD<AbstractBody*>& bodies);

} // namespace physics
