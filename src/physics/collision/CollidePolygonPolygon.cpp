#include "physics/body/Polygon.h"
#include "physics/collision/PairCollision.h"

namespace physics
{

namespace
{

using Measure = math::real (Polygon::*)(const math::Vec2& p) const;

// Every vertex of the visitor inside the host: the host's surface was entered, so it is
// geometry A and its normal points out towards the visitor.
template <Measure distance>
void VerticesInside(Polygon* visitor, Polygon* host, size_t& feature, FastContactList& list)
{
    for (const math::Vec2& v : visitor->GetWorldVertices())
    {
        ++feature;
        const math::real d = (host->*distance)(v);
        if (d < 0)
            AddContact(list, host, visitor, feature, v, host->Normal(v), -d);
    }
}

template <Measure distance> void VerticesInsideEither(Polygon* a, Polygon* b, FastContactList& list)
{
    if (!Polygon::BoundsOverlap(*a, *b))
        return;
    size_t feature = 0;
    VerticesInside<distance>(a, b, feature, list);
    VerticesInside<distance>(b, a, feature, list);
}

} // namespace

void CollidePolygonPolygon(Polygon* a, Polygon* b, FastContactList& list)
{
    VerticesInsideEither<&Polygon::FastDistance>(a, b, list);
}

void CollidePolygonPolygonFull(Polygon* a, Polygon* b, FastContactList& list)
{
    VerticesInsideEither<&Polygon::Distance>(a, b, list);
}

} // namespace physics
