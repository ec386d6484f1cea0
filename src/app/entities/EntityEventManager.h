#pragma once

#include "math/Vector2.h"
#include "util/Pointee.h"
#include "util/Singleton.h"

#include <vector>

namespace app
{

class GeomEntity;
class LaserPenEntity;

// A laser pen's beam meeting a shape, delivered with the next frame. It keeps neither alive.
struct LaserEvent
{
    util::WeakPtr<LaserPenEntity> laser;
    util::WeakPtr<GeomEntity> geom;
    math::Vec2 pos;
    math::Vec2 normal;
};

// The mailbox of entity events, emptied at the start of every frame: each laser hit runs the
// pen's "onLaserHit", then tells the shape.
class EntityEventManager : public util::Pointee, public util::Singleton<EntityEventManager>
{
public:
    EntityEventManager();
    ~EntityEventManager() override;

    // Delivers the records in the order queued, both calls of one before the next; a record
    // whose pen or shape died is dropped. A failing handler is reported and the rest still
    // run; the queue is empty afterwards.
    void Flush();

    std::vector<LaserEvent> m_events;

private:
    void Deliver(const LaserEvent& event);
};

// Has the main loop create the manager on its first frame and flush it in every one.
void InstallEntityEvents();

} // namespace app
