// The application's own keys: what a key press does before the active tool sees it.

#include "app/AppGUI.h"

#include "app/App.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/Tool.h"
#include "app/tools/Tools.h"
#include "app/undo/GroupSelection.h"
#include "app/undo/SimStart.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/Dialogs.h"
#include "app/widgets/Saving.h"
#include "core/Subsystem.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "logging/Log.h"
#include "physics/Simulation.h"

#include <cmath>

namespace app
{

namespace
{

const int kReturn = 13;
const int kSpace = 32;
const int kWheelUp = input::Key::MOUSE_BUTTON_BASE + 4;
const int kWheelDown = input::Key::MOUSE_BUTTON_BASE + 5;

bool HasMembers(const Group& group)
{
    return !group.m_entities.empty() || !group.m_particles.empty();
}

// Shift reorders the selection unless a drag is under way; otherwise one notch zooms about
// the pointer, nothing past the camera's limits. The Shift is the one held now, not the
// wheel event's.
void OnWheel(int key, math::real zoomFactor)
{
    Scene& scene = *Scene::GetInstance();
    const bool shift = input::Input::GetInstance()->IsModifierDown(input::Input::kEitherShift);
    if (shift && !Tools::GetInstance()->GetActiveTool()->IsDragging())
    {
        if (key == kWheelUp)
            scene.SendToBack(scene.m_selection);
        else
            scene.BringToFront(scene.m_selection);
        return;
    }
    Camera& camera = scene.GetCamera();
    const math::real step = key == kWheelUp ? 1 : -1;
    const bool atLimit = step > 0 ? camera.GetZoom() >= Camera::GetMaxZoom()
                                  : Camera::GetMinZoom() >= camera.GetZoom();
    if (!atLimit)
        camera.ZoomAt(input::Input::GetInstance()->GetMousePos(),
                      std::pow(math::real(2), step * zoomFactor));
}

// Stopping records nothing; a start is a step that undoes to the moment it was made.
void ToggleSimulation()
{
    const script::AttribHandle<bool>& running = physics::Simulation::GetInstance()->m_running;
    if (running.Get())
        running->Set(false);
    else
        Undoer::GetInstance()->Do(ActionPtr(new SimStart));
}

bool CopySelection(AppGUI&)
{
    const GroupPtr selection = Scene::GetInstance()->m_selection;
    if (!HasMembers(*selection))
        return false;
    input::Input::SetClipboardText(Serializer::SerializeVexolet(selection));
    return true;
}

// The entities leave the scene, no step; selected water stays.
bool CutSelection(AppGUI& gui)
{
    if (!CopySelection(gui))
        return false;
    Scene& scene = *Scene::GetInstance();
    const EntitySet entities = scene.m_selection->m_entities;
    for (const EntityPtr& entity : entities)
        scene.RemoveEntity(entity);
    return true;
}

// The pasted objects, selected and centred under the pointer; a group without a finite box
// (planes alone) stays where its code put it.
void PlacePasted(GroupPtr pasted)
{
    Scene& scene = *Scene::GetInstance();
    scene.Select(pasted);
    const math::BoundingBox2 box = pasted->CalcAABB();
    if (!box.IsFinite())
        return;
    const App& app = *App::GetInstance();
    const math::Vec2 offset =
        app.GetGrid().Snap(app.GetMousePos() - (box.min + box.max) * math::real(0.5));
    scene.TransformGroup(pasted, math::TMat2D<float>(1, 0, offset.x, offset.y), false);
}

// Scene code from the clipboard, as one step "UndoCodePaste". A failure puts the scene back
// as it was before the error is told, so that no half-pasted objects stay without a step.
bool PasteCode(AppGUI&)
{
    const util::String text = input::Input::GetClipboardText();
    if (text.empty())
        return false;
    SnapshotPtr before;
    try
    {
        before = SnapshotPtr(new Snapshot);
        const GroupPtr pasted = Serializer::GetInstance()->DeserializeOrThrow(text, "clipboard");
        if (!pasted || !HasMembers(*pasted))
            return false;
        PlacePasted(pasted);
        Undoer::GetInstance()->PushSnapshot(before, "UndoCodePaste");
        return true;
    }
    catch (const std::exception& e)
    {
        if (before)
            before->Restore();
        logging::Log(logging::LOG_ERROR,
                     util::String("An error occurred while pasting: ") + e.what());
        return false;
    }
}

bool UndoStep(AppGUI&)
{
    Undoer::GetInstance()->Undo();
    return true;
}

bool RedoStep(AppGUI&)
{
    Undoer::GetInstance()->Redo();
    return true;
}

bool SelectAllKey(AppGUI& gui)
{
    gui.SelectAll();
    return true;
}

bool SaveDialog(AppGUI&)
{
    ShowSaveDialog();
    return true;
}

bool LoadDialog(AppGUI&)
{
    ShowLoadSceneDialog();
    return true;
}

bool NewScene(AppGUI&)
{
    Scene::GetInstance()->New();
    return true;
}

// A trapped user's key goes on to the tool.
bool Quit(AppGUI& gui)
{
    if (gui.IsUserTrapped())
        return false;
    core::Subsystem::GetInstance()->Exit();
    return true;
}

bool GroupKey(AppGUI&)
{
    return GroupSelection();
}

bool UngroupKey(AppGUI&)
{
    return UngroupSelection();
}

// The keys with Ctrl held and Alt not, each telling whether it took the key.
struct CommandKey
{
    char key;
    bool (*run)(AppGUI& gui);
};

const CommandKey kCommandKeys[] = {
    {'c', &CopySelection}, {'x', &CutSelection}, {'v', &PasteCode},  {'z', &UndoStep},
    {'y', &RedoStep},      {'a', &SelectAllKey}, {'s', &SaveDialog}, {'o', &LoadDialog},
    {'n', &NewScene},      {'q', &Quit},         {'g', &GroupKey},   {'u', &UngroupKey},
};

} // namespace

void AppGUI::OnShellKey(const input::KeyEvent& event)
{
    const int key = event.key;
    if (key == kWheelUp || key == kWheelDown)
    {
        OnWheel(key, GetZoomFactor());
        event.SetHandled(true);
        return;
    }
    // The tool hears the space too.
    if (key == kSpace)
        ToggleSimulation();
    if ((event.alt && key == kReturn) || (event.ctrl && key == 'f'))
    {
        SetWindowMode();
        event.SetHandled(true);
        return;
    }
    if (!event.ctrl || event.alt)
        return;
    for (const CommandKey& command : kCommandKeys)
        if (key == command.key)
        {
            if (command.run(*this))
                event.SetHandled(true);
            return;
        }
}

// In the list's order, each addition told to the selection's subscribers; the menus stay.
void AppGUI::SelectAll()
{
    Scene& scene = *Scene::GetInstance();
    Group& selection = *scene.m_selection;
    // By index, each member held while it is added: the subscribers may change the lists.
    // A copy of a list would touch every object twice more.
    const EntityList& entities = scene.m_entityList;
    for (size_t i = 0; i < entities.size(); ++i)
    {
        const EntityPtr entity = entities[i];
        if (!IsDefaultPlane(entity))
            selection.Add(entity);
    }
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const physics::ParticlePtr particle = particles[i];
        selection.AddParticle(particle);
    }
}

} // namespace app
