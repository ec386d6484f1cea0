#pragma once

#include "physics/body/Geom.h"

namespace physics
{

// A half-plane: the side of a line where n . p + d is negative is solid. The equation
// follows the shape's transform: the normal is the transform's x axis and the line passes
// through its position.
class Plane : public Geom
{
public:
    // (nx, ny, d); a normal of any length other than 0 is made unit length with the offset
    // divided alike, so the equation keeps its line.
    explicit Plane(const math::Vec3& equation);
    ~Plane() override;

    const math::Vec3& GetEquation() const { return m_equation; }

    math::BoundingBox2 GetBoundingBox() const override;
    bool IsInside(const math::Vec2& p) const override;
    math::real Distance(const math::Vec2& p) const override;
    math::Vec2 Normal(const math::Vec2& p) const override;
    math::real Area() const override;
    math::real InertiaSansMass() const override;
    math::Vec2 ClosestSurfacePoint(const math::Vec2& p) const override;
    // From either side the normal is the plane's; hits at 0 and at exactly t count.
    bool Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                 math::Vec2& normal) const override;
    math::OBB2D GetOBB() const override;
    math::Vec3 GetBoundingCircle() const override;
    void SetTransform(const Transform& transform, math::real angle) override;
    // Attraction measured from the line.
    math::Vec2 AttractionForce(const math::Vec2& p) const override;
    math::real AttractionPotential(const math::Vec2& p, math::real mass) const override;
    // A plane has no outline.
    void GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const override;

private:
    math::Vec2 GetNormal() const { return math::Vec2(m_equation.x, m_equation.y); }

    math::Vec3 m_equation;
};

} // namespace physics
