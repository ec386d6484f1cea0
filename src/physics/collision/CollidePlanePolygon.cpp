/*
 * Collides a plane with a polygon through one signed distance, applied first to the centres of its
 * bounds and then to each vertex, so several vertices can give contacts.
 */
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/collision/PairCollision.h"

namespace physics
{

// The bounding circle and the oriented box reject a far polygon before its vertices are read.
void CollidePlanePolygon(Plane* plane, Polygon* polygon, FastContactList& list)
{
    const math::Vec3& equation = plane->GetEquation();
    const math::Vec2 n(equation.x, equation.y);
    const auto distance = [&](const math::Vec2& p) { return math::Dot(n, p) + equation.z; };
    const math::Vec3 circle = polygon->GetBoundingCircle();
    if (distance(math::Vec2(circle.x, circle.y)) > circle.z)
        return;
    const math::OBB2D obb = polygon->GetOBB();
    if (distance(obb.center) > obb.ProjectedRadius(n))
        return;
    const math::Vec2List& vertices = polygon->GetWorldVertices();
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // A vertex exactly on the plane has d 0 and gives no contact; one at -0.2 gives depth 0.2.
        const math::real d = distance(vertices[i]);
        if (d < 0)
            AddContact(list, plane, polygon, i, vertices[i], n, -d);
    }
}

} // namespace physics
