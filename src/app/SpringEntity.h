#pragma once

#include "app/JointEntity.h"
#include "physics/constraint/SpringJoint.h"

namespace app
{

// A damped spring between its two shapes.
class SpringEntity : public JointEntity
{
public:
    explicit SpringEntity(math::real size);
    ~SpringEntity() override;

    // Within a third of the size of the segment between the world ends.
    bool HitTest(const math::Vec2& point) const override;
    // Both ends of the physics spring inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The physics spring joins the simulation's force joints, when there is one.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    void EnsureInSimulation() override;
    // The rectangle of width size around the physics spring's ends.
    math::BoundingBox2 CalcAABB() const override;
    // A spring of the same size and settings, not attached.
    EntityPtr Clone() const override;
    // The physics spring is rebuilt with the spring entity; until then it stays as it is.
    void Reconnect() override {}

    // Null until the joint is connected.
    physics::SpringJointPtr m_spring;
};

} // namespace app
