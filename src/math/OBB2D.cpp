/*
 * Fits oriented boxes around point sets and projects them onto axes for separation tests. Fit
 * measures candidate directions with FromAxis and keeps the smallest area, first coarsely over a
 * quarter turn and then finely around the winner. FindMainAxisSimple instead takes the direction
 * between the two points farthest apart.
 */
#include "math/OBB2D.h"

#include "math/Math.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <cmath>

namespace math
{

namespace
{

// The boxes of no point and of one point.
bool FitTrivial(const Vec2* points, size_t nPoints, OBB2D& box)
{
    if (nPoints > 1)
        return false;
    box = OBB2D();
    if (nPoints == 1)
    {
        box.center = points[0];
        box.halfExtents = Vec2(0, 0);
    }
    return true;
}

Vec2 Direction(double angle)
{
    return Vec2(real(std::cos(angle)), real(std::sin(angle)));
}

void KeepSmaller(OBB2D& best, const OBB2D& candidate)
{
    // Strictly smaller, so on a tie the earlier candidate stays.
    if (candidate.GetArea() < best.GetArea())
        best = candidate;
}

} // namespace

OBB2D::OBB2D() : center(0, 0), axis1(1, 0), axis2(0, 1), halfExtents(-REAL_INFINITY, -REAL_INFINITY)
{
}

// Half the length of the box's shadow on a unit u. Half extents (2, 1) on the x and y axes with u
// = (0.6, 0.8) give 1.2 + 0.8 = 2.
real OBB2D::ProjectedRadius(const Vec2& u) const
{
    return halfExtents.x * std::fabs(Dot(axis1, u)) + halfExtents.y * std::fabs(Dot(axis2, u));
}

// The corners run around the outline, so neighbours in the array share an edge.
void OBB2D::GetCorners(Vec2 corners[4]) const
{
    const Vec2 u = halfExtents.x * axis1;
    const Vec2 v = halfExtents.y * axis2;
    corners[0] = center + u + v;
    corners[1] = center + u - v;
    corners[2] = center - u - v;
    corners[3] = center - u + v;
}

// Touching boxes are not separated. u need not have unit length, since both sides scale with it
// alike.
bool SeparatedOnAxis(const OBB2D& p, const OBB2D& q, const Vec2& u)
{
    return std::fabs(Dot(q.center - p.center, u)) > p.ProjectedRadius(u) + q.ProjectedRadius(u);
}

// The axis must have unit length: it is stored as axis1 and the projections are used as distances.
OBB2D OBB2D::FromAxis(const Vec2* points, size_t nPoints, const Vec2& axis)
{
    OBB2D box;
    if (FitTrivial(points, nPoints, box))
        return box;
    const Vec2 perp = PerpLeft(axis);
    real uMin = REAL_INFINITY, uMax = -REAL_INFINITY;
    real vMin = REAL_INFINITY, vMax = -REAL_INFINITY;
    for (size_t i = 0; i < nPoints; ++i)
    {
        const real u = Dot(points[i], axis);
        const real v = Dot(points[i], perp);
        // fmin and fmax return the other operand when one is NaN, so a NaN projection leaves the
        // range as it was.
        uMin = std::fmin(uMin, u);
        uMax = std::fmax(uMax, u);
        vMin = std::fmin(vMin, v);
        vMax = std::fmax(vMax, v);
    }
    // The midpoints are coordinates along axis and perp, turned back into a point here. A u range
    // from 1 to 5 gives midpoint 3 and half extent 2.
    box.center = axis * ((uMin + uMax) / 2) + perp * ((vMin + vMax) / 2);
    box.axis1 = axis;
    box.axis2 = perp;
    box.halfExtents = Vec2((uMax - uMin) / 2, (vMax - vMin) / 2);
    return box;
}

OBB2D OBB2D::Fit(const Vec2* points, size_t nPoints)
{
    OBB2D best;
    if (FitTrivial(points, nPoints, best))
        return best;
    best.halfExtents = Vec2(REAL_INFINITY, REAL_INFINITY);

    {
        // A quarter turn suffices: a box turned by 90 degrees is the same box.
        util::ProfileScope scope("Primary");
        // Steps of 90 / 15 = 6 degrees, from 0 to 84.
        for (int i = 0; i < 15; ++i)
            KeepSmaller(best, FromAxis(points, nPoints, Direction(i * (kPiDouble / 2) / 15)));
    }
    {
        // Fifteen steps of 0.75 degrees around the best coarse angle, which is among them.
        util::ProfileScope scope("Secondary");
        const Vec2 axis = best.axis1;
        const double base = (axis.x == 0 && axis.y == 0) ? 0 : std::atan2(axis.y, axis.x);
        // The offsets run from -5.25 to +5.25 degrees, with i = 8 at 0, and so stay between the
        // neighbouring coarse angles 6 degrees away.
        for (int i = 1; i <= 15; ++i)
            KeepSmaller(best,
                        FromAxis(points, nPoints,
                                 Direction(base + i * (kPiDouble / 15) / 16 - kPiDouble / 30)));
    }
    return best;
}

// Compares every pair, so the time grows with the square of nPoints. Squared distances give the
// same order without a root, and the first of equally distant pairs wins.
Vec2 FindMainAxisSimple(const Vec2* points, size_t nPoints)
{
    DATA_ASSERT(nPoints > 1);
    util::ProfileScope scope("FindMainAxisSimple");
    size_t first = 0, second = 0;
    real bestSqrDistance = 0;
    for (size_t i = 0; i < nPoints; ++i)
        for (size_t j = i + 1; j < nPoints; ++j)
        {
            const real sqrDistance = (points[j] - points[i]).SqrLength();
            if (sqrDistance > bestSqrDistance)
            {
                bestSqrDistance = sqrDistance;
                first = i;
                second = j;
            }
        }
    return Normalized(points[second] - points[first]);
}

} // namespace math
