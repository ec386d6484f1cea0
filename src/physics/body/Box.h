#pragma once

#include "physics/body/FiniteGeom.h"

namespace physics
{

// A rectangle. It keeps its box in world coordinates, renewed whenever it is moved, so that
// the queries need no transform.
class Box : public FiniteGeom
{
public:
    // Width and height, centred on the position, angle 0.
    Box(const math::Vec2& size, const math::Vec2& position);
    ~Box() override;

    // An equal box: the same boxes, placement and solid-shape properties.
    util::SharedPtr<Box> Clone() const;

    const math::OBB2D& GetLocalBox() const { return m_localBox; }
    // The box in the shape's own frame; the world box follows at once. The caller updates the
    // body's mass.
    void SetLocalBox(const math::OBB2D& box);
    // Both boxes' half extents.
    void SetHalfExtents(const math::Vec2& halfExtents);

    math::BoundingBox2 GetBoundingBox() const override;
    // Points on the border are inside.
    bool IsInside(const math::Vec2& p) const override;
    math::real Distance(const math::Vec2& p) const override;
    math::Vec2 Normal(const math::Vec2& p) const override;
    math::real Area() const override;
    math::real InertiaSansMass() const override;
    math::Vec2 ClosestSurfacePoint(const math::Vec2& p) const override;
    // Only hits strictly between 0 and t count; a ray exactly through a corner misses.
    bool Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                 math::Vec2& normal) const override;
    math::OBB2D GetOBB() const override { return m_worldBox; }
    math::Vec3 GetBoundingCircle() const override;
    void SetTransform(const Transform& transform, math::real angle) override;
    // 32 points per side from the lower left corner, counter-clockwise.
    void GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const override;

private:
    // Where p lies in the world box: the coordinates along the axes and how far beyond each
    // half extent.
    struct Offsets
    {
        math::real q[2];
        math::real e[2];
    };
    Offsets OffsetsOf(const math::Vec2& p) const;

    math::OBB2D m_localBox;
    math::OBB2D m_worldBox;
};

} // namespace physics
