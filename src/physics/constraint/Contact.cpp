/*
 * Solves one contact point as two impulses, along the normal and along the tangent. The
 * constructor sets up material, anchors and effective masses, and SolveInit turns the current
 * motion into biases for the solve. CalcImpulse then leaves increments in m_normalImpulse and
 * m_tangentImpulse, and ApplyImpulse adds them to the bodies' velocity changes and to the running
 * totals that the next CalcImpulse clamps against. CopyCache has to come before SolveInit, which
 * chooses its branch by m_isNew.
 */
#include "physics/constraint/Contact.h"

#include "physics/body/AbstractGeom.h"
#include "util/Hashers.h"

#include <algorithm>
#include <cmath>

namespace physics
{

namespace
{

// Of the real velocities at the contact point.
math::Vec2 RelativeVelocity(const Contact& c)
{
    // B's velocity minus A's: with the normal pointing from A to B, a negative normal component
    // means the bodies approach.
    const AbstractBody& a = *c.m_bodyA;
    const AbstractBody& b = *c.m_bodyB;
    return PointVelocity(b.m_vel, b.m_angVel, c.m_point - b.m_pos) -
           PointVelocity(a.m_vel, a.m_angVel, c.m_point - a.m_pos);
}

} // namespace

ContactKey MakeContactKey(uint32_t geomID0, uint32_t geomID1, uint32_t feature)
{
    // Sorted before hashing, so shapes 7 and 3 give lower 3, higher 7 and the same hash in either
    // order.
    ContactKey key;
    key.lowerID = std::min(geomID0, geomID1);
    key.higherID = std::max(geomID0, geomID1);
    key.feature = feature;
    key.hash = key.lowerID * util::kHashFactor1 + key.higherID * util::kHashFactor2 +
               feature * util::kHashFactor3;
    return key;
}

math::real MixMaterial(math::real x, math::real y)
{
    // Values 0.25 and 1 mix to 0.5; -0.25 and 1 mix to -0.5.
    const math::real product = x * y;
    const int sign = math::Sign(product);
    // A NaN has sign 0 and mixes to 0, not to NaN.
    return sign == 0 ? 0 : math::real(sign) * std::sqrt(std::fabs(product));
}

Contact::Contact(AbstractBody* bodyA, AbstractGeom* geomA, AbstractBody* bodyB, AbstractGeom* geomB,
                 size_t feature, const math::Vec2& p, const math::Vec2& n, math::real d)
    : m_geomA(nullptr), m_geomB(nullptr), m_startTime(0), m_point(p), m_normal(n), m_depth(d),
      m_friction(0), m_restitution(0), m_isNew(true), m_normalMass(0), m_tangentMass(0),
      m_softNormalMass(0), m_softTangentMass(0), m_normalMassInUse(0), m_tangentMassInUse(0),
      m_normalBias(0), m_tangentBias(0), m_accNormalImpulse(0), m_accTangentImpulse(0),
      m_normalImpulse(0), m_tangentImpulse(0), m_invMassA(0), m_invMassB(0), m_invInertiaA(0),
      m_invInertiaB(0), m_key(MakeContactKey(uint32_t(geomA->GetGeomID()),
                                             uint32_t(geomB->GetGeomID()), uint32_t(feature)))
{
    // The shapes must exist even when a body is missing, because the key above has already read
    // their numbers.
    if (!bodyA || !bodyB)
        return;
    using math::IsFinite;
    CODE_ASSERT(IsFinite(p));
    CODE_ASSERT(IsFinite(n));
    CODE_ASSERT(IsFinite(d));
    m_geomA = geomA;
    m_geomB = geomB;
    m_bodyA = bodyA;
    m_bodyB = bodyB;
    m_friction = MixMaterial(geomA->GetFriction(), geomB->GetFriction());
    m_restitution = MixMaterial(geomA->GetRestitution(), geomB->GetRestitution());
    // The normal turned a quarter counter-clockwise: (0, 1) gives (-1, 0).
    m_tangent = math::Vec2(-n.y, n.x);
    m_anchorA = p - bodyA->m_pos;
    m_anchorB = p - bodyB->m_pos;
    // EffectiveMass receives the whole contact, so bodies and anchors are set before this call.
    m_normalMass = EffectiveMass(*this, m_normal);
    m_tangentMass = EffectiveMass(*this, m_tangent);
    m_softNormalMass = m_normalMass;
    m_softTangentMass = m_tangentMass;
    m_normalMassInUse = m_normalMass;
    m_tangentMassInUse = m_tangentMass;
}

Contact::~Contact() = default;

void Contact::Start(double time, math::real regularization)
{
    m_startTime = time;
    if (!m_bodyA || !m_bodyB)
        return;
    // Softened from the rigid masses, so a repeated call does not compound.
    m_softNormalMass = Softened(m_normalMass, regularization);
    m_softTangentMass = Softened(m_tangentMass, regularization);
}

bool Contact::SolveInit(const StepContext& step)
{
    if (!BinaryConstraint::SolveInit(step))
        return false;
    // Must precede the warm start below, whose PushApart uses the cached values.
    CacheInverseMasses();
    const ContactCoefficients& k = step.contacts;
    const math::Vec2 vRel = RelativeVelocity(*this);
    const math::Vec2 aRel = RelativeAcceleration(*this);
    const math::real vn = math::Dot(vRel, m_normal);
    math::real target;
    if (m_isNew)
    {
        m_normalMassInUse = m_normalMass;
        m_tangentMassInUse = m_tangentMass;
        // With vn = -2, restitution 0.5 and mass 3, the target is -3 and the bias 9, enough to
        // turn -2 into a separation of 1.
        target = (1 + m_restitution) * vn;
    }
    else
    {
        m_normalMassInUse = m_softNormalMass;
        m_tangentMassInUse = m_softTangentMass;
        // Negative once the overlap exceeds the target: target 0.01 and depth 0.05 give -0.04,
        // which, under positive coefficients, makes the bias push the bodies apart.
        const math::real error = std::min(k.maxPositionCorrection, k.targetPenetration - m_depth);
        target = k.acceleration * math::Dot(aRel, m_normal) +
                 k.distance * m_positionCorrectionFactor * error + k.velocity * vn;
    }
    m_normalBias = -m_normalMassInUse * target;
    m_tangentBias = -m_tangentMassInUse * (k.velocity * math::Dot(vRel, m_tangent) +
                                           k.acceleration * math::Dot(aRel, m_tangent));
    if (!m_isNew && k.warmStart)
    {
        // The scaled totals are also applied to the bodies, so that totals and velocity changes
        // agree when the iterations begin.
        m_accNormalImpulse *= k.warmStartFactor;
        m_accTangentImpulse *= k.warmStartFactor;
        PushApart(m_normal * m_accNormalImpulse + m_tangent * m_accTangentImpulse);
        return true;
    }
    m_accNormalImpulse = 0;
    m_accTangentImpulse = 0;
    return true;
}

// Friction is bounded by the normal total of this very iteration.
void Contact::CalcImpulse(int, int)
{
    // Totals are clamped, not increments, so a later iteration can take back impulse: a normal
    // total of 2 and a raw increment of -5 clamp to a total of 0, an increment of -2.
    const ContactImpulses impulses = CalcContactImpulses(
        RelativeVelocityChange(*this), m_normal, m_tangent, m_normalBias, m_normalMassInUse,
        m_tangentBias, m_tangentMassInUse, m_friction, m_accNormalImpulse, m_accTangentImpulse);
    m_normalImpulse = impulses.normal;
    m_tangentImpulse = impulses.tangent;
    m_error = impulses.normal * impulses.normal + impulses.tangent * impulses.tangent;
}

// The real velocities do not change during a solve, so every pass adds the same impulse.
void Contact::SolveStiff()
{
    const math::Vec2 vRel = RelativeVelocity(*this);
    // Uses the rigid mass even for a persisting contact; separating bodies get 0, and with it no
    // friction.
    const math::real normal =
        std::max(math::real(0), -(1 + m_restitution) * math::Dot(vRel, m_normal) * m_normalMass);
    const math::real bound = std::max(math::real(0), normal * m_friction);
    const math::real tangent =
        ClampBetween(-math::Dot(vRel, m_tangent) * m_tangentMass, -bound, bound);
    m_normalImpulse = normal;
    m_tangentImpulse = tangent;
    m_error = normal * normal + tangent * tangent;
    PushApart(m_normal * normal + m_tangent * tangent);
}

void Contact::ApplyImpulse()
{
    // Scaled in place before being added, so the totals record just what the bodies received. Each
    // call needs a fresh CalcImpulse, or the relaxation would be applied twice.
    m_normalImpulse *= m_relaxation;
    m_tangentImpulse *= m_relaxation;
    PushApart(m_normal * m_normalImpulse + m_tangent * m_tangentImpulse);
    m_accNormalImpulse += m_normalImpulse;
    m_accTangentImpulse += m_tangentImpulse;
}

void Contact::CacheInverseMasses()
{
    m_invMassA = InverseMass(m_bodyA);
    m_invMassB = InverseMass(m_bodyB);
    m_invInertiaA = InverseInertia(m_bodyA);
    m_invInertiaB = InverseInertia(m_bodyB);
}

// The same arithmetic as the shared impulse of two bodies, on the cached inverse masses.
void Contact::PushApart(const math::Vec2& impulse)
{
    // Qualified because the member of the same name hides the free function.
    physics::PushApart(m_bodyA->m_velChange, m_bodyA->m_angVelChange, m_bodyB->m_velChange,
                       m_bodyB->m_angVelChange, impulse, m_anchorA, m_anchorB, m_invMassA,
                       m_invInertiaA, m_invMassB, m_invInertiaB);
}

void Contact::GetBodies(util::VectorPOD<AbstractBody*>& bodies) const
{
    bodies.push_back(m_bodyA);
    bodies.push_back(m_bodyB);
}

void Contact::CalcPosition()
{
    m_position = m_point;
}

Contact* Contact::AsContact()
{
    return this;
}

void Contact::CopyCache(Contact* to, const Contact* from)
{
    // Sends SolveInit down the persisting branch. Run this after Start, which would otherwise
    // overwrite the inherited start time.
    to->m_isNew = false;
    to->m_startTime = from->m_startTime;
    to->m_accNormalImpulse = from->m_accNormalImpulse;
    to->m_accTangentImpulse = from->m_accTangentImpulse;
}

} // namespace physics
