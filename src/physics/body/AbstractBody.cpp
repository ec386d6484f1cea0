/*
 * Manages the pose, identity and bad state that simulated objects share. An object starts with
 * infinite mass and zero inverses, and a copy gets its own ID. Both transforms are derived from
 * position and angle, so UpdateTransform must run after either changes and before the transforms
 * are read.
 */
#include "physics/body/AbstractBody.h"

#include "physics/body/Constants.h"

#include <cmath>

namespace physics
{

namespace
{

// Every body, shape and particle of the process takes the next number; none is reused.
int32_t s_nextBodyID = 0;

int32_t TakeBodyID()
{
    return s_nextBodyID++;
}

} // namespace

Transform PoseTransform(const math::Vec2& pos, math::real angle)
{
    return Transform(std::cos(angle), std::sin(angle), pos.x, pos.y);
}

// Maps into (-pi, pi]: 4 becomes about -2.283, and -pi becomes pi. The remainder lies within one
// turn of zero, so at most one correction follows; non-finite input gives 0.
math::real NormalizedAngle(math::real angle)
{
    if (!math::IsFinite(angle))
        return 0;
    math::real a = std::fmod(angle, kTwoPi);
    while (a <= -kPi)
        a += kTwoPi;
    while (a > kPi)
        a -= kTwoPi;
    return a;
}

AbstractBody::AbstractBody()
    : m_angVelChange(0), m_solveSlot(-1), m_cable(nullptr), m_angle(0), m_angVel(0), m_torque(0),
      m_prevTorque(0), m_inertia(math::Infinity()), m_inertiaInv(0), m_mass(math::Infinity()),
      m_massInv(0), m_area(0), m_static(false), m_bad(false), m_bodyID(TakeBodyID())
{
}

// The mass properties come from the shapes the copy is given next.
AbstractBody::AbstractBody(const AbstractBody& other)
    : util::Pointee(other), m_angVelChange(0), m_solveSlot(-1), m_cable(nullptr),
      m_pos(other.m_pos), m_vel(other.m_vel), m_force(other.m_force), m_angle(other.m_angle),
      m_angVel(other.m_angVel), m_torque(other.m_torque), m_prevTorque(0),
      m_inertia(math::Infinity()), m_inertiaInv(0), m_mass(math::Infinity()), m_massInv(0),
      m_area(0), m_static(false), m_transform(other.m_transform),
      m_inverseTransform(other.m_inverseTransform), m_bad(false), m_bodyID(TakeBodyID())
{
}

AbstractBody::~AbstractBody() = default;

void AbstractBody::UpdateTransform()
{
    m_angle = NormalizedAngle(m_angle);
    m_transform = PoseTransform(m_pos, m_angle);
    m_inverseTransform = math::Inverse(m_transform);
}

// Does nothing by default; the step calls it after changing velocities.
void AbstractBody::Refresh() {}

bool AbstractBody::IsBad() const
{
    return m_bad || !math::IsFinite(m_pos) || !math::IsFinite(m_vel) || !math::IsFinite(m_angle) ||
           !math::IsFinite(m_angVel);
}

// Lowers only the flag: an object with a non-finite position or velocity still counts as bad.
void AbstractBody::ClearBad()
{
    m_bad = false;
}

} // namespace physics
