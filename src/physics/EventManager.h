#pragma once

#include "physics/Forward.h"
#include "util/Pointee.h"
#include "util/Singleton.h"

#include <cstddef>
#include <vector>

namespace physics
{

// A new contact, held alive with its two shapes until it is delivered.
struct CollisionEvent
{
    util::SharedPtr<AbstractGeom> a;
    util::SharedPtr<AbstractGeom> b;
    util::SharedPtr<Contact> contact;
};

// Collects the collision events of the steps and delivers them once per frame, outside the
// step, so that listener code never runs in the middle of one.
class EventManager : public util::Pointee, public util::Singleton<EventManager>
{
public:
    EventManager();
    ~EventManager() override;

    void AddEvent(AbstractGeom* a, AbstractGeom* b, Contact* contact);
    // Tells a's listeners, then b's, of every event in queue order, those queued meanwhile
    // included, and empties the queue. A listener that throws is reported; the others still
    // hear of the event.
    void Flush();

    size_t GetEventCount() const { return m_events.size(); }
    const std::vector<CollisionEvent>& GetEvents() const { return m_events; }

private:
    std::vector<CollisionEvent> m_events;
};

} // namespace physics
