#pragma once

#include "app/Entity.h"
#include "physics/body/Body.h"

namespace app
{

// An entity that owns one solid shape: boxes, circles, polygons and planes.
class GeomEntity : public Entity
{
public:
    // The shape must not be null.
    explicit GeomEntity(const physics::GeomPtr& geom);
    ~GeomEntity() override;

    const physics::GeomPtr& GetGeom() const { return m_geom; }
    // Null when the shape has no body or its owner is no rigid body.
    physics::BodyPtr GetBody() const;

    // Until each kind draws, strikes and moves itself: nothing drawn, never struck, not moved.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    void Transform(const math::TMat2D<float>& transform) override;
    bool HitTest(const math::Vec2& point) const override;
    // The shape goes in with its body, or in a body of its own when it has none.
    void AddToSimulation() override;
    // Takes the shape out of its body; a body left without shapes leaves the simulation.
    void RemoveFromSimulation() override;
    // While the shape's body is one of the simulation's.
    bool IsAlive() const override;
    math::BoundingBox2 CalcAABB() const override;
    // The shape is drawn at the entity's depth.
    void SetZDepth(math::real depth) override;

private:
    physics::GeomPtr m_geom;
};

using GeomEntityPtr = util::SharedPtr<GeomEntity>;

} // namespace app
