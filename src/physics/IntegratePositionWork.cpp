/*
 * Advances a run of bodies by their current velocities over one time step; the work object only
 * stores the run and the step length and hands them to the free function when its chunk is run.
 */
#include "physics/IntegratePositionWork.h"

#include "physics/body/AbstractBody.h"

namespace physics
{

void IntegratePositions(AbstractBody* const* first, size_t count, math::real dt)
{
    for (AbstractBody* const* it = first; it != first + count; ++it)
    {
        AbstractBody& body = **it;
        if (body.m_static || body.m_massInv == 0)
            continue;
        body.m_pos.x += dt * body.m_vel.x;
        body.m_pos.y += dt * body.m_vel.y;
        body.m_angle += dt * body.m_angVel;
        // Comes after both position and angle are written, so the transform is never taken from a
        // half-moved pose.
        body.UpdateTransform();
    }
}

IntegratePositionWork::IntegratePositionWork(AbstractBody* const* firstObject, size_t count,
                                             math::real timeStep)
    : m_count(uint32_t(count)), m_firstObject(firstObject), m_timeStep(timeStep)
{
}

IntegratePositionWork::~IntegratePositionWork() = default;

void IntegratePositionWork::RunChunk()
{
    IntegratePositions(m_firstObject, m_count, m_timeStep);
}

} // namespace physics
