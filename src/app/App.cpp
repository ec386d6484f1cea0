#include <GL/gl.h>

#include "app/App.h"

#include "app/base/FileNames.h"
#include "app/base/Language.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/EntityEventManager.h"
#include "app/entities/PolyEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/Tools.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "core/ResourceManager.h"
#include "core/Subsystem.h"
#include "gui/GUI.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/Texture.h"
#include "script/MirroredAttributes.h"
#include "script/SceneCode.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/Color.h"
#include "util/FileSystem.h"
#include "util/Profiler.h"
#include "util/Random.h"

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

const int kThumbnailSize = 512;

// Configuration scripts may save before the window and its GL context exist.
bool WindowHoldsThumbnail()
{
    if (!core::Subsystem::s_instance || !rendering::IsGLLoaded())
        return false;
    const math::Vec2i size = core::Subsystem::GetInstance()->GetCurrentParams().resolution;
    return size.x >= kThumbnailSize && size.y >= kThumbnailSize;
}

void DrawThumbnail(util::VectorPOD<char>& png)
{
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    rendering::GL().Viewport(0, 0, kThumbnailSize, kThumbnailSize);
    Scene::GetInstance()->GetCamera().Update(0);
    gui::GUI& gui = *gui::GUI::GetInstance();
    gui.BeginDraw();
    try
    {
        App::GetInstance()->GetSceneDrawer().Draw(true);
    }
    catch (...)
    {
        gui.End2D();
        throw;
    }
    gui.End2D();
    rendering::Renderer::GetInstance()->GrabScreenPNG(png, false);
}

// The scene archive's picture: the world under the present camera, drawn into the window's
// lower-left corner; nothing when the window is smaller than that either way.
void PaintThumbnail(util::VectorPOD<char>& png)
{
    if (!WindowHoldsThumbnail())
        return;
    try
    {
        DrawThumbnail(png);
    }
    catch (...)
    {
        Scene::GetInstance()->GetCamera().Update(0);
        throw;
    }
    // The window's viewport is back.
    Scene::GetInstance()->GetCamera().Update(0);
}

// The tools below the scene: a clear cancels the active tool's work first, the camera does not
// track what a tool drags and the scene drawer paints the active tool last. Each asks for the tools
// only while they live.
void CancelActiveTool()
{
    if (const Tools* tools = Tools::s_instance.Get())
        if (const ToolPtr tool = tools->GetActiveTool())
            tool->Cancel();
}

void JoinToolsToScene(SceneDrawer& drawer)
{
    Scene& scene = *Scene::GetInstance();
    scene.JoinClear(&CancelActiveTool);
    scene.GetCamera().SetTrackHold(
        []
        {
            const Tools* tools = Tools::s_instance.Get();
            const ToolPtr tool = tools ? tools->GetActiveTool() : ToolPtr();
            return tool && tool->IsDragging() ? tool->GetActiveGroup() : GroupPtr();
        });
    drawer.SetOverlayPainter(
        []
        {
            const Tools* tools = Tools::s_instance.Get();
            if (const ToolPtr tool = tools ? tools->GetActiveTool() : ToolPtr())
                tool->Draw(DrawInfo());
        });
}

} // namespace

App::App()
    : gui::Component(gui::LayoutPtr()), m_settings(this), m_random(new util::Random),
      m_sceneDrawer(m_settings.GetMetaCutoff())
{
    SetReflectedName("App");
    // The texts first, then the windows that show them.
    m_settings.GetLanguageAttrib()->AddCallback(util::MakeCallback(&App::LoadLanguage, this));
    m_settings.GetLanguageAttrib()->AddCallback(util::MakeCallback(&App::RebuildGUI, this));
    // Start-up makes the resource manager first; the reload goes with it.
    if (core::ResourceManager* resources = core::ResourceManager::s_instance.Get())
        m_settings.GetHQPolygonsAttrib()->AddCallback(
            util::MakeCallback(&core::ResourceManager::ReloadTextures, resources));
    m_settings.GetScreenshotsWithAlphaAttrib()->AddCallback(
        util::MakeCallback(&App::OnScreenshotsWithAlphaChanged, this));
    OnScreenshotsWithAlphaChanged();
    AddCommands();
    SetFillParent(true);
    AddChildren();
    m_grid = util::SharedPtr<Grid>(new Grid);
    InstallSeams();
    ReleaseAtExit();
    Scene::GetInstance()->GetCamera().Reset();
    JoinToolsToScene(m_sceneDrawer);
}

// Publishing them makes the undo service, which needs "maxUndo". Scene code may not walk the
// user's history: a redo may load a file.
void App::AddCommands()
{
    Undoer::GetInstance();
    const struct
    {
        const char* name;
        void (Undoer::*step)();
    } commands[] = {{"Undo", &Undoer::Undo}, {"Redo", &Undoer::Redo}};
    for (const auto& command : commands)
        AddVoidCmd(command.name,
                   [command]
                   {
                       if (script::SceneCode::IsRunning())
                           logging::Log(logging::LOG_WARNING,
                                        util::String(command.name) + " refused in scene code");
                       else
                           (Undoer::GetInstance()->*command.step)();
                   });
    AddMemberCmd<App>("Step", &App::Step);
    AddMemberCmd<App, math::Vec2>("mousePos", &App::GetMousePos);
}

// The background first, so that it sorts beneath the application GUI and hears input last.
void App::AddChildren()
{
    m_background = util::SharedPtr<Background>(new Background);
    AddChild(gui::ComponentPtr(m_background.Get()));
    AddReflectedChild(script::ReflectedPtr(m_background.Get()));
    m_appGUI = AppGUIPtr(new AppGUI(m_settings));
    AddChild(gui::ComponentPtr(m_appGUI.Get()));
    AddReflectedChild(script::ReflectedPtr(m_appGUI.Get()));
}

// What the layers below need of the entities: the circle textures of the resource prefetch,
// the live counts, the scene archive's thumbnail, and the main loop's queued entity events
// once there is a main loop.
void App::InstallSeams()
{
    core::ResourceManager::SetCircleTextureMaker(&CircleEntity::CreateTextures);
    core::ResourceManager::SetPolyEntityCounter(&PolyEntity::CountLive);
    core::ResourceManager::SetSnapshotCounter(&Snapshot::CountLive);
    Serializer::SetThumbnailPainter(&PaintThumbnail);
    if (core::Subsystem::s_instance)
        InstallEntityEvents();
}

App::~App() = default;

void App::LoadLanguage()
{
    Language::GetInstance()->Load(m_settings.GetLanguage());
}

void App::OnScreenshotsWithAlphaChanged()
{
    rendering::Renderer::GetInstance()->SetScreenshotsWithAlpha(
        m_settings.GetScreenshotsWithAlphaAttrib().Get());
}

math::Vec2 App::GetMousePos() const
{
    return math::TransformPointAffine(Scene::GetInstance()->GetCamera().GUIToWorldTarget(),
                                      input::Input::GetInstance()->GetMousePos());
}

math::Vec2 App::GetSnappedMousePos() const
{
    return m_grid->Snap(GetMousePos());
}

void App::SetRandom(std::unique_ptr<util::Random> random)
{
    m_random = std::move(random);
}

bool ColorsTooSimilar(const math::Vec3& a, const math::Vec3& b)
{
    const math::real limit = 0.2f;
    if (std::abs(util::Luminance(a) - util::Luminance(b)) < limit)
        return true;
    const math::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < limit;
}

math::Vec3 RandomColor(App& app)
{
    return util::RandomColor(app.GetRandom());
}

math::Vec4 App::GetNewColor()
{
    for (;;)
    {
        const math::Vec3 color = RandomColor(*this);
        const math::Vec4 sky = m_background->GetSkyColor();
        if (!ColorsTooSimilar(color, math::Vec3(sky.x, sky.y, sky.z)))
            return math::Vec4(color.x, color.y, color.z, 1);
    }
}

math::real App::GetPixelSize() const
{
    return Scene::GetInstance()->GetCamera().GetPixelSize();
}

math::Vec2 App::GetViewSize() const
{
    return Scene::GetInstance()->GetCamera().GetViewSize();
}

math::Mat3 App::GetGUIToWorld() const
{
    return Scene::GetInstance()->GetCamera().GetGUIToWorld();
}

math::BoundingBox2 App::GetVisibleBox() const
{
    return Scene::GetInstance()->GetCamera().GetVisibleBox();
}

math::Vec4 App::GetSkyColor() const
{
    return m_background->GetSkyColor();
}

const math::Vec2List& App::GetWaterSurface()
{
    return m_sceneDrawer.GetWaterSurface();
}

math::real App::GetCentimeter() const
{
    return GetPixelSize() * m_settings.GetDPI() / 2.54f;
}

math::real App::GetBorderWidth() const
{
    return GetCentimeter() * m_settings.GetBorderWidthCm();
}

void App::RequestMirror(const input::ButtonInput& chord, const EntityPtr& entity)
{
    m_mirrorRequests[chord].insert(entity);
}

script::ClassObject& App::GetGUIObject()
{
    return *m_appGUI;
}

gui::Component& App::GetGUIComponent()
{
    return *m_appGUI;
}

void App::LoadScene(util::String& path, bool quiet)
{
    m_appGUI->LoadScene(path, quiet);
}

void App::SaveScene(util::String& path, bool quiet)
{
    m_appGUI->SaveScene(path, quiet);
}

void App::ShowLoadingMessage()
{
    m_appGUI->ShowLoadingMessage();
}

void App::AddWindow(const WidgetPtr& window)
{
    m_appGUI->AddWindow(window);
}

// Null while the application GUI is still being made.
gui::ComponentPtr App::GetWindowLayer() const
{
    return m_appGUI ? m_appGUI->GetWindowLayer() : gui::ComponentPtr();
}

void App::RemoveWindow(const gui::ComponentPtr& window)
{
    m_appGUI->RemoveWindow(window);
}

WidgetList App::GetWidgets() const
{
    return m_appGUI->GetWidgets();
}

WidgetPtr App::FindWidget(const util::String& widgetID) const
{
    return m_appGUI->FindWidget(widgetID);
}

void App::CloseWidget(const util::String& widgetID)
{
    m_appGUI->CloseWidget(widgetID);
}

bool App::AreWidgetsVisible() const
{
    return m_appGUI->AreWidgetsVisible();
}

void App::SetWidgetsVisible(bool visible)
{
    m_appGUI->SetWidgetsVisible(visible);
}

void App::CloseMenus()
{
    m_appGUI->CloseMenus();
}

void App::AddPopup(const gui::ComponentPtr& popup)
{
    m_appGUI->AddPopup(popup);
}

int App::GetLevel() const
{
    return m_appGUI->GetLevel();
}

void App::MakeSliderUndoable(const util::SharedPtr<gui::LabeledSlider>& slider)
{
    m_appGUI->MakeSliderUndoable(slider);
}

void App::RefreshEntityOptions()
{
    m_appGUI->RefreshEntityOptions();
}

void App::InvertSelection()
{
    m_appGUI->InvertSelection();
}

void App::EraseWater()
{
    m_appGUI->EraseWater();
}

void App::SetWindowMode()
{
    m_appGUI->SetWindowMode();
}

bool App::ShouldDrawJoints() const
{
    return m_appGUI->ShouldDrawJoints();
}

void App::StartupDone()
{
    m_startupDone = true;
    m_appGUI->ResetWidgets();
}

void App::RebuildGUI()
{
    m_appGUI->Rebuild();
}

void App::SaveOnExit()
{
    util::String path = ONEXITSAVE_SCENE;
    // The autosave is the work's last copy until the exit save holds it.
    if (!m_appGUI->SaveScene(path, true))
    {
        logging::Log(logging::LOG_ERROR,
                     "The scene was not saved at exit; " + AUTOSAVE_SCENE + " is kept");
        return;
    }
    util::FileSystem& files = *util::FileSystem::GetInstance();
    files.Remove(files.GetSceneDir() + AUTOSAVE_SCENE);
}

void App::Step()
{
    const SnapshotPtr before(new Snapshot);
    physics::Simulation::GetInstance()->SingleStep();
    Undoer::GetInstance()->PushSnapshot(before, "UndoStep");
}

void App::DrawComp()
{
    gui::Component::DrawComp();
    m_sceneDrawer.Draw(false);
}

void App::OnKey(const input::KeyEvent& event)
{
    input::InputListener::OnKey(event);
    gui::Component::OnKey(event);
}

void App::Update(math::real dt)
{
    const util::ProfileScope scope("App::Update");
    {
        const util::ProfileScope base("base::Update");
        gui::Component::Update(dt);
    }
    if (dt > 0)
        PanByArrowKeys(dt);
    Scene& scene = *Scene::GetInstance();
    util::PassOn("app/App", __LINE__, "virtual void app::App::Update(math::real)",
                 [&] { scene.Update(dt); });
    scene.GetCamera().Update(dt);
    m_sceneDrawer.Update();
    using math::IsFinite;
    CODE_ASSERT(IsFinite(GetMousePos()));
    ServeMirrorRequests();
}

// Keys this component heard go down: Left and Right, Up and Down cancel each other.
void App::PanByArrowKeys(math::real dt)
{
    const int left = 276, right = 275, up = 273, down = 274;
    const math::real x = (IsKeyDown(left) ? -1.0f : 0.0f) + (IsKeyDown(right) ? 1.0f : 0.0f);
    const math::real y = (IsKeyDown(up) ? -1.0f : 0.0f) + (IsKeyDown(down) ? 1.0f : 0.0f);
    if (x != 0 || y != 0)
        Scene::GetInstance()->GetCamera().PanBy(math::Vec2(-400 * dt * x, -400 * dt * y));
}

// Each entry leaves the table before it is served, so a mirror that fails is reported once
// and neither it nor those served before it come back next frame.
void App::ServeMirrorRequests()
{
    const util::ProfileScope scope("Mirror requests");
    while (!m_mirrorRequests.empty())
    {
        const MirrorRequestTable::iterator first = m_mirrorRequests.begin();
        const EntitySet entities = first->second;
        m_mirrorRequests.erase(first);
        const util::ProfileScope serving("Serving?");
        try
        {
            const GroupPtr group(new Group(entities));
            if (!group->m_entities.empty() || !group->m_particles.empty())
                Scene::GetInstance()->Mirror(group);
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, WHERE);
        }
    }
}

Shell& GetShell()
{
    return *App::GetInstance();
}

Shell* FindShell()
{
    return App::s_instance.Get();
}

const Settings& GetSettings()
{
    return App::GetInstance()->GetSettings();
}

} // namespace app
