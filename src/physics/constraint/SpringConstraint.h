#pragma once

#include "physics/Forward.h"
#include "physics/body/Geom.h"
#include "physics/constraint/BinaryConstraint.h"
#include "physics/constraint/SpringJoint.h"

namespace physics
{

// The damped spring as one solver row along the line between its ends, so that a stiff
// spring is treated implicitly instead of as an explicit force. The simulation adds none by
// itself; whoever builds one adds it as a constraint.
class SpringConstraint : public BinaryConstraint, public SpringParameters
{
public:
    // The ends in world coordinates; the rest length is their distance.
    SpringConstraint(GeomPtr geom0, GeomPtr geom1, math::Vec2 end0, math::Vec2 end1);
    ~SpringConstraint() override;

    // Turns stiffness and damping into this row's own coefficients, which overwrite its copy
    // of the joints' group.
    bool SolveInit(const StepContext& step) override;
    void CalcImpulse(int iteration, int iterations) override;
    // Unclamped and not relaxed.
    void ApplyImpulse() override;
    // Two different shapes, both in the world.
    bool IsGood() const override;
    void GetBodies(util::VectorPOD<AbstractBody*>& bodies) const override;
    void CalcPosition() override;

    // Nothing while a shape has no body.
    void UpdateConstants() override;
    // From the current world ends.
    math::real CalcEnergy() const;

    math::Vec2 GetWorldEnd(int i) const;

    GeomPtr m_geoms[2];
    math::Vec2 m_localAnchors[2];
    // The joints' group of the last solve, overwritten with this row's own values.
    JointCoefficients m_coefficients;
    // Unit, from world end 1 toward world end 0.
    math::Vec2 m_direction;
    math::real m_effectiveMass;
    math::real m_softMass;
    math::real m_currentLength;
    math::real m_bias;
    math::real m_impulse;
    math::real m_accImpulse;
};

} // namespace physics
