#include "app/AppGUI.h"

#include "app/App.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/CloneTool.h"
#include "app/tools/DragTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/PanTool.h"
#include "app/tools/RotateTool.h"
#include "app/tools/ToolInput.h"
#include "app/tools/Tools.h"
#include "app/undo/EraseEntities.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "logging/Log.h"
#include "physics/Simulation.h"

namespace app
{

namespace
{

const int kEscape = 27;
const int kBackspace = 8;
const int kDelete = 127;

// A tool's failure while it handles an event is logged and the routing goes on, so that
// what follows the call (the override's release, the click's selection) still happens.
template <class Call> void Guarded(const char* handler, Call call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR,
                     util::String("Tool failed in ") + handler + ": " + e.what());
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, util::String("Tool failed in ") + handler);
    }
}

ToolPtr ActiveTool()
{
    return Tools::GetInstance()->GetActiveTool();
}

// The move tool, or the clone tool with Ctrl held.
ToolPtr MoveOrCloneTool(const input::ModifierKeys& held)
{
    const Tools& tools = *Tools::GetInstance();
    return held.ctrl ? ToolPtr(tools.GetCloneTool()) : ToolPtr(tools.GetMoveTool());
}

input::DragEvent MakeDrag(const math::Vec2& start, const math::Vec2& delta,
                          const math::Vec2& position, const input::ModifierKeys& held)
{
    return input::DragEvent(start, delta, position, input::Key::MOUSE_LEFT, held);
}

} // namespace

void AppGUI::OnMouseMove(const input::MouseMoveEvent& event)
{
    gui::Component::OnMouseMove(event);
    Guarded("OnMouseMove", [&event] { ActiveTool()->OnMouseMove(event); });
}

void AppGUI::OnDragStart(const input::DragEvent& event)
{
    gui::Component::OnDragStart(event);
    // Middle-button drags only pan, step by step.
    if (event.key == input::Key::MOUSE_MIDDLE)
        return;
    const math::Vec2 point = WorldPoint(event.position);
    if (!event.handled && event.key == input::Key::MOUSE_LEFT && ActiveTool()->AllowsSelect())
        if (const ToolPtr chosen = ChooseSelectionTool(point, event))
            Tools::GetInstance()->SetOverrideTool(chosen);
    Guarded("OnDragStart", [&event] { ActiveTool()->OnDragStart(event); });
    if (event.handled)
        return;
    const ToolPtr fallback = ChooseFallbackTool(event, point);
    if (!fallback)
        return;
    Tools::GetInstance()->SetOverrideTool(fallback);
    Guarded("OnDragStart", [&event, &fallback] { fallback->OnDragStart(event); });
}

// An unselected entity chooses nothing: the active tool keeps the drag.
ToolPtr AppGUI::ChooseSelectionTool(const math::Vec2& point, const input::ModifierKeys& held) const
{
    const Scene& scene = *Scene::GetInstance();
    const EntityPtr entity = scene.GetEntityAt(point, true);
    if (!entity)
        return scene.IsSelectedWaterAt(point) ? MoveOrCloneTool(held) : ToolPtr();
    const EntitySet& selected = scene.m_selection->m_entities;
    if (selected.find(entity) == selected.end())
        return ToolPtr();
    const bool pulled = physics::Simulation::GetInstance()->m_running.Get() &&
                        dynamic_cast<const FiniteGeomEntity*>(entity.Get()) && selected.size() == 1;
    return pulled ? ToolPtr(Tools::GetInstance()->GetDragTool()) : MoveOrCloneTool(held);
}

ToolPtr AppGUI::ChooseFallbackTool(const input::DragEvent& event, const math::Vec2& point) const
{
    const Scene& scene = *Scene::GetInstance();
    const Tools& tools = *Tools::GetInstance();
    if (event.key == input::Key::MOUSE_LEFT)
        return scene.IsSelectionAt(point) ? MoveOrCloneTool(event) : ToolPtr(tools.GetPanTool());
    if (event.key == input::Key::MOUSE_RIGHT)
    {
        const bool onSomething = scene.GetEntityAt(point, true) || scene.IsSelectedWaterAt(point);
        return onSomething ? ToolPtr(tools.GetRotateTool()) : ToolPtr(tools.GetPanTool());
    }
    return ToolPtr();
}

void AppGUI::OnDrag(const input::DragEvent& event)
{
    gui::Component::OnDrag(event);
    if (PanStep(event))
        return;
    Guarded("OnDrag", [&event] { ActiveTool()->OnDrag(event); });
}

// The pan tool gets a whole drag of its own for the step; the active tool sees none of it.
bool AppGUI::PanStep(const input::DragEvent& event)
{
    const input::Input& input = *input::Input::GetInstance();
    const bool bothButtons =
        input.IsKeyDown(input::Key::MOUSE_LEFT) && input.IsKeyDown(input::Key::MOUSE_RIGHT);
    if (!bothButtons && !input.IsKeyDown(input::Key::MOUSE_MIDDLE))
        return false;
    const ToolPtr pan(Tools::GetInstance()->GetPanTool());
    if (Tools::GetInstance()->GetOverrideTool() == pan)
        return false;
    const math::Vec2 position = event.position;
    Guarded("OnDrag",
            [&pan, &event, &position]
            {
                pan->OnDragStart(MakeDrag(position, math::Vec2(0, 0), position, event));
                pan->OnDrag(MakeDrag(position - event.delta, event.delta, position, event));
                pan->OnDragEnd(MakeDrag(position, math::Vec2(0, 0), position, event));
            });
    event.SetHandled(true);
    return true;
}

// The override lives for one drag, whatever its tool did at the end.
void AppGUI::OnDragEnd(const input::DragEvent& event)
{
    gui::Component::OnDragEnd(event);
    Guarded("OnDragEnd", [&event] { ActiveTool()->OnDragEnd(event); });
    Tools& tools = *Tools::GetInstance();
    if (tools.GetOverrideTool())
        Guarded("OnDragEnd", [&tools] { tools.SetOverrideTool(ToolPtr()); });
}

void AppGUI::OnClick(const input::ClickEvent& event)
{
    gui::Component::OnClick(event);
    Guarded("OnClick", [&event] { ActiveTool()->OnClick(event); });
    const math::Vec2 point = WorldPoint(event.position);
    if (event.handled)
        return;
    SelectByClick(event, point);
}

// A right click or a left double click picks what is under it unless that is selected
// already, for the context menu; a left click selects.
void AppGUI::SelectByClick(const input::ClickEvent& event, const math::Vec2& point)
{
    Scene& scene = *Scene::GetInstance();
    const bool modifier = event.shift || event.ctrl || event.alt;
    const bool left = event.key == input::Key::MOUSE_LEFT;
    if ((event.key == input::Key::MOUSE_RIGHT || (left && event.count == 2)) && !modifier)
    {
        const EntityPtr entity = scene.GetEntityAt(point, false);
        const EntitySet& selected = scene.m_selection->m_entities;
        const bool onSelection =
            (entity && selected.find(entity) != selected.end()) || scene.IsSelectedWaterAt(point);
        if (!onSelection)
            scene.SelectAt(point, true);
        RefreshEntityOptions();
        event.SetHandled(true);
    }
    if (event.handled || !left || event.count != 1)
        return;
    scene.SelectAt(point, false);
    CloseMenus();
    event.SetHandled(true);
}

// A release goes straight to the tool; a press that a key of the application takes goes no
// further.
void AppGUI::OnKey(const input::KeyEvent& event)
{
    gui::Component::OnKey(event);
    if (event.handled)
        return;
    if (event.pressed)
    {
        // A command that fails (a window mode refused) is logged; the key goes on.
        try
        {
            OnShellKey(event);
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, util::String("Key command failed: ") + e.what());
        }
        OnEscape(event);
        if (event.handled)
            return;
    }
    const ToolPtr tool = ActiveTool();
    Guarded("OnKey", [&event, &tool] { tool->OnKey(event); });
    EraseSelectionByKey(event);
}

// A drag under way is cancelled first; without one an open pop-up closes.
void AppGUI::OnEscape(const input::KeyEvent& event)
{
    if (event.handled || event.key != kEscape)
        return;
    const ToolPtr tool = ActiveTool();
    if (tool->IsDragging())
        Guarded("OnKey", [&tool] { tool->Cancel(); });
    else if (!m_popupLayer->GetChildren().empty())
        CloseMenus();
    else
        return;
    event.SetHandled(true);
}

void AppGUI::EraseSelectionByKey(const input::KeyEvent& event)
{
    if (event.handled || !event.pressed || (event.key != kDelete && event.key != kBackspace))
        return;
    const GroupPtr& selection = Scene::GetInstance()->m_selection;
    if (selection->IsEmpty())
        return;
    Undoer::GetInstance()->Do(ActionPtr(new EraseEntities("UndoErase", selection)));
    event.SetHandled(true);
}

} // namespace app
