/*
 * Creates the script attributes behind the settings and keeps a handle to each, so a getter reads
 * the value the attribute has at that moment. This takes two stages: the constructor puts the
 * first set on the application object, and CreateGUIAttribs later fills the remaining handles from
 * the GUI object. Most are plain attributes, but trapUser refuses writes from scene code and
 * HQPolygons mirrors a rendering flag. The undo memory limit is stored like the others, yet read
 * as the user's value.
 */
#include "app/base/Settings.h"

#include "rendering/Texture.h"
#include "script/ClassObject.h"
#include "script/MirroredAttributes.h"
#include "script/SceneCode.h"
#include "script/Settings.h"
#include "script/UserValues.h"
#include "script/ValueConversions.h"

namespace app
{

namespace
{

// A downloaded scene must not take away the user's way out: scene code cannot set it, the
// configuration files and the console can.
class TrapUserAttrib : public script::Attrib<bool>
{
public:
    TrapUserAttrib() : script::Attrib<bool>("trapUser", false) {}

    using script::Attrib<bool>::SetValue;
    // This overload would hide the base's other SetValue overloads, hence the using declaration
    // above it. Whether a write is refused depends on scene code running at that moment, not on
    // who owns the attribute.
    void SetValue(const script::ObjectPtr& value) override
    {
        if (script::SceneCode::IsRunning())
        {
            // Puts the script value back to the one in use.
            script::AbstractAttrib::SetValue(script::ToObject(GetValue()));
            // Thrown last, because nothing after it would run: by now the script value is
            // restored, and the typed value was never touched.
            THROW(script::ScriptException, "Refused trapUser in scene code");
        }
        script::Attrib<bool>::SetValue(value);
    }
};

script::AttribHandle<bool> CreateTrapUser(script::ClassObject* owner)
{
    // The handle is built by hand around the derived attribute; a plain Attrib<bool> would lack
    // the refusal.
    const script::AttribHandle<bool> handle(
        script::AttribHandle<bool>::AttribPtr(new TrapUserAttrib));
    // The owner gets the same object the handle holds, so a script's write shows in
    // IsUserTrapped().
    owner->AddVariable(script::VariablePtr(handle.GetPtr()));
    return handle;
}

// Some 80 steps of a scene of 2 000 boxes; a quarter of what the entity budget allows.
const unsigned kDefaultMaxUndoMB = 512;

} // namespace

// C++ initialises members in the order the class declares them, not in the order of this list, so
// the declarations in the header decide the order in which the attributes are created. A new
// setting needs the same place in both, and moving a declaration changes the published order.
Settings::Settings(script::ClassObject* app)
    : m_language(script::CreateAttrib(app, "language", util::String("English"))),
      m_lineWidth(script::CreateAttrib(app, "lineWidth", 3.0f)),
      m_pointSize(script::CreateAttrib(app, "pointSize", 3.0f)),
      m_drawOBBs(script::CreateAttrib(app, "drawOBBs", false)),
      m_drawMapOBBs(script::CreateAttrib(app, "drawMapOBBs", false)),
      m_drawBCs(script::CreateAttrib(app, "drawBCs", false)),
      m_drawSelectionOBB(script::CreateAttrib(app, "drawSelectionOBB", false)),
      m_drawVertices(script::CreateAttrib(app, "drawVertices", false)),
      m_drawCollisions(script::CreateAttrib(app, "drawCollisions", false)),
      m_drawBodyCenters(script::CreateAttrib(app, "drawBodyCenters", false)),
      m_drawParticleCenters(script::CreateAttrib(app, "drawParticleCenters", false)),
      m_drawParticleNeighbors(script::CreateAttrib(app, "drawParticleNeighbors", false)),
      m_selectColor(script::CreateAttrib(app, "selectColor", math::Vec3(1, 0.5f, 0.5f))),
      m_fadeColor(script::CreateAttrib(app, "fadeColor", math::Vec3(0, 0, 0))),
      m_fadeScale(script::CreateAttrib(app, "fadeScale", math::Vec2(0.95f, 0.95f))),
      m_fadeTranslate(script::CreateAttrib(app, "fadeTranslate", math::Vec2(0, 0))),
      m_fadeRotate(script::CreateAttrib(app, "fadeRotate", 0.0f)),
      m_minPointDist(script::CreateAttrib(app, "minPointDist", 0.15f)),
      m_maxPointDist(script::CreateAttrib(app, "maxPointDist", 0.5f)),
      m_DPI(script::CreateAttrib(app, "DPI", 86.0f)),
      m_metaWater(script::CreateAttrib(app, "metaWater", true)),
      m_gpuWater(script::CreateAttrib(app, "gpuWater", true)),
      m_maxSPHSpawn(script::CreateAttrib(app, "maxSPHSpawn", 10000)),
      m_waterElongation(script::CreateAttrib(app, "waterElongation", 0.05f)),
      m_waterMaxElongation(script::CreateAttrib(app, "waterMaxElongation", 2.0f)),
      m_metaCutoff(script::CreateAttrib(app, "metaCutoff", 0.5f)),
      m_waterColor(script::CreateAttrib(app, "waterColor", math::Vec4(0.1f, 0.1f, 1, 0.7f))),
      m_waterFanceyFactor(script::CreateAttrib(app, "waterFanceyFactor", 10.0f)),
      m_waterRefractiveIndex(script::CreateAttrib(app, "waterRefractiveIndex", 1.33f)),
      m_borderWidth(script::CreateAttrib(app, "borderWidth", 0.1f)),
      m_maxUndo(script::CreateAttrib(app, "maxUndo", 35u)),
      m_maxUndoMB(script::CreateAttrib(app, "maxUndoMB", kDefaultMaxUndoMB)),
      m_autosaveTime(script::CreateAttrib(app, "autosaveTime", 300.0f)),
      m_autosaveEnable(script::CreateAttrib(app, "autosaveEnable", true)),
      m_chainDensityFactor(script::CreateAttrib(app, "chainDensityFactor", 1.0f)),
      m_dragToolStrength(script::CreateAttrib(app, "dragToolStrength", 0.25f)),
      m_HQPolygons(
          script::CreateMirror(app, "HQPolygons", rendering::g_textureSettings.hqPolygons, false)),
      m_laserWidth(script::CreateAttrib(app, "laserWidth", 0.2f)),
      m_numColorsInRainbow(script::CreateAttrib(app, "numColorsInRainbow", 12)),
      m_laserSuperBoost(script::CreateAttrib(app, "laserSuperBoost", 1.0f)),
      m_showGravityField(script::CreateAttrib(app, "showGravityField", false)),
      m_scaleGravityField(script::CreateAttrib(app, "scaleGravityField", false)),
      m_drawScaleIndicator(script::CreateAttrib(app, "drawScaleIndicator", true)),
      m_drawCables(script::CreateAttrib(app, "drawCables", false)),
      m_screenshotsWithAlpha(script::CreateAttrib(app, "screenshotsWithAlpha", false))
{
}

uint64_t Settings::GetMaxUndoBytes() const
{
    const unsigned megabytes =
        script::ObjectToValue<unsigned>(script::UserValueOf(*m_maxUndoMB.GetPtr()));
    // Widened before the shift: 512 gives 536 870 912 bytes, while 4096 shifted in 32 bits would
    // wrap to 0.
    return uint64_t(megabytes) << 20;
}

// Until this has run, the handles below are bound to no attribute, so getters such as GetLevel()
// must wait for it. Here the order of the statements is the order of creation.
void Settings::CreateGUIAttribs(script::ClassObject* gui)
{
    // At 0.2 one step zooms by 2 to the power 0.2, about 1.15, so five steps double the scale.
    m_zoomFactor = script::CreateAttrib(gui, "zoomFactor", 0.2f);
    m_drawHingesWhenRunning = script::CreateAttrib(gui, "drawHingesWhenRunning", true);
    m_dragUndo = script::CreateAttrib(gui, "dragUndo", true);
    m_trapUser = CreateTrapUser(gui);
    m_level = script::CreateAttrib(gui, "level", 2);
    m_geomGenTolerance = script::CreateAttrib(gui, "geomGenTolerance", 1.2f);
    // An area, written as the square of a side of 0.03, which makes 0.0009.
    m_geomGenMinArea = script::CreateAttrib(gui, "geomGenMinArea", 0.03f * 0.03f);
    m_geomGenShrink = script::CreateAttrib(gui, "geomGenShrink", 0.0033f);
    m_useHSL = script::CreateAttrib(gui, "useHSL", false);
    m_allowDrawSelect = script::CreateAttrib(gui, "allowDrawSelect", true);
    m_toolSpecificCursors = script::CreateAttrib(gui, "toolSpecificCursors", true);
}

} // namespace app
