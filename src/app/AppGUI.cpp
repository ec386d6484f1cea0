/*
 * Keeps the application's windows, pop-ups and menu bar as children of one component, and carries
 * out loading, saving and autosaving. Windows live in one layer and pop-ups in another; window
 * lookups walk the window layer itself, so they work whether or not it is shown. Loads and slider
 * changes go through Undoer, while saves and the selection and water commands act directly. The
 * constructor must create the settings' attributes and both layers before the first Rebuild, which
 * reads the window layer. After that, Update drives the children, the autosave and the tools once
 * per call, in that order.
 */
#include "app/AppGUI.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/base/Settings.h"
#include "app/files/Serializer.h"
#include "app/scene/ForceRenderingAttribs.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/Tools.h"
#include "app/undo/SceneLoader.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/PopupMessage.h"
#include "app/widgets/PopupPlacement.h"
#include "core/Subsystem.h"
#include "gui/components/LabeledSlider.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/SceneCode.h"
#include "script/Settings.h"
#include "util/Callback.h"
#include "util/FileSystem.h"
#include "util/Profiler.h"
#include "util/Time.h"

#include <algorithm>

namespace app
{

namespace
{

const char* const kFileWidget = "File";
const char* const kEntityOptionsWidget = "EntityOptions";

} // namespace

AppGUI::AppGUI(Settings& settings)
    : gui::Component(gui::LayoutPtr()), m_settings(settings), m_lastAutosaveTime(util::GetTime())
{
    // Comes first because the level and trap attributes fetched further down are created here.
    m_settings.CreateGUIAttribs(this);
    SetReflectedName("GUI");
    SetFillParent(true);
    AddMemberCmd<AppGUI>("Rebuild", &AppGUI::Rebuild);
    m_forceRenderingAttribs = util::SharedPtr<ForceRenderingAttribs>(new ForceRenderingAttribs);
    m_popupLayer = gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
    AddChild(m_popupLayer);
    m_windowLayer = gui::ComponentPtr(new gui::Component(gui::LayoutPtr()));
    AddChild(m_windowLayer);
    Add(static_cast<input::InputListener*>(Tools::GetInstance()));
    Rebuild();
    // A change of level runs the same Rebuild as the command, so the menu bar and the bodies of
    // open windows are made again for the new level.
    m_settings.GetLevelAttrib()->AddCallback(util::MakeCallback(&AppGUI::Rebuild, this));
    InstallShellHandlers();
    // The attribute outlives the application, which is never destroyed before the core.
    if (core::Subsystem::s_instance)
    {
        const script::AttribHandle<bool> trap = m_settings.GetTrapUserAttrib();
        // The lambda holds a copy of the attribute handle and nothing of this object, and reads
        // the value at each call, so a later change of the setting takes effect at once.
        core::Subsystem::GetInstance()->SetExitVeto([trap] { return trap.Get(); });
    }
}

AppGUI::~AppGUI() = default;

script::ExpressionPtr AppGUI::ToExpression() const
{
    // The statements are gathered in a new block, settings first and windows after them. With two
    // settings and three open windows, one of which belongs to a group, the block gets four
    // statements.
    const script::CodeBlockPtr block(new script::CodeBlock());
    if (const script::CodeBlockPtr settings = ToCodeBlock())
        for (const script::ExpressionPtr& statement : settings->GetStatements())
            block->AddStatement(statement);
    for (const WidgetPtr& widget : GetWidgets())
        if (!widget->GetGroup())
            block->AddStatement(Serializer::SerializeWidget(widget));
    return block;
}

bool AppGUI::AppendStatements(util::String& code) const
{
    return AppendTreeStatements(code);
}

void AppGUI::LoadScene(util::String& path, bool quiet)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    // Recorded after the slashes are turned but before the name is completed, so the request keeps
    // the short name while the caller's path ends up as the full one.
    m_loadRequests.push_back(SceneRequest{path, quiet, script::SceneCode::IsRunning()});
    if (!quiet)
    {
        FileInfo::GetInstance()->m_filePath = path;
        CloseMenus();
    }
    // The loader reads configuration scripts under their own name.
    if (!util::EndsWithNoCase(path, ".cfg"))
        path = GetSceneFilePath(path);
    // The pause happens outside the undoable action and before it, so a load that throws still
    // leaves the simulation stopped.
    physics::Simulation::GetInstance()->m_running->Set(false);
    Undoer::GetInstance()->Do(ActionPtr(new SceneLoader("UndoLoadScene", false, path)));
}

void AppGUI::SaveScene(util::String& path, bool quiet)
{
    m_saveRequests.push_back(SceneRequest{path, quiet, script::SceneCode::IsRunning()});
    if (!quiet)
    {
        FileInfo::GetInstance()->m_filePath = path;
        CloseMenus();
    }
    // Overwrites the caller's string, which is why the request and the current file were stored
    // above with the name as given.
    path = GetSceneFilePath(path);
    try
    {
        Serializer::GetInstance()->SaveScene(path);
        if (!quiet)
            logging::Log(logging::LOG_STATUS, "Scene saved to " + path);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, "Failed to save scene \"" + path + "\": " + e.what());
    }
}

void AppGUI::Update(math::real dt)
{
    const util::ProfileScope scope("AppGUI::Update");
    gui::Component::Update(dt);
    const App& app = *App::GetInstance();
    // The comparison is strict: with a period of 60 and a last autosave at 100, the first update
    // later than 160 saves.
    if (app.IsAutosaveEnabled() && util::GetTime() - m_lastAutosaveTime > app.GetAutosaveTime())
    {
        // A failing save must not be retried every frame nor keep the tool from its update.
        try
        {
            // The configuration goes first; if writing it throws, the scene save below is skipped
            // until the next period.
            script::Parser::GetInstance()->SaveConfig(
                util::FileSystem::GetInstance()->GetConfigDir() + AUTOSAVE_CONFIG_FILE);
            // A local copy is needed because SaveScene writes the completed path back into its
            // argument. Being quiet, the call leaves the current file name and the open menus
            // alone.
            util::String path = AUTOSAVE_SCENE;
            SaveScene(path, true);
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, util::String("Autosave failed: ") + e.what());
        }
        catch (...)
        {
            logging::Log(logging::LOG_ERROR, "Autosave failed: unknown exception");
        }
        // Set after success and failure alike, and read afresh, so the time spent saving does not
        // count towards the next period.
        m_lastAutosaveTime = util::GetTime();
    }
    Tools::GetInstance()->Update(dt);
}

void AppGUI::Draw()
{
    const util::ProfileScope scope("AppGUI::Draw");
    gui::Component::Draw();
}

void AppGUI::Rebuild()
{
    // Already 1 once the constructor is done, since that calls Rebuild itself.
    ++m_rebuildCount;
    if (m_menuBar)
    {
        RemoveChild(gui::ComponentPtr(m_menuBar.Get()));
        // Drops this reference to the old bar before the new one is constructed.
        m_menuBar = MenuBarPtr();
    }
    m_menuBar = MenuBarPtr(new MenuBar);
    m_menuBar->SetPosition(math::Vec2(0, 0));
    AddChild(gui::ComponentPtr(m_menuBar.Get()));
    // GetWidgets returns its own list, so a body that adds or removes windows while being made
    // does not disturb this loop.
    for (const WidgetPtr& widget : GetWidgets())
        widget->CreateBody();
}

void AppGUI::AddWindow(const WidgetPtr& window)
{
    m_windowLayer->AddChild(gui::ComponentPtr(window.Get()));
    window->BringToFront();
}

void AppGUI::RemoveWindow(const gui::ComponentPtr& window)
{
    m_windowLayer->RemoveChild(window);
}

bool AppGUI::AreWidgetsVisible() const
{
    return HasChild(m_windowLayer);
}

void AppGUI::SetWidgetsVisible(bool visible)
{
    // Returning early keeps the layer from being added a second time when it is already shown.
    if (visible == AreWidgetsVisible())
        return;
    // Hiding only detaches the layer. Its windows stay in it, so FindWidget still finds them and
    // ToExpression still writes them.
    if (visible)
        AddChild(m_windowLayer);
    else
        RemoveChild(m_windowLayer);
}

WidgetList AppGUI::GetWidgets() const
{
    WidgetList widgets;
    for (const gui::ComponentPtr& child : m_windowLayer->GetChildren())
        if (const WidgetPtr widget = util::SharedPtrDynamicCast<Widget>(child))
            widgets.push_back(widget);
    return widgets;
}

WidgetPtr AppGUI::FindWidget(const util::String& widgetID) const
{
    for (const gui::ComponentPtr& child : m_windowLayer->GetChildren())
        if (const WidgetPtr widget = util::SharedPtrDynamicCast<Widget>(child))
            if (widget->GetWidgetID() == widgetID)
                return widget;
    return WidgetPtr();
}

void AppGUI::CloseWidget(const util::String& widgetID)
{
    if (const WidgetPtr widget = FindWidget(widgetID))
        RemoveWindow(gui::ComponentPtr(widget.Get()));
}

void AppGUI::CloseMenus()
{
    // The local pointer keeps the window alive while it closes, even if closing removes it from
    // the layer.
    if (const WidgetPtr file = FindWidget(kFileWidget))
        file->Close();
    if (const WidgetPtr options = FindWidget(kEntityOptionsWidget))
        options->CreateBody();
    m_popupLayer->RemoveAllChildren();
    UpdateEntityOptions();
}

void AppGUI::AddPopup(const gui::ComponentPtr& popup)
{
    // Must come before the new pop-up is added, since CloseMenus empties the pop-up layer; this is
    // also what limits it to one pop-up.
    CloseMenus();
    m_popupLayer->AddChild(popup);
    popup->BringToFront();
    // Taking the layer out and adding it again places it after children added later, such as a
    // rebuilt menu bar or a window layer shown again.
    RemoveChild(m_popupLayer);
    AddChild(m_popupLayer);
    m_popupLayer->BringToFront();
    UpdateEntityOptions();
}

void AppGUI::ShowPopupMessage(const util::String& text)
{
    const gui::ComponentPtr message(new PopupMessage(text));
    CenterComponent(message);
    AddPopup(message);
}

void AppGUI::CenterComponent(const gui::ComponentPtr& component)
{
    app::CenterComponent(component);
}

void AppGUI::PlaceAtMouse(const util::SharedPtr<const gui::Component>& parent,
                          const gui::ComponentPtr& popup)
{
    app::PlaceAtMouse(parent, popup);
}

void AppGUI::UpdateEntityOptions()
{
    if (const WidgetPtr options = FindWidget(kEntityOptionsWidget))
    {
        options->Minimize();
        options->Restore();
    }
}

void AppGUI::RefreshEntityOptions()
{
    if (FindWidget(kEntityOptionsWidget))
        UpdateEntityOptions();
    else
        m_menuBar->ShowEntityOptions();
}

void AppGUI::ResetWidgets()
{
    m_menuBar->ResetWidgets();
}

void AppGUI::MakeSliderUndoable(const util::SharedPtr<gui::LabeledSlider>& slider)
{
    gui::Slider& inner = *slider->GetSlider();
    inner.m_beginCallbacks.Add(util::MakeCallback(&AppGUI::OnSliderChangeBegin, this));
    inner.m_endCallbacks.Add(util::MakeCallback(&AppGUI::OnSliderChangeEnd, this));
}

void AppGUI::OnSliderChangeBegin()
{
    // Taken when the change begins, so it holds the state to return to. One member serves all
    // sliders handed to MakeSliderUndoable, and a new begin replaces the earlier snapshot.
    m_sliderSnapshot = SnapshotPtr(new Snapshot);
}

// An end without a begin has no state to go back to.
void AppGUI::OnSliderChangeEnd()
{
    if (m_sliderSnapshot)
        Undoer::GetInstance()->PushSnapshot(m_sliderSnapshot, "UndoSliderChange");
}

bool AppGUI::ShouldDrawJoints() const
{
    // When paused, the first test settles it and the setting is not read; with the simulation
    // running, the setting alone decides.
    return !physics::Simulation::GetInstance()->m_running.Get() ||
           m_settings.GetDrawHingesWhenRunning();
}

GroupPtr AppGUI::GetSelection()
{
    return Scene::GetInstance()->m_selection;
}

void AppGUI::EraseWater()
{
    CloseMenus();
    physics::Simulation::GetInstance()->ClearParticles();
}

void AppGUI::InvertSelection()
{
    CloseMenus();
    Scene& scene = *Scene::GetInstance();
    const EntityList entities = scene.m_entityList;
    const Group& selection = *scene.m_selection;
    // Built aside and handed over only at the end, because the loops still read the old selection.
    // With shapes A and B and the ground plane, selecting A gives B. Selecting A and the plane
    // also gives B, and inverting again gives A alone, so the plane does not come back.
    const GroupPtr inverse(new Group(util::String()));
    for (const EntityPtr& entity : entities)
        if (selection.m_entities.find(entity) == selection.m_entities.end() &&
            !IsDefaultPlane(entity))
            inverse->m_entities.insert(entity);
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
        if (selection.m_particles.find(particle) == selection.m_particles.end())
            inverse->m_particles.insert(particle);
    scene.Select(inverse);
}

} // namespace app
