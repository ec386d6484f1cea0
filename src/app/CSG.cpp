#include "app/CSG.h"

namespace app
{

using math::real;
using math::Vec2;
using math::Vec2List;

namespace
{

// Rounding can put a crossing through a vertex just outside the edge; NaN becomes 0.
real ClampUnit(real x)
{
    if (!(x > 0))
        return 0;
    return x > 1 ? 1 : x;
}

bool SamePoint(Vec2 p, Vec2 q)
{
    return p.x == q.x && p.y == q.y;
}

} // namespace

bool FindFirstCrossing(bool closed, const Vec2List& contour, Vec2 a, Vec2 b, real minT, real* tOut,
                       real* uOut, int* edgeOut, int direction, int skipEdge)
{
    const int n = int(contour.size());
    if (n == 0)
        return false;
    const Vec2* points = contour.data();
    const int edges = closed ? n : n - 1;
    const bool entering = direction == 0;
    const Vec2 d = b - a;
    real bestT = math::REAL_INFINITY;
    real bestU = 0;
    int bestEdge = -1;
    for (int i = 0; i < edges; ++i)
    {
        const Vec2 p = points[i];
        const Vec2 q = points[i + 1 == n ? 0 : i + 1];
        if (i == skipEdge || SamePoint(q, a) || SamePoint(p, b))
            continue;
        const Vec2 e = q - p;
        const real denominator = math::Cross(e, d);
        if ((denominator > 0) != entering)
            continue;
        const Vec2 pa = p - a;
        const real sideOfP = math::Cross(d, pa);
        if ((sideOfP > 0) == (math::Cross(d, q - a) > 0))
            continue;
        if ((math::Cross(e, a - p) > 0) == (math::Cross(e, b - p) > 0))
            continue;
        const real t = ClampUnit(math::Cross(e, pa) / denominator);
        if (t < minT || t >= bestT)
            continue;
        bestT = t;
        bestU = ClampUnit(sideOfP / denominator);
        bestEdge = i;
    }
    if (bestEdge < 0)
        return false;
    if (tOut)
        *tOut = bestT;
    if (uOut)
        *uOut = bestU;
    if (edgeOut)
        *edgeOut = bestEdge;
    return true;
}

bool FindFirstSurfaceCrossing(const geom::SurfaceList& surfaces, Vec2 a, Vec2 b, real minT,
                              real* tOut, int* contourOut, int* edgeOut, int direction,
                              int skipContour, int skipEdge)
{
    real bestT = math::REAL_INFINITY;
    int bestContour = -1;
    int bestEdge = -1;
    for (int c = 0; c < int(surfaces.size()); ++c)
    {
        real t;
        int edge;
        const int skip = c == skipContour ? skipEdge : -1;
        if (FindFirstCrossing(true, surfaces[c], a, b, minT, &t, nullptr, &edge, direction, skip) &&
            t < bestT)
        {
            bestT = t;
            bestContour = c;
            bestEdge = edge;
        }
    }
    if (!(bestT <= 1))
        return false;
    if (tOut)
        *tOut = bestT;
    if (contourOut)
        *contourOut = bestContour;
    if (edgeOut)
        *edgeOut = bestEdge;
    return true;
}

} // namespace app
