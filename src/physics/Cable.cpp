/*
 * Ties a chain of bodies to one cable through back pointers on its inner bodies. Activate sets
 * them, and Detach clears them, drops the bodies and marks the cable as no longer good.
 */
#include "physics/Cable.h"

#include "physics/Simulation.h"
#include "util/Assert.h"

namespace physics
{

SolverCoefficients Cable::s_coefficients = {0, 0, 0, 0};

Cable::Cable(const AbstractBodyList& bodies) : m_isGood(true), m_bodies(bodies)
{
    CODE_ASSERT(m_bodies.size() >= 3);
}

Cable::~Cable()
{
    Detach();
}

bool Cable::SolveInit()
{
    return false;
}

void Cable::CalcImpulse(int, int) {}

void Cable::ApplyImpulse() {}

void Cable::Activate()
{
    CODE_ASSERT(m_bodies.size() >= 3);
    // Written as i + 1 because size() - 1 would wrap round on an empty list, which Detach meets
    // when it runs a second time.
    for (size_t i = 1; i + 1 < m_bodies.size(); ++i)
        m_bodies[i]->m_cable = this;
}

bool Cable::IsGood() const
{
    const Simulation& sim = *Simulation::GetInstance();
    for (const AbstractBodyPtr& body : m_bodies)
        if (!sim.HasBody(body))
            return false;
    return m_isGood;
}

void Cable::GetBodies(util::VectorPOD<AbstractBody*>&) const {}

void Cable::CalcPosition() {}

void Cable::Detach()
{
    for (size_t i = 1; i + 1 < m_bodies.size(); ++i)
        m_bodies[i]->m_cable = nullptr;
    m_isGood = false;
    m_bodies.clear();
}

} // namespace physics
