#pragma once

#include "app/JointEntity.h"

namespace app
{

// Glues its two shapes into one body.
class FixJointEntity : public JointEntity
{
public:
    explicit FixJointEntity(math::real size);
    ~FixJointEntity() override;

    // Within half the marker size of its centre.
    bool HitTest(const math::Vec2& point) const override;
    // The whole marker inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The welding of the two bodies comes with the entity layer; until then the joint puts
    // nothing into the simulation.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    // The square around the marker.
    math::BoundingBox2 CalcAABB() const override;

    // The shapes that the glue joined, end 0 then end 1; null while not glued.
    physics::GeomPtr m_gluedGeoms[2];
};

} // namespace app
