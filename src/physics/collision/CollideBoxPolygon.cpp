/*
 * Collides a box with a polygon by testing points: an axis test drops separated pairs, then the
 * points of each shape are measured against the other. Both entry points run the same template and
 * differ only in the distance function applied to the box corners.
 */
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "physics/collision/PairCollision.h"

namespace physics
{

namespace
{

using Measure = math::real (Polygon::*)(const math::Vec2& p) const;

// The box's axes and then the polygon's separate far pairs; then polygon vertices inside the
// box and box corners inside the polygon, one contact each.
template <Measure distance>
void PointsInsideEither(Box* box, Polygon* polygon, FastContactList& list)
{
    const math::OBB2D boxOBB = box->GetOBB();
    const math::OBB2D polygonOBB = polygon->GetOBB();
    for (const math::Vec2& axis : {boxOBB.axis1, boxOBB.axis2, polygonOBB.axis1, polygonOBB.axis2})
        if (math::SeparatedOnAxis(boxOBB, polygonOBB, axis))
            return;

    size_t feature = 0;
    for (const math::Vec2& v : polygon->GetWorldVertices())
    {
        // Counted before the test, so a point keeps its number whether or not its neighbours are
        // inside: with a triangle, the vertices are 1 to 3 and the box corners 4 to 7.
        ++feature;
        const math::real d = box->Distance(v);
        if (d < 0)
            AddContact(list, box, polygon, feature, v, box->Normal(v), -d);
    }
    math::Vec2 corners[4];
    boxOBB.GetCorners(corners);
    for (const math::Vec2& p : corners)
    {
        ++feature;
        const math::real d = (polygon->*distance)(p);
        if (d < 0)
            AddContact(list, polygon, box, feature, p, polygon->Normal(p), -d);
    }
}

} // namespace

void CollideBoxPolygon(Box* box, Polygon* polygon, FastContactList& list)
{
    PointsInsideEither<&Polygon::FastDistance>(box, polygon, list);
}

void CollideBoxPolygonFull(Box* box, Polygon* polygon, FastContactList& list)
{
    PointsInsideEither<&Polygon::Distance>(box, polygon, list);
}

} // namespace physics
