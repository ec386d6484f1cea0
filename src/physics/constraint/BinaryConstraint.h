#pragma once

#include "physics/body/AbstractBody.h"
#include "physics/constraint/Constraint.h"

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
    bool SolveInit(const StepContext& step) override;
    // Takes the bodies and the world anchor points, then runs the test above; false also
    // without both bodies.
    bool SolveInitAt(const StepContext& step, AbstractBody* bodyA, AbstractBody* bodyB,
                     const math::Vec2& pointA, const math::Vec2& pointB);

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
// v + w x r of a body at an offset from its position.
inline math::Vec2 PointVelocity(const math::Vec2& v, math::real w, const math::Vec2& r)
{
    return math::Vec2(v.x - w * r.y, v.y + w * r.x);
}

// Of the real velocities at the anchors, B's against A's.
inline math::Vec2 RelativeAnchorVelocity(const BinaryConstraint& c)
{
    const AbstractBody& a = *c.m_bodyA;
    const AbstractBody& b = *c.m_bodyB;
    return PointVelocity(b.m_vel, b.m_angVel, c.m_anchorB) -
           PointVelocity(a.m_vel, a.m_angVel, c.m_anchorA);
}

// Of the solver's velocity changes at the anchors.
inline math::Vec2 RelativeVelocityChange(const BinaryConstraint& c)
{
    const AbstractBody& a = *c.m_bodyA;
    const AbstractBody& b = *c.m_bodyB;
    return PointVelocity(b.m_velChange, b.m_angVelChange, c.m_anchorB) -
           PointVelocity(a.m_velChange, a.m_angVelChange, c.m_anchorA);
}

// Of the step's forces at the anchors; a static body has none.
inline math::Vec2 RelativeAcceleration(const BinaryConstraint& c)
{
    const AbstractBody& a = *c.m_bodyA;
    const AbstractBody& b = *c.m_bodyB;
    return PointVelocity(b.m_force * InverseMass(&b), b.m_torque * InverseInertia(&b),
                         c.m_anchorB) -
           PointVelocity(a.m_force * InverseMass(&a), a.m_torque * InverseInertia(&a), c.m_anchorA);
}

// The hard effective mass of two bodies along a direction through points at the offsets.
inline math::real EffectiveMass(const AbstractBody* a, const AbstractBody* b, const math::Vec2& rA,
                                const math::Vec2& rB, const math::Vec2& direction)
{
    const math::real crossA = math::Cross(rA, direction);
    const math::real crossB = math::Cross(rB, direction);
    return 1 / (InverseMass(a) + InverseMass(b) + InverseInertia(a) * crossA * crossA +
                InverseInertia(b) * crossB * crossB);
}

// The same for the pair along a direction through the anchors.
inline math::real EffectiveMass(const BinaryConstraint& c, const math::Vec2& direction)
{
    return EffectiveMass(c.m_bodyA, c.m_bodyB, c.m_anchorA, c.m_anchorB, direction);
}

// A mass made softer by a regularization added to its inverse.
inline math::real Softened(math::real mass, math::real regularization)
{
    return 1 / (1 / mass + regularization);
}

// Puts the constraint on the solver lists of those of its bodies that can move; bodies is
// scratch space.
void ListOnMovableBodies(Constraint* constraint, util::VectorPOD<AbstractBody*>& bodies);

} // namespace physics
