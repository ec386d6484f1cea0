#include <GL/gl.h>

#include "app/App.h"

#include "app/Background.h"
#include "app/Camera.h"
#include "app/FileInfo.h"
#include "app/FileNames.h"
#include "app/ForceRenderingAttribs.h"
#include "app/Language.h"
#include "app/Scene.h"
#include "app/SceneLoader.h"
#include "app/Serializer.h"
#include "app/Undoer.h"
#include "app/tools/Tools.h"
#include "core/Subsystem.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "rendering/GL.h"
#include "script/SceneCode.h"
#include "util/Callback.h"
#include "util/Color.h"
#include "util/Profiler.h"
#include "util/Random.h"

#include <algorithm>

namespace app
{

AppGUI::AppGUI()
    : gui::Component(gui::LayoutPtr()),
      m_zoomFactor(script::CreateAttrib(this, "zoomFactor", 0.2f)),
      m_trapUser(script::CreateAttrib(this, "trapUser", false)),
      m_drawHingesWhenRunning(script::CreateAttrib(this, "drawHingesWhenRunning", true)),
      m_dragUndo(script::CreateAttrib(this, "dragUndo", true)),
      m_level(script::CreateAttrib(this, "level", 2)),
      m_allowDrawSelect(script::CreateAttrib(this, "allowDrawSelect", true)),
      m_toolSpecificCursors(script::CreateAttrib(this, "toolSpecificCursors", true))
{
    SetReflectedName("GUI");
    SetFillParent(true);
    Add(static_cast<input::InputListener*>(Tools::GetInstance()));
    // The attribute outlives the application, which is never destroyed before the core.
    if (core::Subsystem::s_instance)
    {
        const script::AttribHandle<bool> trap = m_trapUser;
        core::Subsystem::GetInstance()->SetExitVeto([trap] { return trap.Get(); });
    }
}

AppGUI::~AppGUI() = default;

void AppGUI::LoadScene(util::String name, bool quiet)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    m_loadRequests.push_back(SceneRequest{name, quiet, script::SceneCode::IsRunning()});
    if (!quiet)
    {
        FileInfo::GetInstance()->m_filePath = name;
        CloseMenus();
    }
    physics::Simulation::GetInstance()->m_running = false;
    Undoer::GetInstance()->Do(ActionPtr(new SceneLoader("UndoLoadScene", false, name)));
}

void AppGUI::SaveScene(const util::String& name, bool quiet)
{
    m_saveRequests.push_back(SceneRequest{name, quiet, script::SceneCode::IsRunning()});
    const util::String path = GetSceneFilePath(name);
    try
    {
        Serializer::GetInstance()->SaveScene(path);
        logging::Log(logging::LOG_STATUS, "Scene saved to " + path);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, "Failed to save scene \"" + path + "\": " + e.what());
    }
}

void AppGUI::AddWindow(const WidgetPtr& window)
{
    if (std::find(m_widgets.begin(), m_widgets.end(), window) == m_widgets.end())
        m_widgets.push_back(window);
}

void AppGUI::RemoveWindow(const WidgetPtr& window)
{
    m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), window), m_widgets.end());
}

App::DrawSettings::DrawSettings(script::ClassObject* owner)
    : pointSize(script::CreateAttrib(owner, "pointSize", 3.0f)),
      drawSelectionOBB(script::CreateAttrib(owner, "drawSelectionOBB", false)),
      drawCollisions(script::CreateAttrib(owner, "drawCollisions", false)),
      drawBodyCenters(script::CreateAttrib(owner, "drawBodyCenters", false)),
      drawParticleCenters(script::CreateAttrib(owner, "drawParticleCenters", false)),
      drawParticleNeighbors(script::CreateAttrib(owner, "drawParticleNeighbors", false)),
      fadeScale(script::CreateAttrib(owner, "fadeScale", math::Vec2(0.95f, 0.95f))),
      fadeTranslate(script::CreateAttrib(owner, "fadeTranslate", math::Vec2(0, 0))),
      fadeRotate(script::CreateAttrib(owner, "fadeRotate", 0.0f)),
      metaWater(script::CreateAttrib(owner, "metaWater", true)),
      gpuWater(script::CreateAttrib(owner, "gpuWater", true)),
      metaCutoff(script::CreateAttrib(owner, "metaCutoff", 0.5f)),
      waterElongation(script::CreateAttrib(owner, "waterElongation", 0.05f)),
      waterMaxElongation(script::CreateAttrib(owner, "waterMaxElongation", 2.0f)),
      drawScaleIndicator(script::CreateAttrib(owner, "drawScaleIndicator", true)),
      drawCables(script::CreateAttrib(owner, "drawCables", false))
{
}

App::LaserSettings::LaserSettings(script::ClassObject* owner)
    : laserWidth(script::CreateAttrib(owner, "laserWidth", 0.2f)),
      laserSuperBoost(script::CreateAttrib(owner, "laserSuperBoost", 1.0f)),
      numColorsInRainbow(script::CreateAttrib(owner, "numColorsInRainbow", 12)),
      waterRefractiveIndex(script::CreateAttrib(owner, "waterRefractiveIndex", 1.33f))
{
}

App::App()
    : gui::Component(gui::LayoutPtr()), m_gui(new AppGUI), m_background(new Background),
      m_forces(new ForceRenderingAttribs),
      m_language(script::CreateAttrib(this, "language", util::String("English"))),
      m_lineWidth(script::CreateAttrib(this, "lineWidth", 3.0f)),
      m_fadeColor(script::CreateAttrib(this, "fadeColor", math::Vec3(0, 0, 0))),
      m_waterColor(script::CreateAttrib(this, "waterColor", math::Vec4(0.1f, 0.1f, 1, 0.7f))),
      m_drawSettings(this), m_laserSettings(this),
      m_borderWidth(script::CreateAttrib(this, "borderWidth", 0.1f)),
      m_maxUndo(script::CreateAttrib(this, "maxUndo", 35u)),
      m_minPointDist(script::CreateAttrib(this, "minPointDist", 0.15f)),
      m_dragToolStrength(script::CreateAttrib(this, "dragToolStrength", 0.25f)),
      m_chainDensityFactor(script::CreateAttrib(this, "chainDensityFactor", 1.0f)),
      m_dpi(script::CreateAttrib(this, "DPI", 86.0f)), m_random(new util::Random),
      m_sceneDrawer(m_drawSettings.metaCutoff.Get())
{
    SetReflectedName("App");
    // The texts first, then the windows that show them.
    m_language->AddCallback(util::MakeCallback(&App::LoadLanguage, this));
    m_language->AddCallback(util::MakeCallback(&App::RebuildGUI, this));
    SetFillParent(true);
    AddChild(gui::ComponentPtr(m_gui.Get()));
    AddReflectedChild(script::ReflectedPtr(m_gui.Get()));
    AddReflectedChild(script::ReflectedPtr(m_background.Get()));
    AddReflectedChild(script::ReflectedPtr(m_forces.Get()));
    ReleaseAtExit();
    AddHistoryCommands();
}

// Publishing them makes the undo service, which needs "maxUndo". Scene code may not walk the
// user's history: a redo may load a file.
void App::AddHistoryCommands()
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
}

App::~App() = default;

void App::LoadLanguage()
{
    Language::GetInstance()->Load(m_language.Get());
}

math::Vec2 App::GetMousePos() const
{
    return math::TransformPointAffine(Scene::GetInstance()->GetCamera().GUIToWorldTarget(),
                                      input::Input::GetInstance()->GetMousePos());
}

void App::SetRandom(std::unique_ptr<util::Random> random)
{
    m_random = std::move(random);
}

math::Vec4 App::GetNewColor()
{
    const math::Vec3 rgb = util::RandomColor(*m_random);
    return math::Vec4(rgb.x, rgb.y, rgb.z, 1);
}

math::real App::GetPixelSize() const
{
    return Scene::GetInstance()->GetCamera().GetPixelSize();
}

bool AppGUI::ShouldDrawJoints() const
{
    return !physics::Simulation::GetInstance()->m_running.Get() || m_drawHingesWhenRunning.Get();
}

math::real App::GetCentimeter() const
{
    return GetPixelSize() * m_dpi.Get() / math::real(2.54);
}

math::real App::GetBorderWidth() const
{
    return m_borderWidth.Get() * GetCentimeter();
}

void App::RequestMirror(const input::ButtonInput& chord, const EntityPtr& entity)
{
    for (MirrorRequest& request : m_mirrorRequests)
        if (request.chord == chord)
        {
            request.entities.insert(entity);
            return;
        }
    m_mirrorRequests.push_back(MirrorRequest{chord, EntitySet()});
    m_mirrorRequests.back().entities.insert(entity);
}

void App::DrawComp()
{
    gui::Component::DrawComp();
    m_sceneDrawer.Draw(false);
}

void App::Update(math::real dt)
{
    Scene::GetInstance()->Update(dt);
    Scene::GetInstance()->GetCamera().Update(dt);
    m_sceneDrawer.Update();
    gui::Component::Update(dt);
}

} // namespace app
