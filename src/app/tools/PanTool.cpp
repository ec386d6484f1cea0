#include "app/tools/PanTool.h"

#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "input/Events.h"
#include "input/Key.h"

namespace app
{

void PanTool::OnDragStart(const input::DragEvent& event)
{
    if (event.handled)
        return;
    SetDrag(true);
    event.SetHandled(true);
}

// A drag handed over from another tool moves the view too, handled or not.
void PanTool::OnDrag(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    Scene::GetInstance()->GetCamera().PanBy(event.delta);
    event.SetHandled(true);
}

void PanTool::OnDragEnd(const input::DragEvent& event)
{
    if (event.handled || event.key != input::Key::MOUSE_RIGHT || !IsDragging())
        return;
    Cancel();
    event.SetHandled(true);
}

} // namespace app
