#include "physics/PairCollision.h"
#include "physics/Polygon.h"

namespace physics
{

namespace
{

// Every vertex of the visitor inside the host: the host's surface was entered, so it is
// geometry A and its normal points out towards the visitor.
void VerticesInside(Polygon* visitor, Polygon* host, size_t& feature, FastContactList& list)
{
    for (const math::Vec2& v : visitor->GetWorldVertices())
    {
        ++feature;
        const math::real d = host->FastDistance(v);
        if (d < 0)
            AddContact(list, host, visitor, feature, v, host->Normal(v), -d);
    }
}

} // namespace

void CollidePolygonPolygon(Polygon* a, Polygon* b, FastContactList& list)
{
    if (!Polygon::BoundsOverlap(*a, *b))
        return;
    size_t feature = 0;
    VerticesInside(a, b, feature, list);
    VerticesInside(b, a, feature, list);
}

} // namespace physics
