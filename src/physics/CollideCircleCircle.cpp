#include "physics/Circle.h"
#include "physics/Constants.h"
#include "physics/PairCollision.h"

namespace physics
{

// The point lies halfway between the two surfaces; concentric circles get no direction.
void CollideCircleCircle(Circle* a, Circle* b, FastContactList& list)
{
    const math::real rA = a->GetRadius();
    const math::real sum = rA + b->GetRadius();
    const math::Vec2 d = b->m_pos - a->m_pos;
    if (math::Sqr(sum) <= d.SqrLength())
        return;
    const math::real dist = d.Length();
    const math::real depth = sum - dist;
    const math::Vec2 n = dist < kLengthEpsilon ? math::Vec2(0, 0) : d / dist;
    AddContact(list, a, b, 0, a->m_pos + n * (rA - depth / 2), n, depth);
}

} // namespace physics
