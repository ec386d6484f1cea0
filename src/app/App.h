#pragma once

#include "app/AppGUI.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/Entity.h"
#include "app/scene/Grid.h"
#include "app/scene/SceneDrawer.h"
#include "gui/Component.h"
#include "input/ButtonInput.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/Attributes.h"
#include "script/TypedAttributes.h"
#include "util/HashMap_Closed.h"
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

// "App": the application object and the global settings. A component that fills the GUI
// root's application layer below the windows, with the background and the application GUI as
// its children (also its script children "Background" and "GUI"); it updates the scene once
// per frame and draws the world beneath the windows. Main thread only.
class App : public gui::Component, public util::Singleton<App>, public Shell
{
public:
    // Reached first inside the scene's construction: of the half-built scene only the camera
    // is touched, and nothing here needs GL or the GUI root.
    App();
    ~App() override;

    // The world, through the scene drawer.
    void DrawComp() override;
    // The children, the arrow keys' panning, the scene, the camera, the scene drawer, then the
    // mirror requests of the frame.
    void Update(math::real dt) override;
    // Records the key for IsKeyDown, which the arrow panning asks, then hands it on: a
    // delegator alone keeps no key states.
    void OnKey(const input::KeyEvent& event) override;

    SceneDrawer& GetSceneDrawer() override { return m_sceneDrawer; }
    AppGUI& GetGUI() const { return *m_appGUI; }
    Background& GetBackground() const override { return *m_background; }
    // "Forces": how force arrows are drawn, kept by the application GUI.
    ForceRenderingAttribs& GetForces() const { return m_appGUI->GetForces(); }
    const Grid& GetGrid() const override { return *m_grid; }

    // A random colour for a new entity that stands out against the sky, opaque.
    math::Vec4 GetNewColor() override;
    // The generator behind the colours and the boolean tools' jitter; tests seed their own.
    util::Random& GetRandom() override { return *m_random; }
    void SetRandom(std::unique_ptr<util::Random> random);

    // World units per GUI pixel at the scene camera's present view. None of the sizes below
    // is cached: each follows a zoom at once.
    math::real GetPixelSize() const override;
    math::real GetTwoPixels() const override { return 2 * GetPixelSize(); }
    // World units per screen centimetre, at "DPI" pixels per inch, in single precision.
    math::real GetCentimeter() const override;
    // The size of new joints: a screen centimetre.
    math::real GetCentimeter2() const override { return GetCentimeter(); }
    // "borderWidth" (in screen centimetres) in world units.
    math::real GetBorderWidth() const override;
    // The pointer in world coordinates, through the view the scene camera heads for.
    math::Vec2 GetMousePos() const override;
    // The same through the grid.
    math::Vec2 GetSnappedMousePos() const override;
    math::Vec2 GetAppSize() const override { return GetSize(); }
    bool IsMouseOverApp() const override { return IsMouseOver(); }
    math::Vec2 GetViewSize() const override;
    math::Mat3 GetGUIToWorld() const override;
    math::BoundingBox2 GetVisibleBox() const override;
    math::Vec4 GetSkyColor() const override;
    const math::Vec2List& GetWaterSurface() override;
    script::ClassObject& GetAppObject() override { return *this; }
    script::ClassObject& GetGUIObject() override;

    // The settings of "App" and of its "GUI", which the application and its GUI publish.
    const Settings& GetSettings() const { return m_settings; }
    // Each the setting of the same name.
    util::String GetLanguage() const { return m_settings.GetLanguage(); }
    math::real GetLineWidth() const { return m_settings.GetLineWidth(); }
    math::real GetPointSize() const { return m_settings.GetPointSize(); }
    bool GetDrawOBBs() const { return m_settings.GetDrawOBBs(); }
    bool GetDrawMapOBBs() const { return m_settings.GetDrawMapOBBs(); }
    bool GetDrawBCs() const { return m_settings.GetDrawBCs(); }
    bool GetDrawSelectionOBB() const { return m_settings.GetDrawSelectionOBB(); }
    bool GetDrawVertices() const { return m_settings.GetDrawVertices(); }
    bool GetDrawCollisions() const { return m_settings.GetDrawCollisions(); }
    bool GetDrawBodyCenters() const { return m_settings.GetDrawBodyCenters(); }
    bool GetDrawParticleCenters() const { return m_settings.GetDrawParticleCenters(); }
    bool GetDrawParticleNeighbors() const { return m_settings.GetDrawParticleNeighbors(); }
    math::Vec3 GetFadeColor() const { return m_settings.GetFadeColor(); }
    math::Vec2 GetFadeScale() const { return m_settings.GetFadeScale(); }
    math::Vec2 GetFadeTranslate() const { return m_settings.GetFadeTranslate(); }
    math::real GetFadeRotate() const { return m_settings.GetFadeRotate(); }
    math::real GetMinPointDist() const { return m_settings.GetMinPointDist(); }
    bool IsAutosaveEnabled() const { return m_settings.IsAutosaveEnabled(); }
    math::real GetAutosaveTime() const { return m_settings.GetAutosaveTime(); }
    bool GetMetaWater() const { return m_settings.GetMetaWater(); }
    bool GetGpuWater() const { return m_settings.GetGpuWater(); }
    math::real GetWaterElongation() const { return m_settings.GetWaterElongation(); }
    math::real GetWaterMaxElongation() const { return m_settings.GetWaterMaxElongation(); }
    math::real GetMetaCutoff() const { return m_settings.GetMetaCutoff(); }
    math::Vec4 GetWaterColor() const { return m_settings.GetWaterColor(); }
    math::real GetWaterRefractiveIndex() const { return m_settings.GetWaterRefractiveIndex(); }
    unsigned GetMaxUndo() const { return m_settings.GetMaxUndo(); }
    math::real GetChainDensityFactor() const { return m_settings.GetChainDensityFactor(); }
    math::real GetDragToolStrength() const { return m_settings.GetDragToolStrength(); }
    math::real GetLaserWidth() const { return m_settings.GetLaserWidth(); }
    int GetNumColorsInRainbow() const { return m_settings.GetNumColorsInRainbow(); }
    math::real GetLaserSuperBoost() const { return m_settings.GetLaserSuperBoost(); }
    bool GetDrawScaleIndicator() const { return m_settings.GetDrawScaleIndicator(); }
    bool GetDrawCables() const { return m_settings.GetDrawCables(); }
    const script::AttribHandle<unsigned>& GetMaxUndoAttrib() const
    {
        return m_settings.GetMaxUndoAttrib();
    }

    // The entities whose mirror chords fired, gathered by chord (equal key sets and toggle
    // flags share one set); the next update mirrors each set as one group and empties the table.
    using MirrorRequestTable =
        util::HashMap_Closed<input::ButtonInput, EntitySet, input::ButtonInput::Hasher>;
    void RequestMirror(const input::ButtonInput& chord, const EntityPtr& entity) override;
    const MirrorRequestTable& GetMirrorRequests() const { return m_mirrorRequests; }

    // A clone being dragged and a scale not yet applied, which the scene drawer shows (its
    // m_clonePreview and m_transformPreview); a clear drops both.
    void DropEditPreviews() override { m_sceneDrawer.DisengagePreviews(); }

    // The application GUI's half of the shell, handed to it.
    gui::Component& GetGUIComponent() override;
    void LoadScene(util::String& path, bool quiet) override;
    void SaveScene(util::String& path, bool quiet) override;
    void ShowLoadingMessage() override;
    void AddWindow(const WidgetPtr& window) override;
    gui::ComponentPtr GetWindowLayer() const override;
    void RemoveWindow(const gui::ComponentPtr& window) override;
    WidgetList GetWidgets() const override;
    WidgetPtr FindWidget(const util::String& widgetID) const override;
    void CloseWidget(const util::String& widgetID) override;
    bool AreWidgetsVisible() const override;
    void SetWidgetsVisible(bool visible) override;
    void CloseMenus() override;
    void AddPopup(const gui::ComponentPtr& popup) override;
    int GetLevel() const override;
    void MakeSliderUndoable(const util::SharedPtr<gui::LabeledSlider>& slider) override;
    void RefreshEntityOptions() override;
    void InvertSelection() override;
    void EraseWater() override;
    void SetWindowMode() override;
    bool ShouldDrawJoints() const override;

    // A first run's start-up is done: the windows of the menu bar take their start layout.
    void StartupDone();
    bool IsStartupDone() const { return m_startupDone; }
    // The windows and menus built anew, with the texts of the current language.
    void RebuildGUI();
    // The scene saved quietly as the on-exit scene, then the autosave scene deleted, also
    // after a failed save: a normal exit leaves no autosave to recover.
    void SaveOnExit();
    // "Step": one simulation step, an undoable step "UndoStep".
    void Step();

private:
    void AddCommands();
    void AddChildren();
    void InstallSeams();
    void LoadLanguage();
    void OnScreenshotsWithAlphaChanged();
    void PanByArrowKeys(math::real dt);
    void ServeMirrorRequests();

    Settings m_settings;
    util::SharedPtr<Background> m_background;
    AppGUIPtr m_appGUI;
    std::unique_ptr<util::Random> m_random;
    MirrorRequestTable m_mirrorRequests;
    SceneDrawer m_sceneDrawer;
    util::SharedPtr<Grid> m_grid;
    bool m_startupDone = false;
};

// Too close to tell apart: luminances (util::Luminance) less than 0.2 apart, or else RGB
// triples less than 0.2 apart. A NaN makes nothing too similar.
bool ColorsTooSimilar(const math::Vec3& a, const math::Vec3& b);
// util::RandomColor from the application's generator.
math::Vec3 RandomColor(App& app);

} // namespace app
