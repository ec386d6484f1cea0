#include "app/entities/LinesCrossCircle.h"

#include "geom/Intersection.h"

namespace app
{

namespace
{

// How often the segment crosses the circle's rim: 0, 1 or 2.
int RimCrossings(const math::Vec2& center, math::real radius,
                 const physics::PolygonMesh::Segment& segment)
{
    const math::Vec2& a = segment.start;
    const math::Vec2& b = segment.end;
    const bool aInside = (center - a).Length() - radius < 0;
    const bool bInside = (center - b).Length() - radius < 0;
    if (aInside != bInside)
        return 1;
    if (aInside)
        return 0;
    // A point that did not move is no line through the circle, only a point outside it.
    const math::Vec2 nearest = a == b ? a : geom::ClosestPointOnSegment(center, a, b);
    return (center - nearest).Length() < radius ? 2 : 0;
}

} // namespace

bool LinesCrossCircle(const math::Vec2& center, math::real radius,
                      const physics::PolygonMesh::SegmentList& segments)
{
    int count = 0;
    for (const physics::PolygonMesh::Segment& segment : segments)
        count += RimCrossings(center, radius, segment);
    return count >= 2;
}

} // namespace app
