#pragma once

#include "gui/Component.h"

namespace gui
{

// A handle that takes left-button drags starting on it; handles derived from it act on the
// drag steps while it is dragging.
class Draggable : public Component
{
public:
    Draggable();

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    // Every drag end stops the dragging, wherever and with whatever button.
    void OnDragEnd(const input::DragEvent& event) override;

    bool IsDragging() const { return m_dragging; }

protected:
    bool m_dragging;
};

} // namespace gui
