/*
 * Collides an oriented box with a disc given as centre and radius, adding at most one contact
 * whose normal points from the box to the circle. The centre is taken into the box's axes and
 * clamped to its extents, and the count of axes on which it lies within them picks the outside or
 * the inside case.
 */
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Constants.h"
#include "physics/collision/PairCollision.h"

#include <algorithm>
#include <cmath>

namespace physics
{

// Outside the box the contact is at the box's nearest point; with the centre inside, the
// circle leaves through the nearest side.
void CollideBoxCircleAt(Box* box, Circle* circle, const math::Vec3& disc, FastContactList& list)
{
    const math::OBB2D obb = box->GetOBB();
    const math::Vec2 q(disc.x, disc.y);
    const math::real r = disc.z;
    const math::Vec2 axes[2] = {obb.axis1, obb.axis2};
    const math::real h[2] = {obb.halfExtents.x, obb.halfExtents.y};
    math::real lambda[2];
    math::real clamped[2];
    int within = 0;
    for (int i = 0; i < 2; ++i)
    {
        lambda[i] = math::Dot(q - obb.center, axes[i]);
        if (std::fabs(lambda[i]) > r + h[i])
            return;
        clamped[i] = std::min(std::max(lambda[i], -h[i]), h[i]);
        within += (-h[i] <= lambda[i] && lambda[i] <= h[i]) ? 1 : 0;
    }

    if (within < 2)
    {
        const math::Vec2 e(lambda[0] - clamped[0], lambda[1] - clamped[1]);
        const math::real s = e.SqrLength();
        // A disc that only touches the box gives no contact.
        if (math::Sqr(r) <= s)
            return;
        math::real dist = std::sqrt(s);
        math::Vec2 local;
        if (dist < kLengthEpsilon)
            dist = 0;
        else
            local = e / dist;
        const math::Vec2 nearest = obb.center + clamped[0] * axes[0] + clamped[1] * axes[1];
        AddContact(list, box, circle, 0, nearest, local.x * axes[0] + local.y * axes[1], r - dist);
        return;
    }

    // With half extents 2 and 1, the centre at (1.5, 0) and r = 0.5, the gaps are 0.5 and 1: the
    // first axis wins and the depth is 0.5 + 0.5 = 1.
    const int i = h[1] - std::fabs(lambda[1]) < h[0] - std::fabs(lambda[0]) ? 1 : 0;
    const math::Vec2 n = (lambda[i] > 0 ? 1.0f : -1.0f) * axes[i];
    AddContact(list, box, circle, 0, q - r * n, n, (h[i] - std::fabs(lambda[i])) + r);
}

void CollideBoxCircle(Box* box, Circle* circle, FastContactList& list)
{
    CollideBoxCircleAt(box, circle, circle->GetBoundingCircle(), list);
}

} // namespace physics
