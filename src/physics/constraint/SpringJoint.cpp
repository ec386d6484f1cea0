/*
 * Computes the force of a damped spring between two shapes, and the constants it rests on. The
 * constructor stores each end in its shape's own coordinates, so the world ends follow the shapes
 * from then on. ApplyForce refreshes stiffness and damping from the effective mass before using
 * them; between steps the setters refresh them from the linear masses through UpdateConstants.
 */
#include "physics/constraint/SpringJoint.h"

#include "physics/body/WorldSettings.h"
#include "physics/constraint/BinaryConstraint.h"

#include <cmath>

namespace physics
{

namespace
{

// Below this length the ends count as coincident.
const math::real kCoincident = 1e-7f;

// r runs from the body's position to the spring's end, in world axes, as the torque needs it.
void AddSpringForce(Body& body, const math::Vec2& r, const math::Vec2& f)
{
    if (body.IsMovable())
    {
        body.m_force += f;
        body.m_torque += math::Cross(r, f);
    }
    body.m_appliedForces.push_back(AppliedForce{r, f, FORCE_SPRING});
}

} // namespace

SpringParameters::SpringParameters(math::real length)
    : m_length(length), m_strengthFactor(1), m_dampingFactor(1), m_stiffness(math::NaN()),
      m_damping(math::NaN()), m_activeLength(math::NaN())
{
}

bool SpringParameters::SetConstants(math::real reducedMass, math::real springForce)
{
    // Stiffness scales with the mass, so the undamped frequency depends on springForce and the
    // strength factor alone. Two static bodies give an infinite reduced mass, which the check
    // refuses before any member changes.
    const math::real k = springForce * reducedMass * m_strengthFactor;
    if (!math::IsFinite(k))
        return false;
    m_stiffness = k;
    m_activeLength = m_length;
    // Critical damping at factor 1: springForce 100, mass 2 and strength factor 1 give k = 200 and
    // a damping of 2 * sqrt(400) = 40.
    m_damping = 2 * std::sqrt(k * reducedMass) * m_dampingFactor;
    return true;
}

void SpringParameters::SetLength(math::real length)
{
    // ApplyForce reads m_activeLength instead, which takes over this value once SetConstants finds
    // a finite stiffness.
    m_length = length;
    UpdateConstants();
}

void SpringParameters::SetStrengthFactor(math::real factor)
{
    m_strengthFactor = factor;
    UpdateConstants();
}

void SpringParameters::SetDampingFactor(math::real factor)
{
    m_dampingFactor = factor;
    UpdateConstants();
}

math::real SpringParameters::Energy(math::real distance) const
{
    return 0.5f * m_stiffness * math::Sqr(distance - m_length);
}

math::real LinearReducedMass(const AbstractBody& a, const AbstractBody& b)
{
    return 1 / (InverseMass(&a) + InverseMass(&b));
}

SpringJoint::SpringJoint(GeomPtr geom0, GeomPtr geom1, math::Vec2 end0, math::Vec2 end1)
    : Joint(geom0, geom1), SpringParameters((end1 - end0).Length())
{
    m_localAnchors[0] = math::TransformPoint(m_geoms[0]->GetWorldTransformInv(), end0);
    m_localAnchors[1] = math::TransformPoint(m_geoms[1]->GetWorldTransformInv(), end1);
    UpdateConstants();
}

SpringJoint::~SpringJoint() = default;

math::Vec2 SpringJoint::GetWorldEnd(int i) const
{
    return math::TransformPoint(m_geoms[i]->GetWorldTransform(), m_localAnchors[i]);
}

void SpringJoint::UpdateConstants()
{
    BodyPtr body0;
    BodyPtr body1;
    GetBodies(body0, body1);
    if (body0 && body1)
        SetConstants(LinearReducedMass(*body0, *body1), g_worldSettings.springForce);
}

// The constants follow the effective mass along the current spring line at every step.
void SpringJoint::ApplyForce(const StepContext& step)
{
    BodyPtr body0;
    BodyPtr body1;
    GetBodies(body0, body1);
    // Within a single body the two opposite forces would cancel out.
    if (!body0 || !body1 || body0 == body1)
        return;
    const math::Vec2 p0 = GetWorldEnd(0);
    const math::Vec2 p1 = GetWorldEnd(1);
    const math::Vec2 r0 = p0 - body0->m_pos;
    const math::Vec2 r1 = p1 - body1->m_pos;
    const math::Vec2 u0 = PointVelocity(body0->m_vel, body0->m_angVel, r0);
    const math::Vec2 u1 = PointVelocity(body1->m_vel, body1->m_angVel, r1);

    const math::Vec2 e = p1 - p0;
    math::real length = e.Length();
    // A zero direction avoids dividing by a length near 0; the substitute along x comes only after
    // the constants are set.
    math::Vec2 n = std::fabs(length) < kCoincident ? math::Vec2(0, 0) : e / length;
    if (!SetConstants(EffectiveMass(body0.Get(), body1.Get(), r0, r1, n), step.springForce))
        return;

    // Coincident ends push apart along x, from a length just above 0.
    if (std::fabs(length) < kCoincident)
    {
        n = math::Vec2(1, 0);
        length = 1e-6f;
    }
    // Positive pulls the ends together. With rest length 1, length 1.5, stiffness 200 and no
    // relative velocity it is 100; ends moving apart add to it.
    const math::real magnitude =
        (length - m_activeLength) * m_stiffness + math::Dot(u1 - u0, n) * m_damping;
    const math::Vec2 f = magnitude * n;
    AddSpringForce(*body0, r0, f);
    AddSpringForce(*body1, r1, -f);
}

math::real SpringJoint::CalcEnergy() const
{
    const math::Vec2 p0 = GetWorldEnd(0);
    const math::Vec2 p1 = GetWorldEnd(1);
    BodyPtr body0;
    BodyPtr body1;
    GetBodies(body0, body1);
    if (!body0 || !body1 || body0 == body1)
        return 0;
    const math::real half = g_worldSettings.timeStep / 2;
    const math::Vec2 q0 =
        p0 + half * PointVelocity(body0->m_vel, body0->m_angVel, p0 - body0->m_pos);
    const math::Vec2 q1 =
        p1 + half * PointVelocity(body1->m_vel, body1->m_angVel, p1 - body1->m_pos);
    return Energy((q1 - q0).Length());
}

} // namespace physics
