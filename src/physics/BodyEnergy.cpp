/*
 * Adds one piece of matter's kinetic and potential energy to running sums, using the body's
 * velocities and the simulation's time step and gravity.
 */
#include "physics/BodyEnergy.h"

#include "physics/Simulation.h"

namespace physics
{

void AddBodyEnergy(BodyEnergy& energy, const AbstractBody& body, const math::Vec2& point,
                   math::real mass, math::real inertia)
{
    // An infinite factor times a speed of 0 is NaN, which would spoil every sum it joins.
    if (!math::IsFinite(mass) || !math::IsFinite(inertia))
        return;
    const Simulation& simulation = *Simulation::GetInstance();
    const math::real h = simulation.m_timeDelta.Get();
    const math::Vec2 v = body.m_vel;
    const math::real w = body.m_angVel;
    // With v = (2, 0) and h = 0.5 the point moves on by (0.5, 0).
    const math::Vec2 q = point + v * (h / 2);
    const math::Vec2 r = q - body.m_pos;
    const math::Vec2 u(v.x - w * r.y, v.y + w * r.x);
    energy.linear += 0.5 * mass * (u.x * u.x + u.y * u.y);
    energy.rotational += 0.5 * inertia * math::Sqr(w);
    const math::Vec2 g = simulation.m_gravitySwitch.Get() ? simulation.m_gravity : math::Vec2(0, 0);
    // Height against gravity counts as positive: mass 2 at (0, 3) under (0, -10) adds 60.
    energy.potential += mass * -(g.x * q.x + g.y * q.y);
}

} // namespace physics
