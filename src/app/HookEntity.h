#pragma once

#include "app/Entity.h"
#include "physics/body/Geom.h"
#include "script/TypedAttributes.h"

namespace app
{

// An entity pinned to one point of one shape: tracers and laser pens. A hook fixed to the
// background holds the world geometry.
class HookEntity : public Entity
{
public:
    explicit HookEntity(math::real size);
    ~HookEntity() override;

    const physics::GeomPtr& GetGeom() const { return m_geom; }
    // Pins the hook to the shape at the point given in the shape's own frame.
    void SetGeom(const physics::GeomPtr& geom, const math::Vec2& localPoint);
    // The pin point in world coordinates; not a number while the hook hangs on nothing.
    math::Vec2 GetPos() const;

    // Until each kind draws, strikes and moves itself: nothing drawn, never struck, not moved.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    void Transform(const math::TMat2D<float>& transform) override;
    // A hook puts nothing into the simulation.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    // While the simulation holds the body of its shape.
    bool IsAlive() const override;
    // Hooks are never culled.
    bool IntersectsBox(const math::BoundingBox2& box) const override;
    // The pin point.
    void AddPoints(math::Vec2List& points) const override;

    // "size": the side of the hook's picture in world units.
    script::AttribHandle<math::real> m_size;

private:
    physics::GeomPtr m_geom;
    math::Vec2 m_relPoint;
};

using HookEntityPtr = util::SharedPtr<HookEntity>;

} // namespace app
