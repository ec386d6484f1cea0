#pragma once

#include "app/Entity.h"
#include "app/SceneDrawer.h"
#include "app/Widget.h"
#include "gui/Component.h"
#include "input/ButtonInput.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/Attributes.h"
#include "script/TypedAttributes.h"
#include "util/Singleton.h"

#include <memory>
#include <vector>

namespace util
{
class Random;
}

namespace app
{

class Background;
class ForceRenderingAttribs;

// The application's own GUI component, "GUI" under "App" (the root's "GUI" is the GUI root).
// While "trapUser" is true neither "exit" nor closing the window ends the program.
class AppGUI : public gui::Component
{
public:
    AppGUI();
    ~AppGUI() override;

    bool IsUserTrapped() const { return m_trapUser.Get(); }

    // A load reads the scene as the current file, reports a failure in the log and is one
    // undoable step. A save writes the scene (a bare name into the scene directory) and logs
    // how it went. Both requests are kept, with whether scene code made them.
    struct SceneRequest
    {
        util::String name;
        bool quiet;
        bool fromSceneCode;
    };
    void LoadScene(util::String name, bool quiet);
    void SaveScene(const util::String& name, bool quiet);
    const std::vector<SceneRequest>& GetLoadRequests() const { return m_loadRequests; }
    const std::vector<SceneRequest>& GetSaveRequests() const { return m_saveRequests; }

    // The open windows; none until the windows are built, or those added here.
    const WidgetList& GetWidgets() const { return m_widgets; }
    void AddWindow(const WidgetPtr& window);
    // Nothing for a window that is not open.
    void RemoveWindow(const WidgetPtr& window);
    // There are no menus yet.
    void CloseMenus() {}
    // Until there are windows and a menu bar, a rebuild only counts itself.
    void Rebuild() { ++m_rebuildCount; }
    int GetRebuildCount() const { return m_rebuildCount; }
    // Joints are shown while the simulation is paused, and while it runs when
    // "drawHingesWhenRunning" says so.
    bool ShouldDrawJoints() const;

private:
    script::AttribHandle<bool> m_trapUser;
    script::AttribHandle<bool> m_drawHingesWhenRunning;
    int m_rebuildCount = 0;
    std::vector<SceneRequest> m_loadRequests;
    std::vector<SceneRequest> m_saveRequests;
    WidgetList m_widgets;
};

using AppGUIPtr = util::SharedPtr<AppGUI>;

// "App": the application, a component that fills the GUI root's application layer below
// the windows. It updates the scene once per frame and draws the world beneath the windows.
class App : public gui::Component, public util::Singleton<App>
{
public:
    App();
    ~App() override;

    // The world, through the scene drawer.
    void DrawComp() override;
    // The scene's update, the scene drawer's, then the children's.
    void Update(math::real dt) override;

    // What the scene drawer reads every frame, each a setting of "App".
    struct DrawSettings
    {
        explicit DrawSettings(script::ClassObject* owner);

        script::AttribHandle<float> pointSize;
        script::AttribHandle<bool> drawSelectionOBB;
        script::AttribHandle<bool> drawCollisions;
        script::AttribHandle<bool> drawBodyCenters;
        script::AttribHandle<bool> drawParticleCenters;
        script::AttribHandle<bool> drawParticleNeighbors;
        // The fade trail: the last frame shrunk by the scale about the view's centre, turned
        // by the angle in degrees and moved by the translation in GUI units.
        script::AttribHandle<math::Vec2> fadeScale;
        script::AttribHandle<math::Vec2> fadeTranslate;
        script::AttribHandle<float> fadeRotate;
        script::AttribHandle<bool> metaWater;
        script::AttribHandle<bool> gpuWater;
        script::AttribHandle<float> metaCutoff;
        // The field sprites' stretch along the velocity per unit of speed, and its bound.
        script::AttribHandle<float> waterElongation;
        script::AttribHandle<float> waterMaxElongation;
        script::AttribHandle<bool> drawScaleIndicator;
        script::AttribHandle<bool> drawCables;
    };
    const DrawSettings& GetDrawSettings() const { return m_drawSettings; }
    // What the laser pens read at every drawing, each a setting of "App".
    struct LaserSettings
    {
        explicit LaserSettings(script::ClassObject* owner);

        // The beam's width per half length of the pen's body.
        script::AttribHandle<float> laserWidth;
        // A factor on every beam's starting brightness.
        script::AttribHandle<float> laserSuperBoost;
        // The hues into which light that is not fully saturated splits at a surface.
        script::AttribHandle<int> numColorsInRainbow;
        script::AttribHandle<float> waterRefractiveIndex;
    };
    const LaserSettings& GetLaserSettings() const { return m_laserSettings; }
    SceneDrawer& GetSceneDrawer() { return m_sceneDrawer; }

    AppGUI& GetGUI() const { return *m_gui; }
    Background& GetBackground() const { return *m_background; }
    // "Forces": what the contact force arrows show.
    ForceRenderingAttribs& GetForces() const { return *m_forces; }

    // A random colour for a new entity, opaque.
    math::Vec4 GetNewColor();
    // The generator behind the colours and the boolean tools' jitter; tests seed their own.
    util::Random& GetRandom() { return *m_random; }
    void SetRandom(std::unique_ptr<util::Random> random);
    // World units per window pixel at the scene camera's present view.
    math::real GetPixelSize() const;
    // The pointer in world coordinates, through the scene camera's present view.
    math::Vec2 GetMousePos() const;
    // "language": the name of the language whose texts are shown.
    util::String GetLanguage() const { return m_language.Get(); }
    // "lineWidth": the width of drawn lines, in pixels.
    math::real GetLineWidth() const { return m_lineWidth.Get(); }
    // "fadeColor": the colour of the fading trail of earlier frames; black draws none.
    math::Vec3 GetFadeColor() const { return m_fadeColor.Get(); }
    // "waterColor": the water's colour, its alpha the water's opacity.
    math::Vec4 GetWaterColor() const { return m_waterColor.Get(); }
    // World units per screen centimetre, at 86 pixels per inch.
    math::real GetCentimeter() const;
    // The size of new joints: a screen centimetre.
    math::real GetCentimeter2() const { return GetCentimeter(); }
    // "borderWidth" (in screen centimetres) in world units.
    math::real GetBorderWidth() const;

    // The shapes' debug overlays, all off; plain switches until the application shell
    // publishes them as "drawOBBs", "drawMapOBBs", "drawBCs" and "drawVertices".
    struct DebugDrawing
    {
        bool drawOBBs = false;
        bool drawMapOBBs = false;
        bool drawBCs = false;
        bool drawVertices = false;
    };
    DebugDrawing& GetDebugDrawing() { return m_debugDrawing; }

    // The entities whose mirror chords fired, gathered by chord: equal key sets and toggle
    // flags share one set. Until the application mirrors them, the requests are only kept.
    struct MirrorRequest
    {
        input::ButtonInput chord;
        EntitySet entities;
    };
    void RequestMirror(const input::ButtonInput& chord, const EntityPtr& entity);
    const std::vector<MirrorRequest>& GetMirrorRequests() const { return m_mirrorRequests; }

    // A clone being dragged and a scale not yet applied, which the scene drawer shows (its
    // m_clonePreview and m_transformPreview); a clear drops both.
    void DropEditPreviews() { m_sceneDrawer.DisengagePreviews(); }

    // A first run's start-up is done; the start layout of the windows comes with the menu bar.
    void StartupDone() { m_startupDone = true; }
    bool IsStartupDone() const { return m_startupDone; }
    // The windows and menus built anew, with the texts of the current language.
    void RebuildGUI() { m_gui->Rebuild(); }
    // What exit calls that has nothing to do yet: the scene saved at exit.
    void SaveOnExit() {}

private:
    void LoadLanguage();

    AppGUIPtr m_gui;
    util::SharedPtr<Background> m_background;
    util::SharedPtr<ForceRenderingAttribs> m_forces;
    script::AttribHandle<util::String> m_language;
    script::AttribHandle<float> m_lineWidth;
    script::AttribHandle<math::Vec3> m_fadeColor;
    script::AttribHandle<math::Vec4> m_waterColor;
    DrawSettings m_drawSettings;
    LaserSettings m_laserSettings;
    script::AttribHandle<float> m_borderWidth;
    std::unique_ptr<util::Random> m_random;
    std::vector<MirrorRequest> m_mirrorRequests;
    SceneDrawer m_sceneDrawer;
    bool m_startupDone = false;
    DebugDrawing m_debugDrawing;
};

} // namespace app
