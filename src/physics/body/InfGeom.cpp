/*
 * Supplies neutral answers to Geom's queries: no point is inside, no ray hits and the surface is
 * infinitely far away. The infinite Area and InertiaSansMass matter beyond the queries, because
 * Geom::CalcOwnMass turns them into an inverse mass and inverse inertia of 0.
 */
#include "physics/body/InfGeom.h"

namespace physics
{

// Drawn behind everything, in no collision layer, untouched by water.
InfGeom::InfGeom() : Geom(TYPE_NO_COLLIDE)
{
    SetZDepth(-math::Infinity());
    SetRefractiveIndex(1);
    SetCollideSet(0);
    SetCollideWater(false);
}

InfGeom::~InfGeom() = default;

math::BoundingBox2 InfGeom::GetBoundingBox() const
{
    return math::BoundingBox2();
}

bool InfGeom::IsInside(const math::Vec2&) const
{
    return false;
}

math::real InfGeom::Distance(const math::Vec2&) const
{
    return math::Infinity();
}

math::Vec2 InfGeom::Normal(const math::Vec2&) const
{
    return math::Vec2();
}

math::real InfGeom::Area() const
{
    return math::Infinity();
}

math::real InfGeom::InertiaSansMass() const
{
    return math::Infinity();
}

math::Vec2 InfGeom::ClosestSurfacePoint(const math::Vec2& p) const
{
    return p;
}

bool InfGeom::Raycast(math::Vec2, math::Vec2, math::real&, math::Vec2&) const
{
    return false;
}

math::OBB2D InfGeom::GetOBB() const
{
    return math::OBB2D();
}

math::Vec3 InfGeom::GetBoundingCircle() const
{
    // The radius of minus infinity makes the circle empty; a radius of 0 would still hold the
    // origin.
    return math::Vec3(0, 0, -math::Infinity());
}

void InfGeom::GetSurfaces(geom::SurfaceList&, math::Mat3&) const {}

} // namespace physics
