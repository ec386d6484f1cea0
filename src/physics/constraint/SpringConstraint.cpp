/*
 * Treats a damped spring as one soft constraint row along the line between its ends. SolveInit
 * measures the spring, turns stiffness and damping into solver coefficients and fixes the bias for
 * the step; the passes then only correct for the velocity changes made meanwhile. The ends are
 * kept in the shapes' frames, so they follow the bodies.
 */
#include "physics/constraint/SpringConstraint.h"

#include "physics/body/WorldMembership.h"
#include "physics/body/WorldSettings.h"

#include <cmath>

namespace physics
{

SpringConstraint::SpringConstraint(GeomPtr geom0, GeomPtr geom1, math::Vec2 end0, math::Vec2 end1)
    : SpringParameters((end1 - end0).Length()), m_geoms{geom0, geom1}, m_coefficients{{0, 0, 0, 0},
                                                                                      0},
      m_direction(1, 0), m_effectiveMass(0), m_softMass(0), m_currentLength(0), m_bias(0),
      m_impulse(0), m_accImpulse(0)
{
    m_localAnchors[0] = math::TransformPoint(m_geoms[0]->GetWorldTransformInv(), end0);
    m_localAnchors[1] = math::TransformPoint(m_geoms[1]->GetWorldTransformInv(), end1);
    // Comes last, as it reaches the bodies through the shapes.
    UpdateConstants();
}

SpringConstraint::~SpringConstraint() = default;

math::Vec2 SpringConstraint::GetWorldEnd(int i) const
{
    return math::TransformPoint(m_geoms[i]->GetWorldTransform(), m_localAnchors[i]);
}

void SpringConstraint::UpdateConstants()
{
    const AbstractBody* body0 = m_geoms[0]->GetBodyPtr();
    const AbstractBody* body1 = m_geoms[1]->GetBodyPtr();
    // Stiffness and damping depend on both masses, so without two bodies the constants stay as
    // they are.
    if (body0 && body1)
        SetConstants(LinearReducedMass(*body0, *body1), g_worldSettings.springForce);
}

// SPOOK's coefficients for a constraint as soft as the spring, so that the row damps and
// pulls as the spring would, but implicitly.
bool SpringConstraint::SolveInit(const StepContext& step)
{
    const math::Vec2 w0 = GetWorldEnd(0);
    const math::Vec2 w1 = GetWorldEnd(1);
    if (!SolveInitAt(step, m_geoms[0]->GetBodyPtr(), m_geoms[1]->GetBodyPtr(), w0, w1))
        return false;
    // Catches up when the constants could not be worked out earlier, for instance because a body
    // was missing at construction.
    if (!math::IsFinite(m_stiffness))
        UpdateConstants();

    // Points from end 1 to end 0, so a positive impulse draws the ends together.
    const math::Vec2 e = w0 - w1;
    m_currentLength = e.Length();
    if (m_currentLength < 1e-7f)
    {
        // Ends that coincide have no direction; any unit vector will do, and the tiny length
        // stands in for zero.
        m_direction = math::Vec2(1, 0);
        m_currentLength = 1e-6f;
    }
    else
        m_direction = e / m_currentLength;
    m_effectiveMass = EffectiveMass(*this, m_direction);

    JointCoefficients& c = m_coefficients;
    // A copy, so that the changes below stay with this spring and do not reach the step's shared
    // coefficients.
    c = step.joints;
    const math::real h = c.timeStep;
    const math::real k = m_stiffness;
    // With stiffness 100, damping 1 and a step of 0.01, d is 4, the velocity coefficient 0.8 and
    // the distance coefficient 80. Zero stiffness divides by zero here, which the final test
    // catches.
    const math::real d = 4 * m_damping / (k * h);
    c.regularization = 4 / (h * (k * h + 4 * m_damping)) - 1 / m_effectiveMass;
    c.velocity = d / (1 + d);
    c.distance = 4 / ((1 + d) * h);
    c.acceleration = h / 2;
    c.timeStep = step.timeStep;

    m_softMass = Softened(m_effectiveMass, c.regularization);
    // Starts from zero each step: the spring takes no warm start.
    m_accImpulse = 0;
    const math::real stretch = m_currentLength - m_activeLength;
    // Positive while the ends close in, so subtracting it below weakens the pull of a spring that
    // is already contracting.
    const math::real approach = math::Dot(RelativeAnchorVelocity(*this), m_direction);
    m_bias = m_softMass * (c.distance * stretch - c.velocity * approach);
    // A spring without stiffness (a strength or spring force of 0) has no finite row and
    // would put NaN into the velocities; it exerts nothing anyway.
    return math::IsFinite(m_bias);
}

void SpringConstraint::CalcImpulse(int, int)
{
    m_impulse = m_bias - m_effectiveMass * math::Dot(RelativeVelocityChange(*this), m_direction);
}

void SpringConstraint::ApplyImpulse()
{
    if (m_impulse == 0)
        return;
    BinaryConstraint::ApplyImpulse(m_impulse * m_direction);
    m_accImpulse += m_impulse;
}

bool SpringConstraint::IsGood() const
{
    // The same shape at both ends could never change the spring's length.
    if (!m_geoms[0] || !m_geoms[1] || m_geoms[0] == m_geoms[1])
        return false;
    const WorldMembership* world = WorldMembership::Get();
    return world && world->HasGeom(m_geoms[0]) && world->HasGeom(m_geoms[1]);
}

void SpringConstraint::GetBodies(util::VectorPOD<AbstractBody*>& bodies) const
{
    bodies.push_back(m_geoms[0]->GetBodyPtr());
    bodies.push_back(m_geoms[1]->GetBodyPtr());
}

void SpringConstraint::CalcPosition()
{
    m_position = math::Lerp(GetWorldEnd(0), GetWorldEnd(1), 0.5f);
}

math::real SpringConstraint::CalcEnergy() const
{
    // Measured from the current poses, not from the length SolveInit stored, so it holds after the
    // bodies have moved.
    return Energy((GetWorldEnd(1) - GetWorldEnd(0)).Length());
}

} // namespace physics
