#include "app/tools/ConvexHull.h"

#include "util/Exception.h"

#include <cmath>
#include <cstddef>

namespace app
{

namespace
{

const math::real kTwoPi = math::real(2 * M_PI);

// Where the wrap begins: the lowest point, and the leftmost of equals, so that every other
// point lies at an angle in [0, pi] from it.
size_t FindStart(const math::Vec2List& points)
{
    size_t start = 0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const math::Vec2& p = points[i];
        const math::Vec2& best = points[start];
        if (p.y < best.y || (p.y == best.y && p.x < best.x))
            start = i;
    }
    return start;
}

// The direction from a to b in [0, 2 pi).
math::real AngleTo(const math::Vec2& a, const math::Vec2& b)
{
    math::real angle = std::atan2(b.y - a.y, b.x - a.x);
    if (angle < 0)
        angle += kTwoPi;
    return angle;
}

// The point at the smallest angle not below the minimum, seen from the last hull point;
// the first in input order on equal angles. -1 when none qualifies.
long FindNext(const math::Vec2List& points, const math::Vec2& last, math::real minAngle,
              math::real& angleOut)
{
    long next = -1;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const math::Vec2& p = points[i];
        if (p.x == last.x && p.y == last.y)
            continue;
        const math::real angle = AngleTo(last, p);
        if (angle >= minAngle && (next < 0 || angle < angleOut))
        {
            next = long(i);
            angleOut = angle;
        }
    }
    return next;
}

} // namespace

void ConvexHull(math::Vec2List& hull, const math::Vec2List& points)
{
    hull.clear();
    if (points.empty())
        throw BadCoderException("GiftWrap FAILED");
    const math::Vec2 start = points[FindStart(points)];
    hull.push_back(start);
    math::real minAngle = 0;
    // A hull has at most as many points as the set: more means the angles went round again.
    while (hull.size() <= points.size())
    {
        math::real angle = 0;
        const long next = FindNext(points, hull.back(), minAngle, angle);
        if (next < 0)
            break;
        const math::Vec2& p = points[size_t(next)];
        if (p.x == start.x && p.y == start.y)
            return;
        hull.push_back(p);
        minAngle = angle;
    }
    throw BadCoderException("GiftWrap FAILED");
}

} // namespace app
