#include <GL/gl.h>

#include "app/scene/SceneDrawer.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/MultMatrix.h"
#include "app/entities/ScreenTexture.h"
#include "app/entities/WaterSprites.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/ExtraDraw.h"
#include "app/scene/Overlays.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawerHelpers.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "physics/Simulation.h"
#include "physics/water/WaterSettings.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "util/MarchingSquares.h"
#include "util/Profiler.h"

#include <limits>

// The frame and the order of its passes; the water, the entities and the debug layers draw
// in SceneDrawerWater.cpp, SceneDrawerEntities.cpp and SceneDrawerDebug.cpp.
namespace app
{

using math::real;
using scene_drawing::Contains;
using scene_drawing::CopyViewport;
using scene_drawing::DrawScreenQuad;
using scene_drawing::ScreenTextureFor;
using scene_drawing::SetColor;

namespace
{

// How many entities ahead the culling fetches.
const size_t kCullAhead = 8;

// A black fade colour switches the trail off.
bool IsBlack(const math::Vec3& color)
{
    return color.x == 0 && color.y == 0 && color.z == 0;
}

// A screen-sized texture, made on first use.
rendering::TextureProxy ScreenTextureHandle()
{
    return rendering::TextureProxy(new util::Mentor<rendering::Texture>(&MakeScreenTexture));
}

// A water sprite, made on first use.
rendering::TextureProxy SpriteHandle(const util::Mentor<rendering::Texture>::Loader& loader)
{
    return rendering::TextureProxy(new util::Mentor<rendering::Texture>(loader));
}

} // namespace

SceneDrawer::SceneDrawer(real isoLevel)
    : m_visibleBox(
          math::Vec2(std::numeric_limits<real>::infinity(), std::numeric_limits<real>::infinity()),
          math::Vec2(-std::numeric_limits<real>::infinity(),
                     -std::numeric_limits<real>::infinity())),
      m_useWaterShader(false), m_fadeTexture(ScreenTextureHandle()),
      m_metaTexture(ScreenTextureHandle()),
      m_falloffTexture(SpriteHandle([] { return MakeFalloffTexture(false, false); })),
      m_falloffBlackTexture(SpriteHandle([] { return MakeFalloffTexture(true, false); })),
      m_falloffSelectedTexture(SpriteHandle([] { return MakeFalloffTexture(true, true); })),
      m_blobTexture(SpriteHandle(&MakeBlobTexture)), m_ringTexture(SpriteHandle(&MakeRingTexture)),
      m_waterShader(rendering::ShaderManager::GetInstance()->GetShader("water")),
      m_marchingSquares(new util::MarchingSquares(physics::g_waterSettings.radius,
                                                  4 * physics::g_waterSettings.radius, isoLevel))
{
}

// The members go in the reverse of their order, as for any class.
SceneDrawer::~SceneDrawer() = default;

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

void SceneDrawer::Cull()
{
    {
        const util::ProfileScope scope("Culling");
        const Scene& scene = *Scene::GetInstance();
        m_visibleBox = scene.GetCamera().GetVisibleBox();
        m_visibleEntities.clear();
        // The bounds first: most entities of a large scene lie outside the view, and the
        // filter would fetch each one's shape for nothing.
        const EntityList& entities = scene.m_entityList;
        const size_t count = entities.size();
        for (size_t i = 0; i < count; ++i)
        {
            // The entities lie apart in memory: one some places ahead is fetched while this
            // one is tested.
            if (i + kCullAhead < count)
                __builtin_prefetch(entities[i + kCullAhead].Get());
            const EntityPtr& entity = entities[i];
            if ((entity->IntersectsBox(m_visibleBox) && scene.PassesFilter(entity)) ||
                (m_transformPreview && Contains(m_transformPreview->group, entity)))
                m_visibleEntities.push_back(entity);
        }
    }
    m_useWaterShader =
        rendering::ShaderManager::s_shadersOn && rendering::UsableShader(m_waterShader);
}

void SceneDrawer::Draw(bool thumbnail)
{
    const util::ProfileScope scope("SceneDrawer::Draw");
    Cull();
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

// Every pass in its order, under one attribute and matrix scope.
void SceneDrawer::DrawFrame(bool thumbnail)
{
    rendering::GLFunctions& gl = rendering::GL();
    Shell& shell = GetShell();
    const Settings& settings = GetSettings();
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    if (!particles.empty() && settings.GetMetaWater() && settings.GetGpuWater())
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
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    const rendering::MatrixScope matrix;
    SetColor(math::Vec4(1, 1, 1, 1));
    {
        const util::ProfileScope setup("Setup");
        gl.Enable(GL_TEXTURE_2D);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_ONE, GL_ONE);
        if (!IsBlack(settings.GetFadeColor()))
            DrawFade();
    }
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shell.GetBackground().Draw(shell.GetAppSize());
    DrawWater(particles);
    gl.DepthMask(GL_TRUE);
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    gl.LineWidth(settings.GetLineWidth());
    gl.PointSize(settings.GetPointSize());
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawEntities();
    DrawOverlays();
    DrawToolOverlay();
    if (settings.GetDrawCables())
        DrawConstraintDebug();
    if (thumbnail)
        return;
    if (settings.GetDrawScaleIndicator())
        DrawScaleIndicator();
    if (!IsBlack(settings.GetFadeColor()))
        CaptureFade();
}

// The last frame, tinted and moved, added to the cleared one: repeated every frame it leaves
// a fading, drifting trail.
void SceneDrawer::DrawFade()
{
    int vw = 0, vh = 0;
    const rendering::TexturePtr texture = ScreenTextureFor(m_fadeTexture, vw, vh);
    if (!texture)
        return;
    rendering::GLFunctions& gl = rendering::GL();
    Shell& shell = GetShell();
    const Settings& settings = GetSettings();
    const rendering::MatrixScope matrix;
    const math::Vec3 fade = settings.GetFadeColor();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(math::Vec4(fade.x, fade.y, fade.z, renderer.GetColor().w));
    texture->Bind();
    const real w = shell.GetAppSize().x, h = shell.GetAppSize().y;
    const math::Vec2 translate = settings.GetFadeTranslate();
    const math::Vec2 scale = settings.GetFadeScale();
    gl.Translatef(translate.x, translate.y, 0);
    gl.Translatef(w / 2, h / 2, 0);
    gl.Rotatef(settings.GetFadeRotate(), 0, 0, 1);
    gl.Scalef(scale.x, scale.y, 1);
    gl.Translatef(-w / 2, -h / 2, 0);
    DrawScreenQuad(*texture, vw, vh, w, h);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// The finished frame for the next one's trail; only the viewport holds anything.
void SceneDrawer::CaptureFade()
{
    CopyViewport(m_fadeTexture);
}

// A bar in the lower right corner as long as the longest power of ten of metres that fits in
// ten screen centimetres, with its length over it; drawn in GUI units.
void SceneDrawer::DrawScaleIndicator()
{
    Shell& shell = GetShell();
    const real px = shell.GetPixelSize(), cm = shell.GetCentimeter(),
               lw = GetSettings().GetLineWidth();
    const real length = GetScaleBarLength(cm);
    const rendering::MatrixScope matrix;
    MultMatrix(Scene::GetInstance()->GetCamera().GetGUIToWorld());
    const math::Vec2 end = shell.GetAppSize() - math::Vec2(32, 32);
    const math::Vec2 start(end.x - (length - lw * px) / px, end.y);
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
    const util::String label = GetScaleBarLabel(length);
    const gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
    const gui::TextFormat text = gui::FontFormater::FormatText(style, label, 0);
    gui::FontFormater::DrawString(
        style, math::Vec2(end.x - text.width - 6, end.y - text.height - 6), label, 0);
}

// The active tool's drawing over the scene, by the painter the tools set.
void SceneDrawer::DrawToolOverlay()
{
    SetColor(math::Vec4(1, 1, 1, 1));
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    if (m_overlayPainter)
        m_overlayPainter();
}

} // namespace app
