#include "physics/EventManager.h"

#include "physics/body/AbstractGeom.h"
#include "physics/constraint/Contact.h"
#include "util/Assert.h"

namespace physics
{

namespace
{

// Over a copy of the set: a listener may register or remove listeners while it is told.
void TellListeners(AbstractGeom* self, AbstractGeom* other, Contact* contact)
{
    std::vector<CollideListenerPtr> listeners;
    listeners.reserve(self->m_collideListeners.size());
    for (const CollideListenerPtr& listener : self->m_collideListeners)
        listeners.push_back(listener);
    for (const CollideListenerPtr& listener : listeners)
    {
        try
        {
            listener->OnCollide(self, other, contact);
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, WHERE);
        }
        catch (...)
        {
            util::ReportUnknownException(WHERE);
        }
    }
}

} // namespace

EventManager::EventManager() = default;

EventManager::~EventManager() = default;

void EventManager::AddEvent(AbstractGeom* a, AbstractGeom* b, Contact* contact)
{
    m_events.push_back(CollisionEvent{a, b, contact});
}

void EventManager::Flush()
{
    for (size_t i = 0; i < m_events.size(); ++i)
    {
        // A copy: listeners may queue events, which moves the queue's storage.
        const CollisionEvent event = m_events[i];
        if (!event.a->m_collideListeners.empty())
            TellListeners(event.a.Get(), event.b.Get(), event.contact.Get());
        if (!event.b->m_collideListeners.empty())
            TellListeners(event.b.Get(), event.a.Get(), event.contact.Get());
    }
    m_events.clear();
}

} // namespace physics
