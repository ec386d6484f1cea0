/*
 * Makes at most one contact between two circles, from their centres and radii alone.
 */
#include "physics/body/Circle.h"
#include "physics/body/Constants.h"
#include "physics/collision/PairCollision.h"

namespace physics
{

// The point lies halfway between the two surfaces; concentric circles get no direction.
void CollideCircleCircleAt(Circle* a, const math::Vec3& discA, Circle* b, const math::Vec3& discB,
                           FastContactList& list)
{
    const math::Vec2 qA(discA.x, discA.y);
    const math::real rA = discA.z;
    const math::real sum = rA + discB.z;
    const math::Vec2 d = math::Vec2(discB.x, discB.y) - qA;
    // Compared as squares, so a separated pair needs no root; circles that just touch give no
    // contact.
    if (math::Sqr(sum) <= d.SqrLength())
        return;
    const math::real dist = d.Length();
    const math::real depth = sum - dist;
    const math::Vec2 n = dist < kLengthEpsilon ? math::Vec2(0, 0) : d / dist;
    // With radii 2 and 1 and centres 2.5 apart, depth is 0.5 and the point lies 1.75 from A's
    // centre.
    AddContact(list, a, b, 0, qA + n * (rA - depth / 2), n, depth);
}

void CollideCircleCircle(Circle* a, Circle* b, FastContactList& list)
{
    CollideCircleCircleAt(a, a->GetBoundingCircle(), b, b->GetBoundingCircle(), list);
}

} // namespace physics
