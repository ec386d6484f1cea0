#pragma once

#include "app/JointEntity.h"
#include "physics/constraint/Hinge.h"

namespace app
{

// Pins its two shapes together at one point.
class HingeEntity : public JointEntity
{
public:
    explicit HingeEntity(math::real size);
    ~HingeEntity() override;

    // Within the marker's radius of its centre.
    bool HitTest(const math::Vec2& point) const override;
    // The whole marker inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The hinge constraint joins the simulation's constraints, when there is one.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    void EnsureInSimulation() override;
    // While the simulation holds the constraint and both ends are in it.
    bool IsAlive() const override;
    // The square around the marker.
    math::BoundingBox2 CalcAABB() const override;

    // Half the marker size.
    math::real GetRadius() const;

    // Null until the joint is connected.
    physics::HingePtr m_hinge;
};

using HingeEntityPtr = util::SharedPtr<HingeEntity>;

} // namespace app
