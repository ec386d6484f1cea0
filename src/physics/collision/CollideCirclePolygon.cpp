#include "physics/body/Circle.h"
#include "physics/body/Constants.h"
#include "physics/body/Polygon.h"
#include "physics/collision/PairCollision.h"

#include <cmath>

namespace physics
{

namespace
{

// One contact from the circle's centre towards a point of the polygon within the radius; a
// point at the centre has no direction and gives the whole radius as depth.
void TowardsPoint(Circle* circle, Polygon* polygon, size_t feature, const math::Vec2& q,
                  math::real r, const math::Vec2& point, math::real distSq, FastContactList& list)
{
    math::real dist = std::sqrt(distSq);
    math::Vec2 n;
    if (dist < kLengthEpsilon)
        dist = 0;
    else
        n = (point - q) / dist;
    AddContact(list, circle, polygon, feature, point, n, r - dist);
}

} // namespace

// A centre inside gives one contact out of the polygon; otherwise every edge whose inner
// part and every vertex within the radius gives its own.
void CollideCirclePolygon(Circle* circle, Polygon* polygon, FastContactList& list)
{
    const math::Vec2 q = circle->m_pos;
    const math::real r = circle->GetRadius();
    const math::real d = polygon->Distance(q);
    if (d > r)
        return;
    if (d < 0)
    {
        AddContact(list, circle, polygon, kCentreInsideFeature, q, -polygon->Normal(q), r - d);
        return;
    }

    const math::real rSq = math::Sqr(r);
    size_t feature = 0;
    for (const Polygon::Segment& edge : polygon->GetWorldEdges())
    {
        ++feature;
        const math::Vec2 e = edge.end - edge.start;
        const math::real lengthSq = math::Dot(e, e);
        // An edge that the world transform collapsed has no nearest inner point.
        if (lengthSq == 0)
            continue;
        const math::real t = math::Dot(q - edge.start, e) / lengthSq;
        if (!(t > 0 && t < 1))
            continue;
        const math::Vec2 w = edge.start + t * e;
        const math::real distSq = (w - q).SqrLength();
        if (distSq < rSq)
            TowardsPoint(circle, polygon, feature, q, r, w, distSq, list);
    }
    for (const math::Vec2& v : polygon->GetWorldVertices())
    {
        ++feature;
        const math::real distSq = (v - q).SqrLength();
        if (distSq < rSq)
            TowardsPoint(circle, polygon, feature, q, r, v, distSq, list);
    }
}

} // namespace physics
