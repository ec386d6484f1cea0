#include "physics/RemovalBatch.h"
#include "physics/Simulation.h"
#include "physics/collision/BroadPhase.h"

#include <utility>
#include <vector>

namespace physics
{

void Simulation::RemoveBodies(const std::vector<BodyPtr>& bodies)
{
    const RemovalBatch batch(*this);
    for (const BodyPtr& body : bodies)
        RemoveBody(body);
}

void Simulation::BeginRemovals()
{
    ++m_removalDepth;
}

// Counted down first, so that a failing close-up leaves no batch open.
void Simulation::EndRemovals()
{
    CODE_ASSERT(m_removalDepth > 0);
    if (--m_removalDepth == 0)
        CarryOutRemovals();
}

void Simulation::LeaveLater(AbstractGeom* swept, AbstractBodyPtr object)
{
    m_leavingSwept.push_back(swept);
    m_leavingHolds.push_back({std::move(object), std::nullopt});
}

// Taking shapes out of the broad phase one by one costs the length of its lists each, and
// taking bodies or particles out of their lists the length of the list each. The world's holds
// go last, in the order the objects left, so that they die in the order one-by-one removal
// would have them die.
void Simulation::CarryOutRemovals()
{
    if (m_leavingHolds.empty())
        return;
    std::deque<LeavingHold> holds;
    holds.swap(m_leavingHolds);
    std::vector<AbstractGeom*> swept;
    swept.swap(m_leavingSwept);
    m_broadPhase->RemoveGeoms(swept);
    m_solidBodies.EraseAll(m_leavingBodies.GetVector());
    m_leavingBodies = util::OrderedSet<BodyPtr>();
    m_particles.EraseAll(m_leavingParticles.GetVector());
    m_leavingParticles = util::OrderedSet<ParticlePtr>();
    for (LeavingHold& hold : holds)
    {
        hold.shapes.reset();
        hold.object.Reset(nullptr);
    }
}

} // namespace physics
