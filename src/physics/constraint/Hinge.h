#pragma once

#include "math/Matrix2.h"
#include "physics/Forward.h"
#include "physics/body/Geom.h"
#include "physics/constraint/BinaryConstraint.h"

namespace physics
{

// Pins a point of one shape to a point of another, so that their bodies can only turn about
// it; optionally drives their relative spin with a bounded motor, and breaks for good (while
// active) past an impulse or a distance limit. Body A is always shape 0's body.
class Hinge : public BinaryConstraint
{
public:
    // One world point, mapped into both shapes' frames.
    Hinge(GeomPtr geom0, GeomPtr geom1, math::Vec2 worldPoint);
    // The anchor in each shape's own frame.
    Hinge(GeomPtr geom0, GeomPtr geom1, math::Vec2 localAnchor0, math::Vec2 localAnchor1);
    // Does not deactivate: the simulation does that before it lets go.
    ~Hinge() override;

    // Effective mass, bias, motor row and warm start from the current poses; false without
    // both bodies, or once the anchors drifted past the distance limit.
    bool SolveInit(const StepContext& step) override;
    void CalcImpulse(int iteration, int iterations) override;
    // Breaks instead of applying once the step's total passes the impulse limit.
    void ApplyImpulse() override;
    void SolveExit() override;
    // The pinned shapes stop colliding, and each lists the hinge.
    void Activate() override;
    void Deactivate() override;
    // Two different shapes whose bodies are in the world, and not broken.
    bool IsGood() const override;
    // Shape 0's body, then shape 1's; either may be null.
    void GetBodies(util::VectorPOD<AbstractBody*>& bodies) const override;
    // Midway between the world anchors.
    void CalcPosition() override;

    // The body at the other end from the given one; shape 0's for anything but shape 0's.
    AbstractBody* GetOtherBody(const AbstractBody* body) const;
    math::Vec2 GetWorldAnchor(int i) const;

    bool m_isInSim;
    GeomPtr m_geoms[2];
    math::Vec2 m_localAnchors[2];
    // The hinge may become a link of a cable.
    bool m_allowCable;
    bool m_motor;
    // Target spin of body B relative to body A, radians per second.
    math::real m_motorSpeed;
    math::real m_motorTorque;
    math::real m_impulseLimit;
    math::real m_distanceLimit;
    bool m_broken;
    // From anchor 0 to anchor 1 at the last SolveInit; zero for coincident anchors.
    math::Vec2 m_direction;
    math::Mat2 m_invEffMass;
    math::real m_motorEffMass;
    math::real m_motorMaxImpulse;
    // Target velocity change of anchor 1 relative to anchor 0.
    math::Vec2 m_bias;
    math::Vec2 m_impulse;
    // Kept from step to step for the warm start.
    math::Vec2 m_accImpulse;
    math::real m_motorBias;
    math::real m_motorImpulse;
    math::real m_motorAccImpulse;

private:
    void WarmStart(const HingeCoefficients& k);
};

} // namespace physics
