/*
 * Draws a frame of the scene with fixed-function OpenGL. Draw culls the scene's entities into
 * m_visibleEntities, then DrawFrame clears the buffers, lays down the tinted last frame and the
 * background, switches from GUI to world coordinates and draws the entities, the overlays and the
 * active tool. Entities are stacked in z by one shared step: the visible ones, then the copies of
 * a clone preview, then the extra ones. A full frame ends with the scale bar and a copy of the
 * viewport into m_fadeTexture, which feeds the next frame's trail; a thumbnail stops before both.
 */
#include <GL/gl.h>

#include "app/SceneDrawer.h"

#include "app/App.h"
#include "app/Background.h"
#include "app/Camera.h"
#include "app/EntityDrawInfo.h"
#include "app/ExtraDraw.h"
#include "app/Group.h"
#include "app/Scene.h"
#include "app/ScreenTexture.h"
#include "app/Tools.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "math/Matrix4.h"
#include "physics/Simulation.h"
#include "physics/water/WaterSettings.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "util/LexCast.h"
#include "util/MarchingSquares.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <cmath>
#include <limits>

namespace app
{

using math::real;

namespace
{

const int kCtrl = 3;

// The group must not be null, as it is dereferenced unchecked.
bool Contains(const GroupPtr& group, const EntityPtr& entity)
{
    return group->m_entities.find(entity) != group->m_entities.end();
}

// Multiplies the model-view matrix by the 2D transform, through the GL table.
void MultMatrix(const math::Mat3& transform)
{
    // Mat4 is indexed row by row while OpenGL reads columns, so the array is transposed: the
    // element at row 0, column 3 goes from m[3] to columns[12].
    const math::Mat4 m = math::ToMat4(transform);
    float columns[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns[c * 4 + r] = m.m[r * 4 + c];
    rendering::GL().MultMatrixf(columns);
}

// The offset stands in the last column: (2, 5) gives the rows 1 0 2, 0 1 5 and 0 0 1.
math::Mat3 Translation(const math::Vec2& offset)
{
    return math::Mat3(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1);
}

void SetColor(const math::Vec4& color)
{
    rendering::Renderer::GetInstance()->SetColor(color);
}

// The test is exact, so the trail is off only when all three channels are 0.
bool IsBlack(const math::Vec3& color)
{
    return color.x == 0 && color.y == 0 && color.z == 0;
}

// The viewport's width and height in pixels.
void GetViewportSize(int& width, int& height)
{
    int viewport[4] = {0, 0, 0, 0};
    rendering::GL().GetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
}

// The screen texture, made anew when the viewport has outgrown it.
rendering::TexturePtr ScreenTextureFor(const rendering::TextureProxy& handle, int width, int height)
{
    rendering::TexturePtr texture = rendering::UsableTexture(handle);
    // The texture is looked up again after the reload, which may have replaced it. Its new size is
    // not tested here, so callers must work from the size it really has, and must expect null.
    if (texture && !HoldsViewport(*texture, width, height))
    {
        handle->ForceLoad();
        texture = rendering::UsableTexture(handle);
    }
    return texture;
}

rendering::TextureProxy ScreenTextureHandle()
{
    return rendering::TextureProxy(new util::Mentor<rendering::Texture>(&MakeScreenTexture));
}

} // namespace

// The visible box starts inside out, from plus to minus infinity, so it holds no point until the
// first Cull sets it. The fade and water field textures get a handle each, so reloading one leaves
// the other alone.
SceneDrawer::SceneDrawer(real isoLevel)
    : m_visibleBox(
          math::Vec2(std::numeric_limits<real>::infinity(), std::numeric_limits<real>::infinity()),
          math::Vec2(-std::numeric_limits<real>::infinity(),
                     -std::numeric_limits<real>::infinity())),
      m_useWaterShader(false), m_fadeTexture(ScreenTextureHandle()),
      m_metaTexture(ScreenTextureHandle()),
      m_waterShader(rendering::ShaderManager::GetInstance()->GetShader("water")),
      m_marchingSquares(new util::MarchingSquares(physics::g_waterSettings.radius,
                                                  4 * physics::g_waterSettings.radius, isoLevel))
{
}

// The members go in the reverse of their order, as for any class.
SceneDrawer::~SceneDrawer() = default;

// Drops the clone and transform previews only; m_extraDraw stays.
void SceneDrawer::DisengagePreviews()
{
    m_clonePreview.reset();
    m_transformPreview.reset();
}

void SceneDrawer::Update()
{
    const util::ProfileScope scope("SceneDrawer::Update");
    m_contacts = physics::Simulation::GetInstance()->GetContacts();
    m_waterSurface.clear();
}

// Fills m_visibleEntities in the order of the scene's list, which thereby becomes the drawing
// order. Members of a transform preview are kept even when the filter or the box would drop them,
// because the preview can move them into view from outside.
void SceneDrawer::Cull()
{
    {
        const util::ProfileScope scope("Culling");
        const Scene& scene = *Scene::GetInstance();
        m_visibleBox = scene.GetCamera().GetVisibleBox();
        m_visibleEntities.clear();
        for (const EntityPtr& entity : scene.m_entityList)
            if ((scene.PassesFilter(entity) && entity->IntersectsBox(m_visibleBox)) ||
                (m_transformPreview && Contains(m_transformPreview->group, entity)))
                m_visibleEntities.push_back(entity);
    }
    // Decided again at each cull, so switching shaders on or off takes effect with the next Draw.
    m_useWaterShader =
        rendering::ShaderManager::s_shadersOn && rendering::UsableShader(m_waterShader);
}

void SceneDrawer::Draw(bool thumbnail)
{
    const util::ProfileScope scope("SceneDrawer::Draw");
    Cull();
    // The list holds shared pointers, so it is emptied after the frame, also when drawing throws;
    // otherwise an entity removed from the scene would be kept alive until the next cull.
    try
    {
        DrawFrame(thumbnail);
    }
    catch (...)
    {
        m_visibleEntities.clear();
        throw;
    }
    m_visibleEntities.clear();
}

void SceneDrawer::DrawFrame(bool thumbnail)
{
    rendering::GLFunctions& gl = rendering::GL();
    const App& app = *App::GetInstance();
    const App::DrawSettings& settings = app.GetDrawSettings();
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    if (!particles.empty() && settings.metaWater.Get() && settings.gpuWater.Get())
        DrawMetaTex(particles);
    {
        const util::ProfileScope clear("glClear");
        // The last frame's attribute pop left depth writes off, which the clear would obey.
        gl.DepthMask(GL_TRUE);
        gl.ClearColor(0, 0, 0, 0);
        gl.ClearStencil(0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    gl.DepthMask(GL_FALSE);
    // These scopes put back the colour, the GL state and the matrix on every way out, the
    // thumbnail's early return and an exception included.
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    const rendering::MatrixScope matrix;
    SetColor(math::Vec4(1, 1, 1, 1));
    {
        const util::ProfileScope setup("Setup");
        gl.Enable(GL_TEXTURE_2D);
        gl.Enable(GL_BLEND);
        // The trail is added to a frame just cleared to zero; the usual alpha blending is set
        // again below, before the background.
        gl.BlendFunc(GL_ONE, GL_ONE);
        if (!IsBlack(app.GetFadeColor()))
            DrawFade();
    }
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    app.GetBackground().Draw(app.GetSize());
    DrawWater(particles);
    gl.DepthMask(GL_TRUE);
    // From here on drawing is in world coordinates; the background above was still given its size
    // in GUI units.
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    gl.LineWidth(app.GetLineWidth());
    gl.PointSize(settings.pointSize.Get());
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawEntities();
    DrawOverlays();
    DrawToolOverlay();
    if (settings.drawCables.Get())
        DrawConstraintDebug();
    // A thumbnail skips the capture too, so the next frame's trail still comes from the last full
    // frame.
    if (thumbnail)
        return;
    if (settings.drawScaleIndicator.Get())
        DrawScaleIndicator();
    // This comes last so that the copy holds everything drawn above, the scale bar included.
    if (!IsBlack(app.GetFadeColor()))
        CaptureFade();
}

// The last frame, tinted and moved, added to the cleared one: repeated every frame it leaves
// a fading, drifting trail.
void SceneDrawer::DrawFade()
{
    int vw = 0, vh = 0;
    GetViewportSize(vw, vh);
    const rendering::TexturePtr texture = ScreenTextureFor(m_fadeTexture, vw, vh);
    if (!texture)
        return;
    rendering::GLFunctions& gl = rendering::GL();
    const App& app = *App::GetInstance();
    const App::DrawSettings& settings = app.GetDrawSettings();
    const rendering::MatrixScope matrix;
    const math::Vec3 fade = app.GetFadeColor();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    // Only red, green and blue are tinted; alpha stays that of the current colour.
    renderer.SetColor(math::Vec4(fade.x, fade.y, fade.z, renderer.GetColor().w));
    texture->Bind();
    const real w = app.GetSize().x, h = app.GetSize().y;
    const math::Vec2 translate = settings.fadeTranslate.Get();
    const math::Vec2 scale = settings.fadeScale.Get();
    // The calls act on the quad in reverse order: its centre goes to the origin, it is scaled,
    // turned, put back and shifted last. Scaling and turning therefore work about the middle of
    // the window, not its corner.
    gl.Translatef(translate.x, translate.y, 0);
    gl.Translatef(w / 2, h / 2, 0);
    gl.Rotatef(settings.fadeRotate.Get(), 0, 0, 1);
    gl.Scalef(scale.x, scale.y, 1);
    gl.Translatef(-w / 2, -h / 2, 0);
    // The viewport fills only part of the texture: 800 x 600 in one of 1024 x 1024 gives u =
    // 0.78125 and v of about 0.586. OpenGL counts rows from the bottom while GUI y grows
    // downwards, so v is paired with y = 0.
    const real u = real(vw) / real(texture->GetWidth());
    const real v = real(vh) / real(texture->GetHeight());
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, v);
    gl.Vertex2f(0, 0);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(0, h);
    gl.TexCoord2f(u, 0);
    gl.Vertex2f(w, h);
    gl.TexCoord2f(u, v);
    gl.Vertex2f(w, 0);
    gl.End();
    // Unbound so that what is drawn next does not sample the last frame.
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// The finished frame for the next one's trail; only the viewport holds anything.
void SceneDrawer::CaptureFade()
{
    int vw = 0, vh = 0;
    GetViewportSize(vw, vh);
    // The copied size is clamped because even a reloaded texture may be smaller than the viewport;
    // without a usable texture nothing is captured.
    if (const rendering::TexturePtr texture = ScreenTextureFor(m_fadeTexture, vw, vh))
        texture->Copy(std::min(vw, int(texture->GetWidth())),
                      std::min(vh, int(texture->GetHeight())));
}

// The water's field and its drawing come with the water's own drawing.
void SceneDrawer::DrawMetaTex(const physics::ParticleList&) {}
void SceneDrawer::DrawWater(const physics::ParticleList&) {}

void SceneDrawer::DrawOverlays()
{
    const App::DrawSettings& settings = App::GetInstance()->GetDrawSettings();
    if (settings.drawSelectionOBB.Get())
        DrawSelectionOBB();
    if (settings.drawBodyCenters.Get())
        DrawBodyDebug();
    if (settings.drawParticleCenters.Get() || settings.drawParticleNeighbors.Get())
        DrawParticleDebug();
    if (settings.drawCollisions.Get())
        DrawContactDebug();
}

// The debug layers come with their own pass.
void SceneDrawer::DrawSelectionOBB() {}
void SceneDrawer::DrawBodyDebug() {}
void SceneDrawer::DrawParticleDebug() {}
void SceneDrawer::DrawContactDebug() {}
void SceneDrawer::DrawConstraintDebug() {}

// A bar in the lower right corner as long as the longest power of ten of metres that fits in
// ten screen centimetres, with its length over it; drawn in GUI units.
void SceneDrawer::DrawScaleIndicator()
{
    const App& app = *App::GetInstance();
    const real px = app.GetPixelSize(), cm = app.GetCentimeter(), lw = app.GetLineWidth();
    // With cm = 0.05, ten centimetres of screen span 0.5 m; its logarithm is about -0.3, floored
    // to -1, so the bar stands for 0.1 m.
    const real length = std::pow(real(10), std::floor(std::log10(10 * cm)));
    const rendering::MatrixScope matrix;
    // This cancels the world-to-GUI matrix that DrawFrame applied, so the coordinates below are
    // GUI units.
    MultMatrix(Scene::GetInstance()->GetCamera().GetGUIToWorld());
    const math::Vec2 end = app.GetSize() - math::Vec2(32, 32);
    // Dividing by px turns metres into GUI units, less one line width for the thickness of the end
    // ticks: 0.1 m with px = 0.001 and lw = 2 gives 100 - 2 = 98.
    const math::Vec2 start(end.x - (length - lw * px) / px, end.y);
    // Half the tick's height, since the tick reaches this far both above and below the bar.
    const real tick = real(0.4) * cm / px / 2;
    const rendering::KeepColor color;
    SetColor(math::Vec4(1, 1, 1, 1));
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_LINES);
    gl.Vertex2f(end.x, end.y - tick);
    gl.Vertex2f(end.x, end.y + tick);
    gl.Vertex2f(end.x, end.y);
    gl.Vertex2f(start.x, start.y);
    gl.Vertex2f(start.x, end.y - tick);
    gl.Vertex2f(start.x, end.y + tick);
    gl.End();
    const util::String label = util::ToString(float(length), 3) + " m";
    const gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
    const gui::TextFormat text = gui::FontFormater::FormatText(style, label, 0);
    gui::FontFormater::DrawString(
        style, math::Vec2(end.x - text.width - 6, end.y - text.height - 6), label, 0);
}

void SceneDrawer::DrawToolOverlay()
{
    SetColor(math::Vec4(1, 1, 1, 1));
    const rendering::KeepColor color;
    // The tool may change GL state freely while it draws, as the scope restores it afterwards.
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    const ToolPtr tool = Tools::GetInstance()->GetActiveTool();
    if (tool)
        tool->Draw(DrawInfo());
}

void SceneDrawer::DrawEntities()
{
    const util::ProfileScope scope("DrawEntities");
    UpdateHighlights();
    const rendering::KeepColor color;
    // Each entity moves z on by one step, and the spare 5 keep the total below 1: five entities
    // give a step of 0.1, so the last lies at 0.5 and the closing step ends at 0.6.
    const real step = 1 / real(CountDrawnEntities() + 5);
    rendering::GLFunctions& gl = rendering::GL();
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    const EntityDrawInfo plain;
    DrawVisibleEntities(plain, step);
    DrawClones(plain, step);
    DrawExtraEntities(plain, step);
    // One more step puts what follows on a layer of its own beyond the last entity.
    gl.Translatef(0, 0, step);
    gl.Disable(GL_DEPTH_TEST);
}

// The pointer's pick stands out while the simulation is stopped; with the pointer over a
// window the last frame's flags stay.
void SceneDrawer::UpdateHighlights()
{
    if (!App::GetInstance()->IsMouseOver())
        return;
    const util::ProfileScope scope("Mouse-over");
    if (physics::Simulation::GetInstance()->m_running.Get())
    {
        for (const EntityPtr& entity : m_visibleEntities)
            entity->m_highlighted = false;
        return;
    }
    GroupPtr picked;
    {
        const util::ProfileScope finding("Finding highlight");
        picked = Scene::GetInstance()->GetClickGroup(App::GetInstance()->GetMousePos(), false);
    }
    // Only visible entities are updated; one out of view keeps its old flag until it is visible
    // again.
    for (const EntityPtr& entity : m_visibleEntities)
        entity->m_highlighted = Contains(picked, entity);
}

// An upper bound is enough for the step: an extra group that turns out not to be drawable is
// counted all the same.
size_t SceneDrawer::CountDrawnEntities() const
{
    size_t count = m_visibleEntities.size();
    if (m_clonePreview)
        count += m_clonePreview->group->m_entities.size();
    if (m_extraDraw)
        count += m_extraDraw->m_entities.size();
    return count;
}

// False for a transform with determinant 0, which Inverted could not handle. The warning is logged
// once; the caller's flag holds back repeats until an invertible transform clears it, so a preview
// that stays singular does not log every frame.
bool SceneDrawer::CanDrawThrough(const math::Mat3& transform, bool& reported)
{
    if (math::Determinant(transform) != 0)
    {
        reported = false;
        return true;
    }
    if (!reported)
        logging::Log(logging::LOG_WARNING,
                     "A preview under a transform without an inverse is not drawn");
    reported = true;
    return false;
}

void SceneDrawer::DrawVisibleEntities(const EntityDrawInfo& plain, real step)
{
    EntityDrawInfo preview = plain;
    bool previewDrawn = false;
    // The mode tells an entity why it is drawn: 1 under the transform preview, 2 as a clone, 3 as
    // an extra entity, and the default for plain drawing.
    if (m_transformPreview)
    {
        previewDrawn = CanDrawThrough(m_transformPreview->transform, m_reportedSingularPreview);
        preview.mode = 1;
        preview.transform = m_transformPreview->transform;
        if (previewDrawn)
            preview.inverseTransform = math::Inverted(preview.transform);
    }
    const Group& selection = *Scene::GetInstance()->m_selection;
    const bool ctrl = input::Input::GetInstance()->IsModifierDown(kCtrl);
    static util::Profiler2::Section s_section("Entity::Draw");
    for (const EntityPtr& entity : m_visibleEntities)
    {
        const util::SectionTimer timer(s_section);
        // The step is taken before the skip below, so the other entities keep their layers when
        // the preview cannot be drawn.
        rendering::GL().Translatef(0, 0, step);
        // An original in the clone preview does not show as selected, leaving that look to its
        // copies, unless ctrl is held.
        entity->m_selected = selection.m_entities.find(entity) != selection.m_entities.end() &&
                             (!m_clonePreview || !Contains(m_clonePreview->group, entity) || ctrl);
        if (m_transformPreview && Contains(m_transformPreview->group, entity))
        {
            if (!previewDrawn)
                continue;
            // The scope opens after the z step, so leaving it drops the preview's transform but
            // keeps the stacking.
            const rendering::MatrixScope matrix;
            MultMatrix(preview.transform);
            entity->Draw(preview);
        }
        else
            entity->Draw(plain);
    }
}

void SceneDrawer::DrawClones(const EntityDrawInfo& plain, real step)
{
    if (!m_clonePreview)
        return;
    const math::Vec2 offset = m_clonePreview->offset;
    EntityDrawInfo record = plain;
    record.mode = 2;
    record.transform = Translation(offset);
    record.inverseTransform = Translation(-offset);
    static util::Profiler2::Section s_section("Entity::Draw clone");
    for (const EntityPtr& copy : m_clonePreview->copies)
    {
        const util::SectionTimer timer(s_section);
        copy->m_selected = true;
        // The offset is taken back after drawing but the z step is not, so each copy lies one
        // layer beyond the one before.
        rendering::GL().Translatef(offset.x, offset.y, step);
        copy->Draw(record);
        rendering::GL().Translatef(-offset.x, -offset.y, 0);
    }
}

void SceneDrawer::DrawExtraEntities(const EntityDrawInfo& plain, real step)
{
    // Extra entities have a flag of their own, so a warning about them does not silence one about
    // the transform preview.
    if (!m_extraDraw || !CanDrawThrough(m_extraDraw->m_transform, m_reportedSingularExtra))
        return;
    EntityDrawInfo record = plain;
    record.mode = 3;
    record.transform = m_extraDraw->m_transform;
    record.inverseTransform = math::Inverted(record.transform);
    static util::Profiler2::Section s_section("Entity::Draw extra entity");
    for (const EntityPtr& entity : m_extraDraw->m_entities)
    {
        const util::SectionTimer timer(s_section);
        entity->m_selected = false;
        rendering::GL().Translatef(0, 0, step);
        // As with the preview, only the transform is undone here; the z step above remains for the
        // next entity.
        const rendering::MatrixScope matrix;
        MultMatrix(record.transform);
        entity->Draw(record);
    }
}

} // namespace app
