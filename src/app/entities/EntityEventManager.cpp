/*
 * Delivers queued laser hits to the pen first and the shape second, once per frame through the
 * callback that InstallEntityEvents hands to the subsystem.
 */
#include "app/entities/EntityEventManager.h"

#include "app/entities/GeomEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "core/Subsystem.h"
#include "util/Assert.h"
#include "util/Profiler.h"

namespace app
{

EntityEventManager::EntityEventManager() = default;

EntityEventManager::~EntityEventManager() = default;

// Each record leaves the queue before its handlers run, so that a failure never delivers it
// again with the next frame.
void EntityEventManager::Flush()
{
    // The size is read again on each pass, so a hit queued by a handler is delivered in this same
    // flush. Indexing and the copied record survive the vector growing meanwhile.
    for (size_t i = 0; i < m_events.size(); ++i)
    {
        const util::ProfileScope scope("Laser event");
        const LaserEvent event = m_events[i];
        m_events[i] = LaserEvent();
        try
        {
            Deliver(event);
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, WHERE);
        }
    }
    m_events.clear();
}

void EntityEventManager::Deliver(const LaserEvent& event)
{
    // Strong pointers hold both through both calls, even if the first handler drops one from the
    // scene.
    const util::SharedPtr<LaserPenEntity> laser(event.laser.Get());
    const util::SharedPtr<GeomEntity> geom(event.geom.Get());
    if (!laser || !geom)
        return;
    laser->OnLaserHit(geom, event.pos, event.normal);
    geom->OnHitByLaser(laser, event.pos, event.normal);
}

void InstallEntityEvents()
{
    core::Subsystem::GetInstance()->SetEntityEvents(
        []
        {
            EntityEventManager::Create();
            EntityEventManager::GetInstance()->Flush();
        });
}

} // namespace app
