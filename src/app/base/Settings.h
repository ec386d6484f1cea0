#pragma once

#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/TypedAttributes.h"

#include <cstdint>

namespace app
{

// The settings of "App" and of its "GUI", each read through a getter named after its
// attribute. The attributes belong to the application and its GUI, which create them here in
// their published order, so that scripts, "config.cfg" and scene files see them as before;
// the code below the shell reads them through GetSettings(). Main thread only.
class Settings
{
public:
    // "App"'s attributes, created on the application object.
    explicit Settings(script::ClassObject* app);
    // "GUI"'s, created on the application GUI while it is built; none before.
    void CreateGUIAttribs(script::ClassObject* gui);

    util::String GetLanguage() const { return m_language.Get(); }
    // Lines and points of the world, in pixels.
    math::real GetLineWidth() const { return m_lineWidth.Get(); }
    math::real GetPointSize() const { return m_pointSize.Get(); }
    // The debug layers of the polygons and of the scene drawer.
    bool GetDrawOBBs() const { return m_drawOBBs.Get(); }
    bool GetDrawMapOBBs() const { return m_drawMapOBBs.Get(); }
    bool GetDrawBCs() const { return m_drawBCs.Get(); }
    bool GetDrawSelectionOBB() const { return m_drawSelectionOBB.Get(); }
    bool GetDrawVertices() const { return m_drawVertices.Get(); }
    bool GetDrawCollisions() const { return m_drawCollisions.Get(); }
    bool GetDrawBodyCenters() const { return m_drawBodyCenters.Get(); }
    bool GetDrawParticleCenters() const { return m_drawParticleCenters.Get(); }
    bool GetDrawParticleNeighbors() const { return m_drawParticleNeighbors.Get(); }
    // The fading trail of earlier frames; black draws none. The last frame is shrunk by the
    // scale about the view's centre, turned by the angle in degrees and moved by the
    // translation in GUI units.
    math::Vec3 GetFadeColor() const { return m_fadeColor.Get(); }
    math::Vec2 GetFadeScale() const { return m_fadeScale.Get(); }
    math::Vec2 GetFadeTranslate() const { return m_fadeTranslate.Get(); }
    math::real GetFadeRotate() const { return m_fadeRotate.Get(); }
    // The least spacing of a stroke's points, in screen centimetres.
    math::real GetMinPointDist() const { return m_minPointDist.Get(); }
    // Pixels per inch of the screen, which makes a screen centimetre.
    math::real GetDPI() const { return m_DPI.Get(); }
    // The water's looks: metaballs, on the GPU; the field sprites' stretch along the velocity
    // per unit of speed, and its bound; the surface's threshold; the colour, its alpha the
    // water's opacity; the index the laser beams bend by in water.
    bool GetMetaWater() const { return m_metaWater.Get(); }
    bool GetGpuWater() const { return m_gpuWater.Get(); }
    math::real GetWaterElongation() const { return m_waterElongation.Get(); }
    math::real GetWaterMaxElongation() const { return m_waterMaxElongation.Get(); }
    math::real GetMetaCutoff() const { return m_metaCutoff.Get(); }
    math::Vec4 GetWaterColor() const { return m_waterColor.Get(); }
    math::real GetWaterRefractiveIndex() const { return m_waterRefractiveIndex.Get(); }
    // "borderWidth", in screen centimetres.
    math::real GetBorderWidthCm() const { return m_borderWidth.Get(); }
    // How many steps each of the undo service's stacks holds.
    unsigned GetMaxUndo() const { return m_maxUndo.Get(); }
    const script::AttribHandle<unsigned>& GetMaxUndoAttrib() const { return m_maxUndo; }
    // "maxUndoMB": what the two stacks may hold together, in bytes. The user's value: a scene
    // may set it too, but the history outlives the scene.
    uint64_t GetMaxUndoBytes() const;
    const script::AttribHandle<unsigned>& GetMaxUndoMBAttrib() const { return m_maxUndoMB; }
    // "autosaveEnable" and its period "autosaveTime" in seconds.
    bool IsAutosaveEnabled() const { return m_autosaveEnable.Get(); }
    math::real GetAutosaveTime() const { return m_autosaveTime.Get(); }
    // The factor on the density of chain links; the softness of the drag tool's pin.
    math::real GetChainDensityFactor() const { return m_chainDensityFactor.Get(); }
    math::real GetDragToolStrength() const { return m_dragToolStrength.Get(); }
    // The laser beams: width per half length of the pen's body, the hues into which light
    // that is not fully saturated splits at a surface, a factor on every beam's brightness.
    math::real GetLaserWidth() const { return m_laserWidth.Get(); }
    int GetNumColorsInRainbow() const { return m_numColorsInRainbow.Get(); }
    math::real GetLaserSuperBoost() const { return m_laserSuperBoost.Get(); }
    bool GetDrawScaleIndicator() const { return m_drawScaleIndicator.Get(); }
    bool GetDrawCables() const { return m_drawCables.Get(); }
    // The attributes whose changes the shell follows.
    const script::AttribHandle<util::String>& GetLanguageAttrib() const { return m_language; }
    const script::AttribHandle<bool>& GetHQPolygonsAttrib() const { return m_HQPolygons; }
    const script::AttribHandle<bool>& GetScreenshotsWithAlphaAttrib() const
    {
        return m_screenshotsWithAlpha;
    }

    // "GUI": "zoomFactor", one wheel notch or zoom step zooms by 2 to this power.
    math::real GetZoomFactor() const { return m_zoomFactor.Get(); }
    bool GetDrawHingesWhenRunning() const { return m_drawHingesWhenRunning.Get(); }
    // "dragUndo": a drag of the drag tool is an undo step.
    bool IsDragUndoOn() const { return m_dragUndo.Get(); }
    bool IsUserTrapped() const { return m_trapUser.Get(); }
    const script::AttribHandle<bool>& GetTrapUserAttrib() const { return m_trapUser; }
    // "level": 1 simple, 2 medium, 3 advanced.
    int GetLevel() const { return m_level.Get(); }
    const script::AttribHandle<int>& GetLevelAttrib() const { return m_level; }
    // The outline generator of textures: tolerance, least area, shrink.
    math::real GetGeomGenTolerance() const { return m_geomGenTolerance.Get(); }
    math::real GetGeomGenMinArea() const { return m_geomGenMinArea.Get(); }
    math::real GetGeomGenShrink() const { return m_geomGenShrink.Get(); }
    // "useHSL": colour choosers offer lightness instead of value.
    bool IsHSLUsed() const { return m_useHSL.Get(); }
    // "allowDrawSelect": a drawn shape that encloses entities selects them.
    bool IsDrawSelectAllowed() const { return m_allowDrawSelect.Get(); }
    // "toolSpecificCursors": the active tool's cursor or icon at the pointer.
    bool AreToolCursorsOn() const { return m_toolSpecificCursors.Get(); }

private:
    script::AttribHandle<util::String> m_language;
    script::AttribHandle<float> m_lineWidth;
    script::AttribHandle<float> m_pointSize;
    script::AttribHandle<bool> m_drawOBBs;
    script::AttribHandle<bool> m_drawMapOBBs;
    script::AttribHandle<bool> m_drawBCs;
    script::AttribHandle<bool> m_drawSelectionOBB;
    script::AttribHandle<bool> m_drawVertices;
    script::AttribHandle<bool> m_drawCollisions;
    script::AttribHandle<bool> m_drawBodyCenters;
    script::AttribHandle<bool> m_drawParticleCenters;
    script::AttribHandle<bool> m_drawParticleNeighbors;
    script::AttribHandle<math::Vec3> m_selectColor;
    script::AttribHandle<math::Vec3> m_fadeColor;
    script::AttribHandle<math::Vec2> m_fadeScale;
    script::AttribHandle<math::Vec2> m_fadeTranslate;
    script::AttribHandle<float> m_fadeRotate;
    script::AttribHandle<float> m_minPointDist;
    script::AttribHandle<float> m_maxPointDist;
    script::AttribHandle<float> m_DPI;
    script::AttribHandle<bool> m_metaWater;
    script::AttribHandle<bool> m_gpuWater;
    script::AttribHandle<int> m_maxSPHSpawn;
    script::AttribHandle<float> m_waterElongation;
    script::AttribHandle<float> m_waterMaxElongation;
    script::AttribHandle<float> m_metaCutoff;
    script::AttribHandle<math::Vec4> m_waterColor;
    script::AttribHandle<float> m_waterFanceyFactor;
    script::AttribHandle<float> m_waterRefractiveIndex;
    script::AttribHandle<float> m_borderWidth;
    script::AttribHandle<unsigned> m_maxUndo;
    script::AttribHandle<unsigned> m_maxUndoMB;
    script::AttribHandle<float> m_autosaveTime;
    script::AttribHandle<bool> m_autosaveEnable;
    script::AttribHandle<float> m_chainDensityFactor;
    script::AttribHandle<float> m_dragToolStrength;
    // The rendering flag itself, mirrored both ways like the resource manager's.
    script::AttribHandle<bool> m_HQPolygons;
    script::AttribHandle<float> m_laserWidth;
    script::AttribHandle<int> m_numColorsInRainbow;
    script::AttribHandle<float> m_laserSuperBoost;
    script::AttribHandle<bool> m_showGravityField;
    script::AttribHandle<bool> m_scaleGravityField;
    script::AttribHandle<bool> m_drawScaleIndicator;
    script::AttribHandle<bool> m_drawCables;
    script::AttribHandle<bool> m_screenshotsWithAlpha;

    script::AttribHandle<float> m_zoomFactor;
    script::AttribHandle<bool> m_drawHingesWhenRunning;
    script::AttribHandle<bool> m_dragUndo;
    script::AttribHandle<bool> m_trapUser;
    script::AttribHandle<int> m_level;
    script::AttribHandle<float> m_geomGenTolerance;
    script::AttribHandle<float> m_geomGenMinArea;
    script::AttribHandle<float> m_geomGenShrink;
    script::AttribHandle<bool> m_useHSL;
    script::AttribHandle<bool> m_allowDrawSelect;
    script::AttribHandle<bool> m_toolSpecificCursors;
};

// The application's settings; the first use makes the application, as GetShell() does.
const Settings& GetSettings();

} // namespace app
