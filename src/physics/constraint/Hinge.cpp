/*
 * Solves a point-to-point pin as a two-dimensional velocity row, with an optional scalar row for
 * the motor. SolveInit derives masses and biases from the current poses and re-applies part of the
 * previous totals; after that CalcImpulse and ApplyImpulse alternate, the first working out an
 * increment and the second scaling, adding up and applying it. The broken flag silences both until
 * the next Activate. Activate and Deactivate must pair up, since they edit lists held by both
 * shapes.
 */
#include "physics/constraint/Hinge.h"

#include "physics/body/WorldMembership.h"
#include "util/Assert.h"

#include <algorithm>
#include <cmath>

namespace physics
{

namespace
{

// The inertia part of the effective mass: ii [r.y^2, -r.x r.y; -r.x r.y, r.x^2].
math::Mat2 RotationalMass(math::real ii, const math::Vec2& r)
{
    return math::Mat2(ii * r.y * r.y, -ii * r.x * r.y, -ii * r.x * r.y, ii * r.x * r.x);
}

math::Mat2 operator+(const math::Mat2& a, const math::Mat2& b)
{
    return math::Mat2(a.m[0] + b.m[0], a.m[1] + b.m[1], a.m[2] + b.m[2], a.m[3] + b.m[3]);
}

// The motor's angular impulse: against body A, with body B.
void ApplyAngularImpulse(AbstractBody& a, AbstractBody& b, math::real impulse)
{
    // The opposite signs raise the spin of B relative to A by the impulse times the sum of both
    // inverse inertias.
    a.m_angVelChange -= impulse * InverseInertia(&a);
    b.m_angVelChange += impulse * InverseInertia(&b);
}

// The first entry equal to the hinge takes the last one's place.
void Unlist(util::VectorPOD<Hinge*>& hinges, Hinge* hinge)
{
    // Filling the gap from the back avoids shifting the rest, at the price of the list's order.
    Hinge** found = std::find(hinges.begin(), hinges.end(), hinge);
    if (found == hinges.end())
        return;
    *found = hinges.back();
    hinges.pop_back();
}

} // namespace

Hinge::Hinge(GeomPtr g0, GeomPtr g1, math::Vec2 worldPoint)
    : Hinge(g0, g1, math::Vec2(0, 0), math::Vec2(0, 0))
{
    // The zero anchors passed on above are placeholders: the shapes have to be stored before their
    // inverse transforms can be used.
    for (int i = 0; i < 2; ++i)
        m_localAnchors[i] = math::TransformPoint(m_geoms[i]->GetWorldTransformInv(), worldPoint);
}

// Every member is set, the motor's working values included, so that nothing read before the
// first solve is undefined.
Hinge::Hinge(GeomPtr g0, GeomPtr g1, math::Vec2 localAnchor0, math::Vec2 localAnchor1)
    : m_isInSim(false), m_geoms{g0, g1}, m_localAnchors{localAnchor0, localAnchor1},
      m_allowCable(true), m_motor(false), m_motorSpeed(0), m_motorTorque(1),
      m_impulseLimit(math::Infinity()), m_distanceLimit(math::Infinity()), m_broken(false),
      m_direction(0, 0), m_motorEffMass(0), m_motorMaxImpulse(0), m_bias(0, 0), m_impulse(0, 0),
      m_accImpulse(0, 0), m_motorBias(0), m_motorImpulse(0), m_motorAccImpulse(0)
{
    CODE_ASSERT(g0);
    CODE_ASSERT(g1);
}

Hinge::~Hinge()
{
    m_geoms[1].Reset(nullptr);
    m_geoms[0].Reset(nullptr);
}

math::Vec2 Hinge::GetWorldAnchor(int i) const
{
    return math::TransformPoint(m_geoms[i]->GetWorldTransform(), m_localAnchors[i]);
}

bool Hinge::SolveInit(const StepContext& step)
{
    const math::Vec2 w0 = GetWorldAnchor(0);
    const math::Vec2 w1 = GetWorldAnchor(1);
    // Comes before the body references below, which need both bodies present.
    if (!SolveInitAt(step, m_geoms[0]->GetBodyPtr(), m_geoms[1]->GetBodyPtr(), w0, w1))
        return false;
    math::Vec2 d = w1 - w0;
    // Comparing squares spares a root, and the default infinite limit stays infinite when squared,
    // so it never breaks the hinge.
    if (d.SqrLength() > m_distanceLimit * m_distanceLimit)
    {
        m_broken = true;
        return false;
    }
    const HingeCoefficients& k = step.joints;
    const AbstractBody& a = *m_bodyA;
    const AbstractBody& b = *m_bodyB;
    const math::real im = InverseMass(&a) + InverseMass(&b);
    // Maps an impulse at the anchors to the change of their relative velocity. With inverse masses
    // 1 and 0.5 and both anchors at the body centres, K is 1.5 on the diagonal before
    // regularization, and its inverse about 0.67.
    math::Mat2 K = math::Mat2(im, 0, 0, im) + RotationalMass(InverseInertia(&a), m_anchorA) +
                   RotationalMass(InverseInertia(&b), m_anchorB);
    K(0, 0) += k.regularization;
    K(1, 1) += k.regularization;
    m_invEffMass = math::Inverted(K);

    const math::real dist = d.Length();
    m_direction = std::fabs(dist) < 1e-7f ? math::Vec2(0, 0) : d / dist;
    // Shortens the error but keeps its direction: a gap of 3 with a maximum of 0.5 is corrected as
    // a gap of 0.5, so a far-off anchor returns over several steps without a violent pull.
    if (dist > 0 && dist > k.maxPositionCorrection)
        d = d / dist * k.maxPositionCorrection;
    // d runs from anchor 0 to anchor 1, so the minus sign drives anchor 1 back towards anchor 0.
    m_bias =
        -(k.acceleration * RelativeAcceleration(*this) +
          k.velocity * RelativeAnchorVelocity(*this) + k.distance * m_positionCorrectionFactor * d);
    if (m_motor)
    {
        const math::real iiA = InverseInertia(&a);
        const math::real iiB = InverseInertia(&b);
        m_motorEffMass = 1 / (iiA + iiB + k.regularization);
        m_motorMaxImpulse = m_motorEffMass * k.timeStep * m_motorTorque;
        // The spin still lacking: with a target of 2, a current relative spin of 0.5, a velocity
        // coefficient of 1 and no torques, the bias is 1.5.
        m_motorBias = k.velocity * (m_motorSpeed - (b.m_angVel - a.m_angVel)) -
                      k.acceleration * (iiB * b.m_torque - iiA * a.m_torque);
    }
    // Comes last because it changes the bodies; a hinge rejected above has pushed nothing.
    WarmStart(k);
    return true;
}

void Hinge::WarmStart(const HingeCoefficients& k)
{
    if (!k.warmStart)
    {
        // ApplyImpulse adds to these totals, and both the impulse limit and the motor bound are
        // tested against them, so they must not carry over from the last step.
        m_accImpulse = math::Vec2(0, 0);
        m_motorAccImpulse = 0;
        return;
    }
    const math::real f = k.warmStartFactor * m_warmStartFactor;
    // The scaled total is both kept and applied, so the total matches what the bodies received.
    m_accImpulse *= f;
    BinaryConstraint::ApplyImpulse(m_accImpulse);
    if (m_motor && m_motorAccImpulse != 0)
    {
        m_motorAccImpulse *= f;
        ApplyAngularImpulse(*m_bodyA, *m_bodyB, m_motorAccImpulse);
    }
}

void Hinge::CalcImpulse(int, int)
{
    if (m_broken)
    {
        // ApplyImpulse skips a broken hinge too, so the stale impulse left here has no effect.
        m_error = 0;
        return;
    }
    // What the bias asks for beyond the velocity change already made, hence an increment and not a
    // total.
    m_impulse = m_invEffMass * (m_bias - RelativeVelocityChange(*this));
    m_error = m_impulse.SqrLength();
    if (!m_motor)
        return;
    const math::real spin = m_bodyB->m_angVelChange - m_bodyA->m_angVelChange;
    const math::real candidate = m_motorAccImpulse + (m_motorBias - spin) * m_motorEffMass;
    // A negative torque bounds the same interval as its absolute value.
    const math::real bound = std::fabs(m_motorMaxImpulse);
    // The bound holds for the running total, not for the increment: with a bound of 5, a total of
    // 4 and 3 more wanted, the candidate 7 is cut to 5 and the increment is 1. A later pass can
    // thus take back an earlier push.
    m_motorImpulse = std::min(std::max(candidate, -bound), bound) - m_motorAccImpulse;
    m_error += m_motorImpulse * m_motorImpulse;
}

void Hinge::ApplyImpulse()
{
    if (m_broken)
        return;
    // Scaled in place, so every call needs a fresh CalcImpulse before it.
    m_impulse *= m_relaxation;
    m_motorImpulse *= m_relaxation;
    m_accImpulse += m_impulse;
    // The impulse that crosses the limit is counted but not applied, and the motor's is dropped
    // with it; those of earlier passes stay on the bodies.
    if (m_accImpulse.SqrLength() > m_impulseLimit * m_impulseLimit)
    {
        m_broken = true;
        return;
    }
    BinaryConstraint::ApplyImpulse(m_impulse);
    if (m_motor && m_motorImpulse != 0)
    {
        ApplyAngularImpulse(*m_bodyA, *m_bodyB, m_motorImpulse);
        m_motorAccImpulse += m_motorImpulse;
    }
}

void Hinge::SolveExit() {}

void Hinge::Activate()
{
    CODE_ASSERT(!m_isInSim);
    m_isInSim = true;
    m_broken = false;
    m_geoms[0]->AddNoCollide(m_geoms[1].Get());
    m_geoms[1]->AddNoCollide(m_geoms[0].Get());
    m_geoms[0]->m_attachedHinges.push_back(this);
    m_geoms[1]->m_attachedHinges.push_back(this);
}

void Hinge::Deactivate()
{
    CODE_ASSERT(m_isInSim);
    // The broken flag is left alone, so IsGood keeps refusing a broken hinge after its removal.
    m_isInSim = false;
    m_geoms[0]->RemoveNoCollide(m_geoms[1].Get());
    m_geoms[1]->RemoveNoCollide(m_geoms[0].Get());
    Unlist(m_geoms[0]->m_attachedHinges, this);
    Unlist(m_geoms[1]->m_attachedHinges, this);
}

bool Hinge::IsGood() const
{
    if (m_geoms[0] == m_geoms[1])
        return false;
    const WorldMembership* world = WorldMembership::Get();
    return world && world->HasBody(m_geoms[0]->GetBody()) &&
           world->HasBody(m_geoms[1]->GetBody()) && !m_broken;
}

void Hinge::GetBodies(util::VectorPOD<AbstractBody*>& bodies) const
{
    // Appends without clearing, so a caller that reuses a buffer empties it first.
    bodies.push_back(m_geoms[0]->GetBodyPtr());
    bodies.push_back(m_geoms[1]->GetBodyPtr());
}

void Hinge::CalcPosition()
{
    m_position = math::Lerp(GetWorldAnchor(0), GetWorldAnchor(1), 0.5f);
}

AbstractBody* Hinge::GetOtherBody(const AbstractBody* body) const
{
    AbstractBody* body0 = m_geoms[0]->GetBodyPtr();
    return body == body0 ? m_geoms[1]->GetBodyPtr() : body0;
}

} // namespace physics
