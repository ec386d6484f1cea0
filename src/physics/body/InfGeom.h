#pragma once

#include "physics/body/Geom.h"

namespace physics
{

// A shape without extent that never collides and answers every query with an empty result.
// Its infinite area and inertia make the body that carries it immovable.
class InfGeom : public Geom
{
public:
    InfGeom();
    ~InfGeom() override;

    // The empty box.
    math::BoundingBox2 GetBoundingBox() const override;
    bool IsInside(const math::Vec2& p) const override;
    math::real Distance(const math::Vec2& p) const override;
    math::Vec2 Normal(const math::Vec2& p) const override;
    math::real Area() const override;
    math::real InertiaSansMass() const override;
    math::Vec2 ClosestSurfacePoint(const math::Vec2& p) const override;
    bool Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                 math::Vec2& normal) const override;
    math::OBB2D GetOBB() const override;
    math::Vec3 GetBoundingCircle() const override;
    void GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const override;
};

} // namespace physics
