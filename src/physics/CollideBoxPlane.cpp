/*
 * Finds where a box reaches below a plane: a quick test on the centre drops distant boxes, then
 * each corner under the surface gives a contact.
 */
#include "physics/Box.h"
#include "physics/PairCollision.h"
#include "physics/Plane.h"

#include <cmath>

namespace physics
{

void CollideBoxPlane(Plane* plane, Box* box, FastContactList& list)
{
    const math::Vec3& equation = plane->GetEquation();
    const math::Vec2 n(equation.x, equation.y);
    const auto distance = [&](const math::Vec2& p) { return math::Dot(n, p) + equation.z; };
    const math::OBB2D obb = box->GetOBB();
    const math::Vec2 u = obb.halfExtents.x * obb.axis1;
    const math::Vec2 v = obb.halfExtents.y * obb.axis2;
    const math::Vec2& c = obb.center;
    // The right side is the box's reach along n: half extents (2, 1) on the world axes and n = (0,
    // 1) give 1.
    if (distance(c) > obb.halfExtents.x * std::fabs(math::Dot(n, obb.axis1)) +
                          obb.halfExtents.y * std::fabs(math::Dot(n, obb.axis2)))
        return;
    // A corner's index becomes its contact's feature number, so this order must stay fixed.
    const math::Vec2 corners[4] = {c + u + v, c + u - v, c - u - v, c - u + v};
    for (int i = 0; i < 4; ++i)
    {
        const math::real d = distance(corners[i]);
        if (d < 0)
            AddContact(list, plane, box, size_t(i), corners[i], n, -d);
    }
}

} // namespace physics
