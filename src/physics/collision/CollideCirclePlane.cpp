/*
 * Turns the signed distance of a circle's centre from a plane into at most one contact, at the
 * circle's deepest point.
 */
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/collision/PairCollision.h"

namespace physics
{

void CollideCirclePlaneAt(Plane* plane, Circle* circle, const math::Vec3& disc,
                          FastContactList& list)
{
    const math::Vec3& equation = plane->GetEquation();
    const math::Vec2 n(equation.x, equation.y);
    const math::Vec2 q(disc.x, disc.y);
    const math::real r = disc.z;
    const math::real d = math::Dot(n, q) + equation.z;
    if (d >= r)
        return;
    // With r 2 and d 0.5 the depth is 1.5; a centre behind the plane has negative d, so depth
    // exceeds r.
    AddContact(list, plane, circle, 0, q - r * n, n, r - d);
}

void CollideCirclePlane(Plane* plane, Circle* circle, FastContactList& list)
{
    CollideCirclePlaneAt(plane, circle, circle->GetBoundingCircle(), list);
}

} // namespace physics
