#include "logging/Log.h"
#include "physics/body/Constants.h"
#include "physics/body/WorldSettings.h"
#include "physics/water/Particle.h"
#include "physics/water/SPH.h"
#include "util/Assert.h"
#include "util/Profiler.h"

namespace physics
{

namespace
{

// The smoothed velocities, all computed before any is applied.
util::VectorPOD<math::Vec2> s_smoothedVelocities;

// A linear and an angular velocity seen at the offset r from the centre.
math::Vec2 AtOffset(const math::Vec2& linear, math::real angular, const math::Vec2& r)
{
    return linear + angular * math::Vec2(-r.y, r.x);
}

math::Vec2 VelocityAt(const AbstractBody& body, const math::Vec2& point)
{
    return AtOffset(body.m_vel, body.m_angVel, point - body.m_pos);
}

math::Vec2 VelocityChangeAt(const AbstractBody& body, const math::Vec2& point)
{
    return AtOffset(body.m_velChange, body.m_angVelChange, point - body.m_pos);
}

// The impulse of one density constraint, spread over the neighbours and the walls.
void ApplyConstraintImpulse(Particle& p, math::real lambda, math::real m)
{
    for (const ParticleNeighbor& neighbor : p.m_neighbors)
        if (!neighbor.p->m_static)
            neighbor.p->m_velChange = neighbor.p->m_velChange + lambda * neighbor.grad / m;
    for (const ParticleGeomContact& contact : p.m_geomContacts)
    {
        if (!contact.body || contact.body->m_static)
            continue;
        AbstractBody& body = *contact.body;
        const math::Vec2 impulse = lambda * contact.grad;
        body.m_velChange = body.m_velChange + impulse * body.m_massInv;
        body.m_angVelChange += body.m_inertiaInv * math::Cross(p.m_pos - body.m_pos, impulse);
    }
}

} // namespace

// Emptied, not freed: the records come back in the next step's collision.
void SPH::PreCollision(const ParticleList& particles) const
{
    const util::ProfileScope scope("SPH::PreCollision");
    for (const ParticlePtr& particle : particles)
        particle->m_geomContacts.clear();
}

void SPH::AddGeomContact(Particle* particle, AbstractBody* body, const math::Vec2& normal,
                         math::real value) const
{
    particle->AddGeomContact(body, normal, m_influence.Get() * m_radius.Get() - value);
}

// The force follows the relative tangential velocity, weighted by the kernel at the wall's
// virtual distance; the body takes the opposite force at the particle centre.
void SPH::ApplyGeomFriction()
{
    const math::real coefficient = m_geomFriction.Get();
    for (const ParticlePtr& particle : m_workParticles)
    {
        Particle& p = *particle;
        for (const ParticleGeomContact& contact : p.m_geomContacts)
        {
            // A shape in the world without a body has nothing to rub against.
            if (!contact.body)
                continue;
            AbstractBody& body = *contact.body;
            const math::Vec2 t(-contact.normal.y, contact.normal.x);
            const math::Vec2 u = VelocityAt(body, p.m_pos) - p.m_vel;
            const math::Vec2 force = coefficient * Kernel(contact.dist) * math::Dot(u, t) * t;
            if (p.IsMovable())
                p.m_force = p.m_force + force;
            if (body.IsMovable())
            {
                body.m_force = body.m_force - force;
                body.m_torque += math::Cross(p.m_pos - body.m_pos, -force);
            }
        }
    }
}

// Only the constraint-based path leaves working particles for this: Update empties the list.
void SPH::VelocitySmoothing()
{
    if (!m_velocitySmoothing.Get())
        return;
    const util::ProfileScope scope("SPH vel-smoothing");
    if (m_workParticles.empty())
        return;
    util::VectorPOD<math::Vec2>& smoothed = s_smoothedVelocities;
    smoothed.clear();
    for (const ParticlePtr& particle : m_workParticles)
    {
        math::Vec2 sum(0, 0);
        math::real weights = 0;
        for (const ParticleNeighbor& neighbor : particle->m_neighbors)
        {
            const math::real w = Kernel(neighbor.dist);
            sum = sum + w * neighbor.p->m_vel;
            weights += w;
        }
        smoothed.push_back(sum / weights);
    }
    for (size_t i = 0; i < m_workParticles.size(); ++i)
    {
        Particle& p = *m_workParticles[i];
        const math::Vec2 v = smoothed[i];
        // A NaN differs too, and goes to the flush.
        if (v.x != p.m_vel.x || v.y != p.m_vel.y)
        {
            p.m_vel = v;
            p.Refresh();
        }
    }
}

// SPOOK coefficients from the relaxation d (in steps) and the stiffness k.
void SPH::ConstraintInit(const ParticleList& particles, math::real dt)
{
    if (!IsConstraintBased())
        return;
    const util::ProfileScope scope("SPH::ConstraintInit");
    m_workParticles = particles;
    s_particleMass = kPi * math::Sqr(m_radius.Get()) * m_density.Get();
    m_constraintParticles.clear();
    CalcDensityPressure();
    const math::real d = m_solveD.Get();
    const math::real k = m_solveConst.Get();
    m_dt = dt;
    m_halfDt = dt / 2;
    m_spookA = 4 / (dt * (1 + 4 * d));
    m_spookB = 4 * d / (1 + 4 * d);
    m_spookEps = 4 / (dt * dt * k * (1 + 4 * d));
    for (const ParticlePtr& particle : m_workParticles)
        if (InitConstraint(particle.Get(), s_particleMass))
            m_constraintParticles.push_back(particle.Get());
}

// The constraint is C = rho - rho0; its gradient towards each neighbour and wall is the
// kernel gradient along the direction, the own record taking the opposite sum.
bool SPH::InitConstraint(Particle* p, math::real m)
{
    if (p->m_neighbors.size() <= 1 && p->m_geomContacts.empty())
    {
        p->m_lambda = 0;
        return false;
    }
    if (m_unilateral.Get() && p->m_density < m_density.Get())
        return false;
    CODE_ASSERT(!p->m_neighbors.empty());
    CODE_ASSERT(p->m_neighbors[0].p == p);
    const math::real c = p->m_density - m_density.Get();
    math::Vec2 own(0, 0);
    math::real squares = 0;
    for (size_t j = 1; j < p->m_neighbors.size(); ++j)
    {
        ParticleNeighbor& neighbor = p->m_neighbors[j];
        const math::real mg = m * KernelGradient(neighbor.dist);
        neighbor.grad = -mg * neighbor.dir;
        own = own + mg * neighbor.dir;
        squares += mg * mg;
    }
    for (ParticleGeomContact& contact : p->m_geomContacts)
    {
        const math::real mg = m * KernelGradient(contact.dist);
        contact.grad = -mg * contact.normal;
        own = own + mg * contact.normal;
        squares += mg * mg;
    }
    p->m_neighbors[0].grad = own;
    p->m_invDiag = m / (squares + own.SqrLength());

    if (g_worldSettings.warmStart)
    {
        p->m_lambda *= g_worldSettings.warmStartFactor;
        ApplyConstraintImpulse(*p, p->m_lambda, m);
    }
    else
        p->m_lambda = 0;

    math::real gv = 0;
    for (const ParticleNeighbor& neighbor : p->m_neighbors)
        gv += math::Dot(neighbor.grad, neighbor.p->m_vel);
    for (const ParticleGeomContact& contact : p->m_geomContacts)
        if (contact.body)
            gv += math::Dot(contact.grad, VelocityAt(*contact.body, p->m_pos));
    if (!math::IsFinite(gv))
    {
        logging::Log(logging::LOG_WARNING, "SPH: infinite GVk");
        return false;
    }
    p->m_rightSide = -m_spookA * c - m_spookB * gv;
    if (!math::IsFinite(p->m_rightSide))
    {
        logging::Log(logging::LOG_WARNING, "SPH: infinite m_rightSide");
        return false;
    }
    return true;
}

void SPH::ConstraintIteration()
{
    if (!IsConstraintBased())
        return;
    const util::ProfileScope scope("SPH::ConstraintIteration");
    const math::real m = s_particleMass;
    for (Particle* p : m_constraintParticles)
    {
        math::real c = p->m_rightSide - p->m_lambda * m_spookEps;
        for (const ParticleNeighbor& neighbor : p->m_neighbors)
            c -= math::Dot(neighbor.grad, neighbor.p->m_velChange);
        for (const ParticleGeomContact& contact : p->m_geomContacts)
            if (contact.body)
                c -= math::Dot(contact.grad, VelocityChangeAt(*contact.body, p->m_pos));
        const math::real deltaLambda = c * p->m_invDiag;
        p->m_lambda += deltaLambda;
        ApplyConstraintImpulse(*p, deltaLambda, m);
    }
}

} // namespace physics
