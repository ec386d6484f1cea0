#pragma once

#include "app/entities/Entity.h"
#include "math/Vector3.h"
#include "physics/body/Geom.h"
#include "script/TypedAttributes.h"

namespace app
{

// An entity pinned to one point of one shape that turns with it: tracers and laser pens. A
// hook fixed to the background holds the world geometry. Outside a move its world pose comes
// from the shape; during a move, and while it changes shape, it keeps the world pose itself.
class HookEntity : public Entity
{
public:
    explicit HookEntity(math::real size);
    ~HookEntity() override;

    const physics::GeomPtr& GetGeom() const { return m_hookedGeom; }
    // The pin point in the shape's own frame.
    const math::Vec2& GetLocalPos() const { return m_localPos; }
    // Pins the hook to the shape (null for none) at the point given in the shape's own
    // frame, keeping its world angle.
    void SetGeom(const physics::GeomPtr& geom, const math::Vec2& localPoint);
    // Pins the hook to the first shape under the world point below the hook's depth.
    void AttachAt(const math::Vec2& worldPoint);
    // The pin point and the angle in world coordinates; not a number while the hook hangs on
    // nothing.
    math::Vec2 GetPos() const;
    math::real GetAngle() const;
    // The world angle becomes the given one, kept relative to the shape the hook hangs on.
    void SetWorldAngle(math::real angle);

    // The entity's keys, then "size" (always) and "rotation", the world angle.
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // A missing key changes nothing; "size" is set only when it differs.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    // A hook puts nothing into the simulation.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    // While the simulation holds the body of its shape.
    bool IsAlive() const override;
    // Takes the world pose from the shape; the hook must hang on one.
    void BeginTransform() override;
    void Transform(const math::TMat2D<float>& transform) override;
    // Pins the hook to whatever lies under its new point, with the angle it was given.
    void EndTransform() override;
    // Hooks are never culled.
    bool IntersectsBox(const math::BoundingBox2& box) const override;
    // The pin point.
    void AddPoints(math::Vec2List& points) const override;
    // Also the world angle of another hook.
    void CopyProperties(const Entity* other) override;
    // 10000 more for no hook.
    unsigned Similarity(const Entity* other) const override;

    // A new hook of the same kind and settings, not attached.
    virtual EntityPtr Clone() const = 0;

    // "size": the side of the hook's picture in world units.
    script::AttribHandle<math::real> m_size;

protected:
    // Null while unattached.
    physics::GeomPtr m_hookedGeom;
    // The pin point in the shape's frame, and the hook's angle less the shape's.
    math::Vec2 m_localPos;
    math::real m_localAngle;
    // The world pose during a move; the angle also carries over a change of shape.
    math::Vec2 m_worldPos;
    math::real m_worldAngle;
};

using HookEntityPtr = util::SharedPtr<HookEntity>;

// How much more than average light of a colour (hue in degrees, saturation 0..1, lightness)
// bends at a refracting boundary: 0.9 for hue 0 up to 1.1 for hue 360, 1 for grey.
math::real GetDispersionFactor(const math::Vec3& hsl);

} // namespace app
