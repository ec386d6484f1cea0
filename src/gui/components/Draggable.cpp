/*
 * Records whether a left drag that began inside the component is under way, and passes each drag
 * event on to the base.
 */
#include "gui/components/Draggable.h"

#include "input/Events.h"
#include "input/Key.h"

namespace gui
{

Draggable::Draggable() : Component(LayoutPtr()), m_dragging(false) {}

void Draggable::OnDragStart(const input::DragEvent& event)
{
    if (!event.handled && event.key == input::Key::MOUSE_LEFT && Contains(event.start))
    {
        m_dragging = true;
        // Marked before the base call, so the base already sees the event as handled.
        event.SetHandled(true);
    }
    Component::OnDragStart(event);
}

void Draggable::OnDrag(const input::DragEvent& event)
{
    Component::OnDrag(event);
}

void Draggable::OnDragEnd(const input::DragEvent& event)
{
    m_dragging = false;
    Component::OnDragEnd(event);
}

} // namespace gui
