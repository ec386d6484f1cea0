/*
 * Adds a contact for each box corner strictly on the negative side of the plane, after a cheaper
 * test of the box's projected radius against its centre's distance.
 */
#include "physics/body/Box.h"
#include "physics/body/Plane.h"
#include "physics/collision/PairCollision.h"

namespace physics
{

void CollideBoxPlane(Plane* plane, Box* box, FastContactList& list)
{
    const math::Vec3& equation = plane->GetEquation();
    const math::Vec2 n(equation.x, equation.y);
    const auto distance = [&](const math::Vec2& p) { return math::Dot(n, p) + equation.z; };
    const math::OBB2D obb = box->GetOBB();
    if (distance(obb.center) > obb.ProjectedRadius(n))
        return;
    math::Vec2 corners[4];
    obb.GetCorners(corners);
    for (int i = 0; i < 4; ++i)
    {
        const math::real d = distance(corners[i]);
        // The corner's index numbers its contact, whichever other corners are below the plane.
        if (d < 0)
            AddContact(list, plane, box, size_t(i), corners[i], n, -d);
    }
}

} // namespace physics
