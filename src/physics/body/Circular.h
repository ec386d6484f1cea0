#pragma once

#include "physics/body/FiniteGeom.h"

namespace physics
{

// A shape with a radius around the shape's position; the angle matters only for the outline.
class Circular : public FiniteGeom
{
public:
    ~Circular() override;

    math::real GetRadius() const { return m_radius; }
    // The caller updates the body's mass.
    void SetRadius(math::real radius) { m_radius = radius; }

    math::BoundingBox2 GetBoundingBox() const override;
    // Points on the circle are outside.
    bool IsInside(const math::Vec2& p) const override;
    math::real Distance(const math::Vec2& p) const override;
    math::Vec2 Normal(const math::Vec2& p) const override;
    math::real Area() const override;
    math::real InertiaSansMass() const override;
    math::Vec2 ClosestSurfacePoint(const math::Vec2& p) const override;
    // Hits at 0 and at exactly t count.
    bool Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                 math::Vec2& normal) const override;
    math::OBB2D GetOBB() const override;
    math::Vec3 GetBoundingCircle() const override;
    // 128 points from angle 0 counter-clockwise, in a frame that carries the shape's angle.
    void GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const override;

protected:
    Circular(int type, math::real radius, const math::Vec2& position);

private:
    math::real m_radius;
};

} // namespace physics
