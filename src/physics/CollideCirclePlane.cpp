/*
 * Gives at most one contact between a circle and a plane, at the circle's deepest point.
 */
#include "physics/Circle.h"
#include "physics/PairCollision.h"
#include "physics/Plane.h"

namespace physics
{

void CollideCirclePlane(Plane* plane, Circle* circle, FastContactList& list)
{
    const math::Vec3& equation = plane->GetEquation();
    const math::Vec2 n(equation.x, equation.y);
    const math::Vec2 q = circle->m_pos;
    const math::real r = circle->GetRadius();
    const math::real d = math::Dot(n, q) + equation.z;
    if (d >= r)
        return;
    // Radius 1 and centre distance 0.75 give depth 0.25.
    AddContact(list, plane, circle, 0, q - r * n, n, r - d);
}

} // namespace physics
