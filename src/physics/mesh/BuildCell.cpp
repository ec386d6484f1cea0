#include "physics/mesh/BuildCell.h"

#include "geom/Intersection.h"
#include "physics/mesh/PolygonMesh.h"

namespace physics
{

bool BuildCell::TryLine(const math::Vec2& q, LineID candidate, const PolygonMesh& mesh)
{
    if (candidate.IsBad() || candidate == closest)
        return false;
    const PolygonMesh::Segment& edge = mesh.GetEdge(candidate);
    float s = (q - geom::ClosestPointOnSegment(q, edge.start, edge.end)).SqrLength();
    // Ties go to the edge that has q on its inner (left) side.
    if (math::Cross(edge.end - edge.start, q - edge.start) <= 0)
        s *= 1.00001f;
    if (!(s < sqDist))
        return false;
    closest = candidate;
    sqDist = s;
    return true;
}

} // namespace physics
