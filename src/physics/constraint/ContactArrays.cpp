#include "physics/constraint/ContactArrays.h"

#include "physics/body/AbstractBody.h"
#include "physics/constraint/Contact.h"

#include <algorithm>

namespace physics
{

namespace
{

// The least room a buffer takes. The broad phase's pairs are hashed by shape address, so the
// solve order follows the heap's layout: buffers that grew through small blocks would move
// the shapes and bodies made after them, and with them the results.
const size_t kMinimumCapacity = 4096;

// Grows by doubling, so that a pile that grows a little every step reallocates seldom.
template <class T> void Reserve(util::VectorPOD<T>& buffer, size_t count)
{
    if (buffer.capacity() < count || buffer.capacity() < kMinimumCapacity)
        buffer.reserve(std::max({count, 2 * buffer.capacity(), kMinimumCapacity}));
}

} // namespace

bool ContactArrays::Load(const ConstraintList& order)
{
    for (Constraint* constraint : order)
        if (!constraint->AsContact())
            return false;
    Reserve(m_rows, order.size());
    Reserve(m_contacts, order.size());
    Reserve(m_bodies, 2 * order.size());
    Reserve(m_velocities, 2 * order.size());
    m_rows.resize(order.size());
    m_contacts.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        Contact* c = order[i]->AsContact();
        m_contacts[i] = c;
        Row& row = m_rows[i];
        row.slotA = SlotOf(c->m_bodyA);
        row.slotB = SlotOf(c->m_bodyB);
        row.anchorA = c->m_anchorA;
        row.anchorB = c->m_anchorB;
        row.normal = c->m_normal;
        row.tangent = c->m_tangent;
        row.normalBias = c->m_normalBias;
        row.normalMass = c->m_normalMassInUse;
        row.tangentBias = c->m_tangentBias;
        row.tangentMass = c->m_tangentMassInUse;
        row.friction = c->m_friction;
        row.invMassA = c->m_invMassA;
        row.invInertiaA = c->m_invInertiaA;
        row.invMassB = c->m_invMassB;
        row.invInertiaB = c->m_invInertiaB;
        row.accNormal = c->m_accNormalImpulse;
        row.accTangent = c->m_accTangentImpulse;
        row.normalImpulse = c->m_normalImpulse;
        row.tangentImpulse = c->m_tangentImpulse;
        row.error = c->m_error;
    }
    return true;
}

// A body's first contact gives it the next slot, seeded with its velocity changes so far.
int32_t ContactArrays::SlotOf(AbstractBody* body)
{
    if (body->m_solveSlot < 0)
    {
        body->m_solveSlot = int32_t(m_bodies.size());
        m_bodies.push_back(body);
        m_velocities.push_back({body->m_velChange, body->m_angVelChange});
    }
    return body->m_solveSlot;
}

// Contact::CalcImpulse followed by Contact::ApplyImpulse, on the rows.
void ContactArrays::Iterate(math::real relaxation)
{
    Velocity* const velocities = m_velocities.data();
    for (Row& row : m_rows)
    {
        Velocity& a = velocities[row.slotA];
        Velocity& b = velocities[row.slotB];
        const math::Vec2 dv = PointVelocity(b.linear, b.angular, row.anchorB) -
                              PointVelocity(a.linear, a.angular, row.anchorA);
        const ContactImpulses impulses = CalcContactImpulses(
            dv, row.normal, row.tangent, row.normalBias, row.normalMass, row.tangentBias,
            row.tangentMass, row.friction, row.accNormal, row.accTangent);
        row.error = impulses.normal * impulses.normal + impulses.tangent * impulses.tangent;
        row.normalImpulse = impulses.normal * relaxation;
        row.tangentImpulse = impulses.tangent * relaxation;
        PushApart(a.linear, a.angular, b.linear, b.angular,
                  row.normal * row.normalImpulse + row.tangent * row.tangentImpulse, row.anchorA,
                  row.anchorB, row.invMassA, row.invInertiaA, row.invMassB, row.invInertiaB);
        row.accNormal += row.normalImpulse;
        row.accTangent += row.tangentImpulse;
    }
}

void ContactArrays::Store(math::real relaxation)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        const Row& row = m_rows[i];
        Contact* c = m_contacts[i];
        c->m_accNormalImpulse = row.accNormal;
        c->m_accTangentImpulse = row.accTangent;
        c->m_normalImpulse = row.normalImpulse;
        c->m_tangentImpulse = row.tangentImpulse;
        c->m_error = row.error;
        c->m_relaxation = relaxation;
    }
    for (size_t i = 0; i < m_bodies.size(); ++i)
    {
        AbstractBody* body = m_bodies[i];
        body->m_velChange = m_velocities[i].linear;
        body->m_angVelChange = m_velocities[i].angular;
        body->m_solveSlot = -1;
    }
    m_rows.clear();
    m_contacts.clear();
    m_bodies.clear();
    m_velocities.clear();
}

} // namespace physics
