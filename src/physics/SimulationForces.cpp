/*
 * Adds up the forces and torques that act on bodies and particles during one step. CalcForces
 * condenses the step's settings into one ForceSettings record, which the body pass and the
 * particle pass share; attraction, the force joints and the water follow in that order. The body
 * and particle passes only add to m_force and m_torque, so whatever those hold beforehand stays in
 * the sum. Gravity on bodies, drag and buoyancy are also listed in m_appliedForces, a list that is
 * separate from the sums.
 */
#include "physics/Simulation.h"
#include "physics/body/Constants.h"
#include "physics/water/SPH.h"
#include "util/Profiler.h"

#include <algorithm>
#include <cmath>

namespace physics
{

namespace
{

// Below this speed a body gets no drag.
const math::real kMinDragSpeed = 1e-7f;

bool IsMovable(const AbstractBody& body)
{
    return !body.m_static && body.m_massInv != 0;
}

// A static body counts as infinitely heavy whatever its m_mass says, so a limit of the form mass /
// step length never binds for it.
math::real MassOf(const AbstractBody& body)
{
    return body.m_static ? math::Infinity() : body.m_mass;
}

math::real InertiaOf(const AbstractBody& body)
{
    return body.m_static ? math::Infinity() : body.m_inertia;
}

// Only lists the force; the caller adds it to m_force and m_torque itself. The offset is relative
// to the body's position.
void AddRecord(AbstractBody& body, const math::Vec2& offset, const math::Vec2& force,
               ForceKind kind)
{
    const AppliedForce record = {offset, force, kind};
    body.m_appliedForces.push_back(record);
}

// A pair of shapes attracts under the first two rules of the collision filter.
bool Attracts(const Geom& a, const Geom& b)
{
    if (a.GetHeteroCollide() && b.GetHeteroCollide() && a.GetCollideSet() == b.GetCollideSet() &&
        a.GetCollideWater() == b.GetCollideWater())
        return false;
    // Only the low seven bits can match: sets 0x81 and 0x82 share just bit 7, so that pair does
    // not attract.
    return (a.GetCollideSet() & b.GetCollideSet() & 0x7f) != 0;
}

} // namespace

// Derived once per call, not once per body.
struct Simulation::ForceSettings
{
    math::real h;
    math::real invH;
    math::Vec2 g;
    math::real kLin;
    math::real kQuad;
    math::real kRot;
    math::real density;
    bool airActive;
    bool airOn;
};

void Simulation::CalcForces(const StepContext& step)
{
    const util::ProfileScope scope("Simulation::CalcForces");
    ForceSettings s;
    s.h = step.timeStep;
    s.invH = 1 / s.h;
    s.g = step.gravity;
    const math::real multiplier = step.airFrictionMultiplier;
    s.kLin = step.airFrictionLinear * multiplier;
    s.kQuad = step.airFrictionQuadratic * multiplier;
    s.kRot = step.rotFrictionLinear * multiplier;
    s.density = step.airDensity;
    // A NaN coefficient counts as switched on.
    s.airActive = !(s.kLin == 0 && s.kQuad == 0 && s.kRot == 0);
    s.airOn = step.airSwitch;
    {
        const util::ProfileScope bodies("Body forces");
        for (const BodyPtr& body : m_solidBodies)
            AddBodyForces(*body, s);
    }
    AddParticleForces(s);
    AddAttractionForces();
    for (const JointPtr& joint : m_joints)
        joint->ApplyForce(step);
    SPH::GetInstance()->Update(GetParticles(), s.h);
}

void Simulation::AddBodyForces(Body& body, const ForceSettings& s) const
{
    // Gravity comes before the test of the air switch, so a movable body falls with the air off
    // but then gets neither drag nor buoyancy.
    if (!IsMovable(body))
        return;
    const math::real m = body.m_mass;
    const math::Vec2 gravity = m * s.g;
    body.m_force += gravity;
    AddRecord(body, math::Vec2(0, 0), gravity, FORCE_GRAVITY);
    if (!s.airOn)
        return;
    const math::Vec2 v = body.m_vel;
    const math::real speed = v.Length();
    // For a body at rest the normal is (0, -0).
    const math::Vec2 n = speed == 0 ? math::Vec2(0, -0.0f) : math::Vec2(v.y / speed, -v.x / speed);
    math::real width = 0;
    math::Vec2 widthCentre(0, 0);
    math::Vec2 areaCentre(0, 0);
    math::real frictionArea = 0;
    for (const GeomPtr& geom : body.GetGeoms())
    {
        const math::OBB2D box = geom->GetOBB();
        // The box's extent across the direction of motion. For v = (2, 0) the normal is (0, -1),
        // and an axis-aligned box with half extents 1 and 0.5 gives 2 * (0 * 1 + 1 * 0.5) = 1. The
        // widths of several shapes are summed even where one lies behind another.
        const math::real w = 2 * (std::fabs(math::Dot(n, box.axis1)) * box.halfExtents.x +
                                  std::fabs(math::Dot(n, box.axis2)) * box.halfExtents.y);
        const math::real area = geom->Area();
        width += w;
        widthCentre += box.center * w;
        areaCentre += geom->m_pos * area;
        frictionArea += geom->GetAirFrictionMultiplier() * area;
    }
    // The width test also keeps the division by width below defined; a body without shapes has
    // width 0 and gets no drag.
    if (s.airActive && speed >= kMinDragSpeed && width > 0)
    {
        // The shapes' multipliers weighted by area: areas 1 and 3 with multipliers 1 and 2 give 7,
        // and an m_area of 4 makes that 1.75.
        const math::real mu = frictionArea / body.m_area;
        const math::Vec2 r = widthCentre / width - body.m_pos;
        // At most what stops the body within the step.
        const math::real drag = std::min(width * (s.kLin + s.kQuad * speed) * mu, m * s.invH);
        // The drag factor is force per unit of velocity. With mass 2 and a step of 0.01 its limit
        // is 200; at speed 3 that is a force of 600, which over the step takes away the whole
        // momentum of 6.
        const math::Vec2 f = -drag * v;
        body.m_force += f;
        body.m_torque += math::Cross(r, f);
        AddRecord(body, r, f, FORCE_AIR_DRAG);
        const math::real spin = std::fabs(body.m_angVel);
        // Limited like the linear drag, here by the torque that stops the spin within the step. It
        // goes into m_torque without a record.
        const math::real torque = std::min(s.kRot * spin * m * mu, body.m_inertia * spin * s.invH);
        body.m_torque -= math::real(math::Sign(body.m_angVel)) * torque;
    }
    if (s.density != 0)
    {
        // The weight of the displaced air, turned against gravity: area 2, density 0.5 and gravity
        // (0, -10) give (0, 10). It acts at the area-weighted centre of the shapes, so it can also
        // turn the body.
        const math::Vec2 f = -(body.m_area * s.density) * s.g;
        const math::Vec2 r = areaCentre / body.m_area - body.m_pos;
        body.m_force += f;
        body.m_torque += math::Cross(r, f);
        AddRecord(body, r, f, FORCE_AIR_BUOYANCY);
    }
}

// Particles take their gravitational mass from the water settings and get drag whether the
// air is switched on or not.
void Simulation::AddParticleForces(const ForceSettings& s)
{
    const util::ProfileScope scope("Particle forces");
    const SPH& sph = *SPH::GetInstance();
    const math::real radius = sph.m_radius.Get();
    // Mass of a disc of the water's radius and density. Gravity uses this, while the drag limits
    // below use the particle's own mass and inertia.
    const math::real particleMass = kPi * radius * radius * sph.m_density.Get();
    for (const ParticlePtr& pointer : m_particles)
    {
        Particle& p = *pointer;
        const bool movable = IsMovable(p);
        const math::real speed = p.m_vel.Length();
        if (movable)
            p.m_force += particleMass * s.g;
        if (s.airActive)
        {
            const math::real m = MassOf(p);
            const math::real drag = std::min((s.kLin + s.kQuad * speed) * 2 * radius, m * s.invH);
            const math::Vec2 f = -drag * p.m_vel;
            if (movable)
                p.m_force += f;
            // Recorded for immovable particles too, although their m_force stays untouched.
            AddRecord(p, math::Vec2(0, 0), f, FORCE_AIR_DRAG);
            const math::real spin = std::fabs(p.m_angVel);
            const math::real torque = std::min(s.kRot * spin * m, InertiaOf(p) * spin * s.invH);
            if (movable)
                p.m_torque -= math::real(math::Sign(p.m_angVel)) * torque;
        }
        if (s.density != 0)
        {
            const math::Vec2 f = -(s.density * kPi * radius * radius) * s.g;
            if (movable)
                p.m_force += f;
            AddRecord(p, math::Vec2(0, 0), f, FORCE_AIR_BUOYANCY);
        }
    }
}

// Quadratic: every attracting shape pulls every other shape it may touch, and the water when
// it collides with water.
void Simulation::AddAttractionForces()
{
    const util::ProfileScope scope("Attraction forces");
    for (const GeomPtr& a : m_geomSet)
    {
        if (a->GetAttraction() == 0 || !a->GetBodyPtr())
            continue;
        // One direction only: a pulls b here, and b pulls a in its own turn if its attraction is
        // not 0.
        for (const GeomPtr& b : m_geomSet)
            if (b != a && b->GetBodyPtr() && Attracts(*a, *b))
                a->ApplyAttraction(b->m_pos, MassOf(*b), b->GetBodyPtr());
        // For particles the water flag alone decides; the collide sets are not compared.
        if (a->GetCollideWater())
            for (const ParticlePtr& p : m_particles)
                a->ApplyAttraction(p->m_pos, MassOf(*p), p.Get());
    }
}

} // namespace physics
