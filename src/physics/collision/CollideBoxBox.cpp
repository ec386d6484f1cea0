/*
 * Collides two oriented boxes, adding one or two contacts, or none when a face axis of either box
 * separates them. Both boxes become frames, which pass through the axis test, the choice of
 * reference and incident faces, and the clipping that yields the contact points. Those points lie
 * on the incident box's face, and the normal runs from the reference box to the incident one. The
 * reference box goes first in each contact, so boxB may come before boxA.
 */
#include "physics/body/Box.h"
#include "physics/collision/PairCollision.h"

#include <cmath>

namespace physics
{

namespace
{

// Arrays let the loops take an axis by index, with 1 - j as the other one.
struct BoxFrame
{
    math::Vec2 center;
    math::Vec2 axis[2];
    math::real half[2];
};

BoxFrame FrameOf(const Box& box)
{
    const math::OBB2D obb = box.GetOBB();
    return {obb.center, {obb.axis1, obb.axis2}, {obb.halfExtents.x, obb.halfExtents.y}};
}

// Half the extent of the box's shadow on a unit direction.
math::real ProjectedRadius(const BoxFrame& box, const math::Vec2& u)
{
    return box.half[0] * std::fabs(math::Dot(box.axis[0], u)) +
           box.half[1] * std::fabs(math::Dot(box.axis[1], u));
}

} // namespace

// Separating axes pick the reference face (the least overlap); the incident face of the
// other box is the one most opposed to its normal, clipped to the reference box's sides.
void CollideBoxBox(Box* boxA, Box* boxB, FastContactList& list)
{
    Box* const boxes[2] = {boxA, boxB};
    const BoxFrame frames[2] = {FrameOf(*boxA), FrameOf(*boxB)};
    math::real bestSeparation[2] = {0, 0};
    int bestAxis[2] = {0, 0};
    math::real towardsOther[2][2];
    for (int b = 0; b < 2; ++b)
    {
        const BoxFrame& own = frames[b];
        const BoxFrame& other = frames[1 - b];
        const math::Vec2 d = other.center - own.center;
        for (int j = 0; j < 2; ++j)
        {
            const math::real s = math::Dot(d, own.axis[j]);
            towardsOther[b][j] = s < 0 ? -1.0f : 1.0f;
            const math::real separation =
                std::fabs(s) - own.half[j] - ProjectedRadius(other, own.axis[j]);
            // Zero or less is an overlap: half extents of 1 and centres 1.5 apart along x give 1.5
            // - 1 - 1 = -0.5 on x and -2 on y, so x is kept.
            if (separation > 0)
                return;
            if (j == 0 || separation >= bestSeparation[b])
            {
                bestSeparation[b] = separation;
                bestAxis[b] = j;
            }
        }
    }

    // On a tie boxB is the reference.
    const int r = bestSeparation[0] > bestSeparation[1] ? 0 : 1;
    const BoxFrame& ref = frames[r];
    const BoxFrame& inc = frames[1 - r];
    const int j = bestAxis[r];
    const int t = 1 - j;
    const math::Vec2 n = towardsOther[r][j] * ref.axis[j];

    math::real p[2];
    math::real against[2];
    for (int k = 0; k < 2; ++k)
    {
        p[k] = inc.half[k] * math::Dot(n, inc.axis[k]);
        against[k] = p[k] > 0 ? -1.0f : 1.0f;
    }
    const int k = std::fabs(p[1]) > std::fabs(p[0]) ? 1 : 0;
    const int m = 1 - k;
    const math::Vec2 face = inc.center + against[k] * inc.half[k] * inc.axis[k];
    // Steps against n, which makes v1 the deeper end of the face: s1 <= s2.
    const math::Vec2 side = against[m] * inc.half[m] * inc.axis[m];
    const math::Vec2 v1 = face + side;
    const math::Vec2 v2 = face - side;
    const math::real s1 = math::Dot(v1 - ref.center, n) - ref.half[j];
    const math::real s2 = math::Dot(v2 - ref.center, n) - ref.half[j];
    Box* const a = boxes[r];
    Box* const b = boxes[1 - r];
    // Only the deeper end lies behind the reference face.
    if (s2 > 0)
    {
        AddContact(list, a, b, 0, v1, n, -s1);
        return;
    }

    const math::Vec2 e = v2 - v1;
    // Turned to run from v1 to v2, so that v2 is cut at +h and v1 at -h.
    math::Vec2 u = ref.axis[t];
    if (math::Dot(u, e) < 0)
        u = -u;
    const math::real q1 = math::Dot(v1 - ref.center, u);
    const math::real h = ref.half[t];
    math::Vec2 p2 = v2;
    math::real s2Clipped = s2;
    if (math::Dot(v2 - ref.center, u) > h)
    {
        // With h = 1, q1 = 0.5 and v2 at 2.5 along u, tau is 0.5 / 2 = 0.25, and the depth moves
        // by the same share.
        const math::real tau = (h - q1) / math::Dot(e, u);
        p2 = v1 + tau * e;
        s2Clipped = s1 + tau * (s2 - s1);
    }
    math::Vec2 p1 = v1;
    math::real s1Clipped = s1;
    if (q1 < -h)
    {
        const math::real tau = (-h - q1) / math::Dot(e, u);
        p1 = v1 + tau * e;
        s1Clipped = s1 + tau * (s2 - s1);
    }
    // Numbered by x order, so that each point keeps its number while the pair rests.
    const bool p2First = p2.x <= p1.x;
    AddContact(list, a, b, p2First ? 1 : 0, p1, n, -s1Clipped);
    AddContact(list, a, b, p2First ? 0 : 1, p2, n, -s2Clipped);
}

} // namespace physics
