/*
 * Turns the pointer's movement on two icon handles into panning and zooming of the scene's camera.
 * The shared base builds the icon and filters the drag events; each step that passes reaches a
 * Steer override, which scales the movement and applies it to the camera.
 */
#include "app/widgets/Navigator.h"

#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Icon.h"
#include "input/Events.h"

namespace app
{

namespace
{

const math::real kIconSide = 32;
// World movement per GUI unit of pointer movement, in GUI units.
const math::real kPanPerUnit = 2;
const math::real kZoomStepsPerUnit = 0.05f;

Camera& SceneCamera()
{
    return Scene::GetInstance()->GetCamera();
}

} // namespace

InfDraggable::InfDraggable(const util::String& iconName)
{
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, 0)));
    const gui::IconPtr icon(new gui::Icon(iconName));
    icon->SetSize(math::Vec2(kIconSide, kIconSide));
    AddChild(icon);
    SetBorder(gui::LookAndFeel::GetInstance()->GetButtonBorder());
    OnResize();
}

InfDraggable::~InfDraggable() = default;

void InfDraggable::OnDrag(const input::DragEvent& event)
{
    // The base class goes first, since the tests below read the handled flag and m_dragging as it
    // leaves them.
    gui::Draggable::OnDrag(event);
    if (event.handled || !m_dragging)
        return;
    Steer(event.delta);
    event.SetHandled(true);
}

Panner::Panner() : InfDraggable("navigator") {}

Panner::~Panner() = default;

void Panner::Steer(const math::Vec2& delta)
{
    SceneCamera().PanBy(-kPanPerUnit * delta);
}

Zoomer::Zoomer() : InfDraggable("zoom") {}

Zoomer::~Zoomer() = default;

// GUI y grows downward, so an upward movement has a negative dy.
void Zoomer::Steer(const math::Vec2& delta)
{
    // A delta of (10, -10) gives 0.05 * 20 = 1 zoom step.
    SceneCamera().ZoomBy(kZoomStepsPerUnit * (delta.x - delta.y));
}

} // namespace app
