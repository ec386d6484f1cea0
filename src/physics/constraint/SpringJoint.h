#pragma once

#include "physics/Forward.h"
#include "physics/constraint/Joint.h"

namespace physics
{

// What the force spring and the constraint spring share: the settings, and the stiffness and
// damping derived from them, which follow the bodies' masses along the spring so that the
// factors mean the same for light and heavy bodies.
class SpringParameters
{
public:
    // The rest length given, factors 1 and the derived values NaN.
    explicit SpringParameters(math::real length);

    math::real GetLength() const { return m_length; }
    math::real GetStrengthFactor() const { return m_strengthFactor; }
    math::real GetDampingFactor() const { return m_dampingFactor; }
    // Each stores the value, then updates the constants.
    void SetLength(math::real length);
    void SetStrengthFactor(math::real factor);
    void SetDampingFactor(math::real factor);
    // From the linear masses alone: the values before the first step.
    virtual void UpdateConstants() = 0;

    // From the reduced mass along the spring and "springForce"; false, with nothing changed,
    // where the stiffness is not finite.
    bool SetConstants(math::real reducedMass, math::real springForce);
    // Of a spring whose ends are the distance apart.
    math::real Energy(math::real distance) const;

    math::real m_length;
    math::real m_strengthFactor;
    math::real m_dampingFactor;
    // The values of the last evaluation; NaN before the first finite one.
    math::real m_stiffness;
    math::real m_damping;
    // The rest length in use, taken from m_length with the constants.
    math::real m_activeLength;

protected:
    ~SpringParameters() = default;
};

// One over the sum of the inverse masses, static bodies counting as infinitely heavy.
math::real LinearReducedMass(const AbstractBody& a, const AbstractBody& b);

// A damped spring between a point of each of two shapes, applied as a force in the force
// phase.
class SpringJoint : public Joint, public SpringParameters
{
public:
    // The ends in world coordinates; the rest length is their distance.
    SpringJoint(GeomPtr geom0, GeomPtr geom1, math::Vec2 end0, math::Vec2 end1);
    ~SpringJoint() override;

    // Pulls the ends toward the rest length, damped along the spring, and records the force
    // on both bodies, static ones included.
    void ApplyForce(const StepContext& step) override;

    void UpdateConstants() override;
    // With the ends half a step ahead along their velocities; 0 for an inert spring.
    math::real CalcEnergy() const;

    math::Vec2 GetWorldEnd(int i) const;

    math::Vec2 m_localAnchors[2];
};

} // namespace physics
