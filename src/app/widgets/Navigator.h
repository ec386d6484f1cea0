#pragma once

#include "gui/components/Draggable.h"
#include "util/String.h"

namespace app
{

// A handle that steers the view by dragging: only the pointer's movement during a left drag
// that began on it counts, wherever the pointer then goes, until the drag ends with any
// button. The handle itself never moves. A 32 x 32 icon in the button border.
class InfDraggable : public gui::Draggable
{
public:
    explicit InfDraggable(const util::String& iconName);
    ~InfDraggable() override;

    // The children first; a step they leave of the handle's own drag steers the view.
    void OnDrag(const input::DragEvent& event) override;

protected:
    // The pointer's movement since the previous step, in GUI units.
    virtual void Steer(const math::Vec2& delta) = 0;
};

// Drags the world along with the pointer at twice its movement.
class Panner : public InfDraggable
{
public:
    Panner();
    ~Panner() override;

protected:
    void Steer(const math::Vec2& delta) override;
};

// Zooms in as the pointer moves right or up, out as it moves left or down.
class Zoomer : public InfDraggable
{
public:
    Zoomer();
    ~Zoomer() override;

protected:
    void Steer(const math::Vec2& delta) override;
};

using PannerPtr = util::SharedPtr<Panner>;
using ZoomerPtr = util::SharedPtr<Zoomer>;

} // namespace app
