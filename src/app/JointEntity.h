#pragma once

#include "app/Entity.h"
#include "physics/body/Geom.h"

namespace app
{

// An entity that joins two shapes, end 0 and end 1: hinges, fixed joints and springs. An end
// fixed to the background holds the world geometry.
class JointEntity : public Entity
{
public:
    explicit JointEntity(math::real size);
    ~JointEntity() override;

    // Until each kind draws, strikes and moves itself: nothing drawn, never struck, not moved.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    void Transform(const math::TMat2D<float>& transform) override;
    // While both ends have a shape whose body is in the simulation.
    bool IsAlive() const override;
    // The world anchors of end 0 and end 1.
    void AddPoints(math::Vec2List& points) const override;
    // Puts the physics joint back into the simulation when the simulation no longer holds
    // it; nothing for a joint that has none.
    virtual void EnsureInSimulation();
    // Rebuilds the physics joint on the current ends after they moved to other shapes.
    virtual void Reconnect();

    // The marker's diameter in world units.
    math::real m_size;
    // Null while an end is not attached.
    physics::GeomPtr m_geoms[2];
    // Each end's anchor in its shape's own frame.
    math::Vec2 m_localPos[2];
    math::Vec2 m_worldPos[2];

protected:
    // The middle of the two world anchors, where a hinge or fixed joint draws its marker.
    math::Vec2 GetCenter() const;
};

using JointEntityPtr = util::SharedPtr<JointEntity>;

} // namespace app
