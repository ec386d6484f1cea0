#pragma once

#include "app/Entity.h"
#include "app/Grid.h"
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
class Tool;

// The application's own GUI component, "GUI" under "App" (the root's "GUI" is the GUI root).
// While "trapUser" is true neither "exit" nor closing the window ends the program. It covers
// the application and hands the pointer and keys, after its own listeners (the tool switcher
// among them), to the active tool; what no tool takes it uses itself: a drag picks a tool
// for itself, a click selects, Delete erases the selection.
class AppGUI : public gui::Component
{
public:
    AppGUI();
    ~AppGUI() override;

    void OnMouseMove(const input::MouseMoveEvent& event) override;
    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    // The children, then the tool switcher.
    void Update(math::real dt) override;

    // The tool that takes a left drag starting at the world point from an active tool that
    // allows selecting: on the selection the move tool (Ctrl: the clone tool), or the drag
    // tool for the only selected shape while the simulation runs; null elsewhere.
    util::SharedPtr<Tool> ChooseSelectionTool(const math::Vec2& point) const;

    // "zoomFactor": one wheel notch or zoom step zooms by 2 to this power.
    math::real GetZoomFactor() const { return m_zoomFactor.Get(); }
    bool IsUserTrapped() const { return m_trapUser.Get(); }
    // "toolSpecificCursors": the active tool's cursor or icon at the pointer.
    bool AreToolCursorsOn() const { return m_toolSpecificCursors.Get(); }
    // "allowDrawSelect": a drawn shape that encloses entities selects them.
    bool IsDrawSelectAllowed() const { return m_allowDrawSelect.Get(); }
    // "dragUndo": a drag of the drag tool is an undo step.
    bool IsDragUndoOn() const { return m_dragUndo.Get(); }
    // "level": 1 simple, 2 medium, 3 advanced.
    int GetLevel() const { return m_level.Get(); }

    // A load pauses the simulation and is one undoable step, "UndoLoadScene"; unless quiet the
    // name becomes the current file first. A save writes the scene (a bare name into the scene
    // directory) and logs how it went. Both requests are kept, with whether scene code made
    // them.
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
    // Nothing until the GUI draws a frame of its own: the message shown while a load runs.
    void ShowLoadingMessage() {}

    // The open windows; none until the windows are built, or those added here.
    const WidgetList& GetWidgets() const { return m_widgets; }
    void AddWindow(const WidgetPtr& window);
    // Nothing for a window that is not open.
    void RemoveWindow(const WidgetPtr& window);
    // There are no menus yet.
    void CloseMenus() {}
    // Nothing until there are windows: the context menu of the selection.
    void RefreshEntityOptions() {}
    // Until there are windows and a menu bar, a rebuild only counts itself.
    void Rebuild() { ++m_rebuildCount; }
    int GetRebuildCount() const { return m_rebuildCount; }
    // Joints are shown while the simulation is paused, and while it runs when
    // "drawHingesWhenRunning" says so.
    bool ShouldDrawJoints() const;

private:
    // The tool for a drag start that the active tool left; null for none.
    util::SharedPtr<Tool> ChooseFallbackTool(int button, const math::Vec2& point) const;
    // Two-button and middle-button drags move the view one step at a time.
    bool PanStep(const input::DragEvent& event);
    void SelectByClick(const input::ClickEvent& event, const math::Vec2& point);
    void EraseSelectionByKey(const input::KeyEvent& event);

    script::AttribHandle<float> m_zoomFactor;
    script::AttribHandle<bool> m_trapUser;
    script::AttribHandle<bool> m_drawHingesWhenRunning;
    script::AttribHandle<bool> m_dragUndo;
    script::AttribHandle<int> m_level;
    script::AttribHandle<bool> m_allowDrawSelect;
    script::AttribHandle<bool> m_toolSpecificCursors;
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
    // The scene's update, the camera's, the scene drawer's, then the children's.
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
    math::real GetTwoPixels() const { return 2 * GetPixelSize(); }
    // The pointer in world coordinates, through the view the scene camera heads for.
    math::Vec2 GetMousePos() const;
    // The same through the grid.
    math::Vec2 GetSnappedMousePos() const { return m_grid.Snap(GetMousePos()); }
    const Grid& GetGrid() const { return m_grid; }
    // "minPointDist": the least spacing of a stroke's points, in screen centimetres.
    math::real GetMinPointDist() const { return m_minPointDist.Get(); }
    // "dragToolStrength": the softness of the drag tool's pin.
    math::real GetDragToolStrength() const { return m_dragToolStrength.Get(); }
    // "chainDensityFactor": the factor on the density of chain links.
    math::real GetChainDensityFactor() const { return m_chainDensityFactor.Get(); }
    // "language": the name of the language whose texts are shown.
    util::String GetLanguage() const { return m_language.Get(); }
    // "lineWidth": the width of drawn lines, in pixels.
    math::real GetLineWidth() const { return m_lineWidth.Get(); }
    // "fadeColor": the colour of the fading trail of earlier frames; black draws none.
    math::Vec3 GetFadeColor() const { return m_fadeColor.Get(); }
    // "waterColor": the water's colour, its alpha the water's opacity.
    math::Vec4 GetWaterColor() const { return m_waterColor.Get(); }
    // World units per screen centimetre, at "DPI" pixels per inch.
    math::real GetCentimeter() const;
    // The size of new joints: a screen centimetre.
    math::real GetCentimeter2() const { return GetCentimeter(); }
    // "borderWidth" (in screen centimetres) in world units.
    math::real GetBorderWidth() const;
    // "maxUndo": how many steps each of the undo service's stacks holds.
    unsigned GetMaxUndo() const { return m_maxUndo.Get(); }
    const script::AttribHandle<unsigned>& GetMaxUndoAttrib() const { return m_maxUndo; }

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
    void AddHistoryCommands();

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
    script::AttribHandle<unsigned> m_maxUndo;
    script::AttribHandle<float> m_minPointDist;
    script::AttribHandle<float> m_dragToolStrength;
    script::AttribHandle<float> m_chainDensityFactor;
    script::AttribHandle<float> m_dpi;
    Grid m_grid;
    std::unique_ptr<util::Random> m_random;
    std::vector<MirrorRequest> m_mirrorRequests;
    SceneDrawer m_sceneDrawer;
    bool m_startupDone = false;
    DebugDrawing m_debugDrawing;
};

} // namespace app
