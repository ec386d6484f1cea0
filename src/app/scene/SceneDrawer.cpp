#include <GL/gl.h>

#include "app/scene/SceneDrawer.h"

#include "app/App.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/MultMatrix.h"
#include "app/entities/ScreenTexture.h"
#include "app/entities/WaterSprites.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/ExtraDraw.h"
#include "app/scene/ForceRenderingAttribs.h"
#include "app/scene/Group.h"
#include "app/scene/Overlays.h"
#include "app/scene/Scene.h"
#include "app/tools/Tools.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "math/Matrix4.h"
#include "physics/Simulation.h"
#include "physics/constraint/Cable.h"
#include "physics/constraint/Contact.h"
#include "physics/constraint/Hinge.h"
#include "physics/water/Particle.h"
#include "physics/water/WaterSettings.h"
#include "rendering/GLVersion.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "util/Color.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/LexCast.h"
#include "util/MarchingSquares.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"
#include "util/Random.h"

#include <cmath>
#include <limits>

namespace app
{

using math::real;

namespace
{

const int kCtrl = 3;

bool Contains(const GroupPtr& group, const EntityPtr& entity)
{
    return group->m_entities.find(entity) != group->m_entities.end();
}

math::Mat3 Translation(const math::Vec2& offset)
{
    return math::Mat3(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1);
}

void SetColor(const math::Vec4& color)
{
    rendering::Renderer::GetInstance()->SetColor(color);
}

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

// The screen texture, made anew when the viewport has outgrown it; also gives the viewport's size.
rendering::TexturePtr ScreenTextureFor(const rendering::TextureProxy& handle, int& width,
                                       int& height)
{
    GetViewportSize(width, height);
    rendering::TexturePtr texture = rendering::UsableTexture(handle);
    if (texture && !HoldsViewport(*texture, width, height))
    {
        handle->ForceLoad();
        texture = rendering::UsableTexture(handle);
    }
    return texture;
}

// The viewport's part of a screen texture over the area of w x h GUI units, upright.
void DrawScreenQuad(const rendering::Texture& texture, int vw, int vh, real w, real h)
{
    rendering::GLFunctions& gl = rendering::GL();
    const real u = real(vw) / real(texture.GetWidth());
    const real v = real(vh) / real(texture.GetHeight());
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
}

rendering::TextureProxy ScreenTextureHandle()
{
    return rendering::TextureProxy(new util::Mentor<rendering::Texture>(&MakeScreenTexture));
}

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
        for (const EntityPtr& entity : scene.m_entityList)
            if ((scene.PassesFilter(entity) && entity->IntersectsBox(m_visibleBox)) ||
                (m_transformPreview && Contains(m_transformPreview->group, entity)))
                m_visibleEntities.push_back(entity);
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

void SceneDrawer::DrawFrame(bool thumbnail)
{
    rendering::GLFunctions& gl = rendering::GL();
    const App& app = *App::GetInstance();
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    if (!particles.empty() && app.GetMetaWater() && app.GetGpuWater())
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
        if (!IsBlack(app.GetFadeColor()))
            DrawFade();
    }
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    app.GetBackground().Draw(app.GetSize());
    DrawWater(particles);
    gl.DepthMask(GL_TRUE);
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    gl.LineWidth(app.GetLineWidth());
    gl.PointSize(app.GetPointSize());
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawEntities();
    DrawOverlays();
    DrawToolOverlay();
    if (app.GetDrawCables())
        DrawConstraintDebug();
    if (thumbnail)
        return;
    if (app.GetDrawScaleIndicator())
        DrawScaleIndicator();
    if (!IsBlack(app.GetFadeColor()))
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
    const App& app = *App::GetInstance();
    const rendering::MatrixScope matrix;
    const math::Vec3 fade = app.GetFadeColor();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(math::Vec4(fade.x, fade.y, fade.z, renderer.GetColor().w));
    texture->Bind();
    const real w = app.GetSize().x, h = app.GetSize().y;
    const math::Vec2 translate = app.GetFadeTranslate();
    const math::Vec2 scale = app.GetFadeScale();
    gl.Translatef(translate.x, translate.y, 0);
    gl.Translatef(w / 2, h / 2, 0);
    gl.Rotatef(app.GetFadeRotate(), 0, 0, 1);
    gl.Scalef(scale.x, scale.y, 1);
    gl.Translatef(-w / 2, -h / 2, 0);
    DrawScreenQuad(*texture, vw, vh, w, h);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// The finished frame for the next one's trail; only the viewport holds anything.
void SceneDrawer::CaptureFade()
{
    int vw = 0, vh = 0;
    if (const rendering::TexturePtr texture = ScreenTextureFor(m_fadeTexture, vw, vh))
        texture->Copy(std::min(vw, int(texture->GetWidth())),
                      std::min(vh, int(texture->GetHeight())));
}

// The summed falloff of the water in the frame buffer's alpha (the selected share in red),
// copied into the field texture before the frame is cleared.
void SceneDrawer::DrawMetaTex(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("DrawMetaTex");
    rendering::GLFunctions& gl = rendering::GL();
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    {
        const rendering::KeepColor color;
        const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
        const rendering::MatrixScope matrix;
        SetColor(math::Vec4(1, 1, 1, 1));
        gl.DepthMask(GL_FALSE);
        gl.Enable(GL_TEXTURE_2D);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_ONE, GL_ONE);
        MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
        if (!particles.empty())
            DrawFieldSprites(particles);
        DrawBlackBodies();
        int vw = 0, vh = 0;
        if (const rendering::TexturePtr texture = ScreenTextureFor(m_metaTexture, vw, vh))
            texture->Copy(std::min(vw, int(texture->GetWidth())),
                          std::min(vh, int(texture->GetHeight())));
        gl.DepthMask(GL_TRUE);
    }
}

namespace
{

void BindTexture(const rendering::TextureProxy& handle)
{
    if (const rendering::TexturePtr texture = rendering::UsableTexture(handle))
        texture->Bind();
    else
        rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

bool HoldsParticle(const Group& group, const physics::ParticlePtr& particle)
{
    return group.m_particles.find(particle) != group.m_particles.end();
}

// The side of the metaball sprites: their half side is the field's radius, 4 r.
real FieldSpriteSize()
{
    return 8 * physics::g_waterSettings.radius;
}

} // namespace

math::Vec2 SceneDrawer::WaterPosition(const physics::ParticlePtr& particle) const
{
    if (m_transformPreview && HoldsParticle(*m_transformPreview->group, particle))
        return math::TransformPoint(m_transformPreview->transform, particle->m_pos);
    return particle->m_pos;
}

void SceneDrawer::DrawFieldSprites(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("Drawing particles");
    const rendering::KeepColor color;
    const rendering::AttribScope textures(GL_TEXTURE_BIT);
    const real size = FieldSpriteSize();
    const real margin = size / 2 * App::GetInstance()->GetWaterMaxElongation();
    const Group& selection = *Scene::GetInstance()->m_selection;
    const bool showSelection =
        !m_clonePreview || input::Input::GetInstance()->IsModifierDown(kCtrl);
    for (const physics::ParticlePtr& particle : particles)
    {
        const math::Vec2 p = WaterPosition(particle);
        if (!BoxOverlapsCircle(m_visibleBox, p, margin))
            continue;
        if (!m_useWaterShader)
            BindTexture(m_falloffTexture);
        else if (showSelection && HoldsParticle(selection, particle))
            BindTexture(m_falloffSelectedTexture);
        else
            BindTexture(m_falloffBlackTexture);
        DrawParticleSprite(size, p, particle->m_vel);
    }
    if (!m_clonePreview)
        return;
    BindTexture(m_useWaterShader ? m_falloffSelectedTexture : m_falloffTexture);
    for (const physics::ParticlePtr& particle : m_clonePreview->group->m_particles)
    {
        const math::Vec2 p = particle->m_pos + m_clonePreview->offset;
        if (BoxOverlapsCircle(m_visibleBox, p, margin))
            DrawParticleSprite(size, p, particle->m_vel);
    }
}

// Translucent bodies that water cannot pass show no water behind them.
void SceneDrawer::DrawBlackBodies()
{
    const util::ProfileScope scope("Drawing black bodies");
    SetColor(math::Vec4(0, 0, 0, 0));
    rendering::GL().Disable(GL_BLEND);
    for (const EntityPtr& entity : m_visibleEntities)
    {
        GeomEntity* geom = dynamic_cast<GeomEntity*>(entity.Get());
        if (geom && geom->GetColor().w < 1 && geom->GetGeom() && geom->GetGeom()->GetCollideWater())
            geom->DrawShape();
    }
}

void SceneDrawer::DrawWater(const physics::ParticleList& particles)
{
    if (particles.empty())
        return;
    const util::ProfileScope scope("Water");
    const App& app = *App::GetInstance();
    if (!app.GetMetaWater())
        DrawWaterDiscs(particles);
    else if (!app.GetGpuWater())
        return DrawSoftwareWater(particles);
    else if (m_useWaterShader)
        return DrawShadedField();
    else
        DrawAlphaTestedField();
    if (!Scene::GetInstance()->m_selection->m_particles.empty())
        DrawSelectedRings();
}

void SceneDrawer::DrawWaterQuads(const math::Vec2List& positions)
{
    const real h = 2 * physics::g_waterSettings.radius;
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    for (const math::Vec2& p : positions)
    {
        if (!BoxOverlapsCircle(m_visibleBox, p, h))
            continue;
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(p.x - h, p.y - h);
        gl.TexCoord2f(0, 1);
        gl.Vertex2f(p.x - h, p.y + h);
        gl.TexCoord2f(1, 1);
        gl.Vertex2f(p.x + h, p.y + h);
        gl.TexCoord2f(1, 0);
        gl.Vertex2f(p.x + h, p.y - h);
    }
    gl.End();
}

namespace
{

// Reused frame after frame: emptied, never freed.
math::Vec2List& WaterPoints()
{
    static math::Vec2List s_points;
    s_points.clear();
    return s_points;
}

} // namespace

void SceneDrawer::DrawWaterDiscs(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("Selected water");
    const rendering::MatrixScope matrix;
    const rendering::KeepColor color;
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    SetColor(App::GetInstance()->GetWaterColor());
    rendering::GL().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BindTexture(m_blobTexture);
    math::Vec2List& points = WaterPoints();
    for (const physics::ParticlePtr& particle : particles)
        points.push_back(WaterPosition(particle));
    if (m_clonePreview)
        for (const physics::ParticlePtr& particle : m_clonePreview->group->m_particles)
            points.push_back(particle->m_pos + m_clonePreview->offset);
    DrawWaterQuads(points);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

void SceneDrawer::DrawSoftwareWater(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("Software meta water");
    static math::Vec2List s_triangles;
    math::Vec2List& points = WaterPoints();
    for (const physics::ParticlePtr& particle : particles)
        points.push_back(WaterPosition(particle));
    if (m_clonePreview)
        for (const physics::ParticlePtr& particle : m_clonePreview->group->m_particles)
            points.push_back(particle->m_pos + m_clonePreview->offset);
    util::MarchingSquares& grid = *m_marchingSquares;
    grid.RemoveOldCells();
    grid.m_isoLevel = App::GetInstance()->GetMetaCutoff();
    {
        const util::ProfileScope adding("addParticles");
        grid.AddPoints(points);
    }
    {
        const util::ProfileScope surface("calculateSurface");
        s_triangles.clear();
        grid.GetTriangles(s_triangles);
    }
    const rendering::MatrixScope matrix;
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    SetColor(App::GetInstance()->GetWaterColor());
    rendering::GLFunctions& gl = rendering::GL();
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    {
        const util::ProfileScope draw("draw");
        gl.Begin(GL_TRIANGLES);
        for (const math::Vec2& p : s_triangles)
            gl.Vertex2f(p.x, p.y);
        gl.End();
    }
    if (!Scene::GetInstance()->m_selection->m_particles.empty())
        DrawSoftwareEdge();
}

// The outline of the selected water alone, in white.
void SceneDrawer::DrawSoftwareEdge()
{
    const util::ProfileScope scope("Water edge");
    static math::Vec2List s_edge;
    const App& app = *App::GetInstance();
    util::MarchingSquares& grid = *m_marchingSquares;
    grid.RemoveOldCells();
    grid.m_isoLevel = app.GetMetaCutoff();
    math::Vec2List& points = WaterPoints();
    {
        const util::ProfileScope collect("Collect particles");
        for (const physics::ParticlePtr& particle : Scene::GetInstance()->m_selection->m_particles)
            points.push_back(WaterPosition(particle));
        if (m_clonePreview)
            for (const physics::ParticlePtr& particle : m_clonePreview->group->m_particles)
                points.push_back(particle->m_pos + m_clonePreview->offset);
    }
    {
        const util::ProfileScope adding("addParticles");
        grid.AddPoints(points);
    }
    {
        const util::ProfileScope edge("calculateEdge");
        s_edge.clear();
        grid.GetLines(s_edge);
    }
    const util::ProfileScope draw("draw");
    SetColor(math::Vec4(1, 1, 1, app.GetWaterColor().w));
    rendering::GLFunctions& gl = rendering::GL();
    gl.LineWidth(app.GetLineWidth());
    gl.Begin(GL_LINES);
    for (const math::Vec2& p : s_edge)
        gl.Vertex2f(p.x, p.y);
    gl.End();
}

// Without shaders the alpha test cuts the field at the iso level; translucency then needs
// the constant blend colour, core since OpenGL 1.4.
void SceneDrawer::DrawAlphaTestedField()
{
    rendering::GLFunctions& gl = rendering::GL();
    const rendering::AttribScope attributes(GL_COLOR_BUFFER_BIT);
    const math::Vec4 c = App::GetInstance()->GetWaterColor();
    gl.Disable(GL_BLEND);
    bool blendColorSet = false;
    if (c.w < 1)
    {
        if (rendering::HasConstantBlendColor())
        {
            gl.BlendColor(1, 1, 1, c.w);
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
            blendColorSet = true;
        }
        else if (!m_reportedNoImaging)
        {
            logging::Log(logging::LOG_WARNING,
                         "Water transparency not supported by your computer. Try switching on "
                         "shaders (anti-aliasing in the options->rendering menu), or upgrade "
                         "your graphics drivers.");
            m_reportedNoImaging = true;
        }
    }
    SetColor(math::Vec4(c.x, c.y, c.z, 1));
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, App::GetInstance()->GetMetaCutoff());
    DrawFieldQuad();
    gl.Disable(GL_ALPHA_TEST);
    SetColor(math::Vec4(1, 1, 1, 1));
    if (blendColorSet)
        gl.BlendColor(1, 1, 1, 1);
}

void SceneDrawer::DrawShadedField()
{
    const util::SharedPtr<rendering::Shader> shader = rendering::UsableShader(m_waterShader);
    if (!shader)
        return;
    shader->Bind();
    if (shader->GetProgram() != 0)
    {
        const App& app = *App::GetInstance();
        SetNamedUniform(*shader, "Cutoff", float(app.GetMetaCutoff()));
        SetNamedUniform(*shader, "Color", app.GetWaterColor());
    }
    DrawFieldQuad();
    shader->Unbind();
}

// The field texture over the application's area, in GUI units.
void SceneDrawer::DrawFieldQuad()
{
    int vw = 0, vh = 0;
    const rendering::TexturePtr texture = ScreenTextureFor(m_metaTexture, vw, vh);
    if (!texture)
        return;
    texture->Bind();
    const math::Vec2 size = App::GetInstance()->GetSize();
    DrawScreenQuad(*texture, vw, vh, size.x, size.y);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

void SceneDrawer::DrawSelectedRings()
{
    const util::ProfileScope scope("Selected water");
    const rendering::MatrixScope matrix;
    const rendering::KeepColor color;
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    SetColor(math::Vec4(1, 1, 1, 0.5f));
    BindTexture(m_ringTexture);
    math::Vec2List& points = WaterPoints();
    if (!m_clonePreview || input::Input::GetInstance()->IsModifierDown(kCtrl))
        for (const physics::ParticlePtr& particle : Scene::GetInstance()->m_selection->m_particles)
            points.push_back(WaterPosition(particle));
    if (m_clonePreview)
        for (const physics::ParticlePtr& particle : m_clonePreview->group->m_particles)
            points.push_back(particle->m_pos + m_clonePreview->offset);
    DrawWaterQuads(points);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

const math::Vec2List& SceneDrawer::GetWaterSurface()
{
    if (!m_waterSurface.empty())
        return m_waterSurface;
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    if (particles.empty())
        return m_waterSurface;
    util::MarchingSquares& grid = *m_marchingSquares;
    grid.RemoveOldCells();
    grid.m_isoLevel = App::GetInstance()->GetMetaCutoff();
    for (const physics::ParticlePtr& particle : particles)
        grid.AddPoint(WaterPosition(particle));
    grid.GetLines(m_waterSurface);
    return m_waterSurface;
}

void SceneDrawer::DrawOverlays()
{
    const App& app = *App::GetInstance();
    if (app.GetDrawSelectionOBB())
        DrawSelectionOBB();
    if (app.GetDrawBodyCenters())
        DrawBodyDebug();
    if (app.GetDrawParticleCenters() || app.GetDrawParticleNeighbors())
        DrawParticleDebug();
    if (app.GetDrawCollisions())
        DrawContactDebug();
}

namespace
{

void Vertex(const math::Vec2& p)
{
    rendering::GL().Vertex2f(p.x, p.y);
}

void Line(const math::Vec2& from, const math::Vec2& to)
{
    Vertex(from);
    Vertex(to);
}

// One point of its own in the colour.
void Point(const math::Vec2& p, const math::Vec4& color)
{
    SetColor(color);
    rendering::GL().Begin(GL_POINTS);
    Vertex(p);
    rendering::GL().End();
}

// The debug layers draw plain lines and points over all that lies beneath.
void BeginDebugLayer()
{
    rendering::GL().Disable(GL_TEXTURE_2D);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// Solids first, then particles; walked in place so a frame gathers nothing.
template <class Visit> void ForEachMovingBody(Visit visit)
{
    const physics::Simulation& sim = *physics::Simulation::GetInstance();
    for (const physics::BodyPtr& body : sim.GetSolidBodies())
        if (body->IsMovable())
            visit(*body);
    for (const physics::ParticlePtr& particle : sim.GetParticles())
        if (particle->IsMovable())
            visit(*particle);
}

math::Vec2 HingeMiddle(const physics::Hinge& hinge)
{
    return (hinge.GetWorldAnchor(0) + hinge.GetWorldAnchor(1)) * real(0.5);
}

// Neither the line nor any distance constraint pulled in the last step.
bool IsIdle(const physics::Cable& cable)
{
    if (cable.m_lineAccImpulse != 0)
        return false;
    for (size_t i = 0; i < cable.m_distConstraints.size(); ++i)
        if (cable.m_distConstraints[i].accImpulse != 0)
            return false;
    return true;
}

// The same for a cable as long as it lives: from its address, as the hash sets hash it.
math::Vec3 CableColor(const physics::Cable* cable)
{
    util::Random random(util::DefaultHasher()(cable));
    return util::RandomColor(random);
}

} // namespace

// The selection's oriented box; an empty selection or a single point has no area.
void SceneDrawer::DrawSelectionOBB()
{
    const math::OBB2D box = Scene::GetInstance()->m_selection->GetPoints();
    const real area = box.GetArea();
    if (!std::isfinite(area) || area <= 0)
        return;
    math::Vec2 corners[4];
    box.GetCorners(corners);
    const rendering::KeepColor color;
    SetColor(math::Vec4(0, 0, 1, 0.5f));
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    for (const math::Vec2& corner : corners)
        Vertex(corner);
    gl.End();
}

// Where every movable body and particle will be in five steps, and where it is.
void SceneDrawer::DrawBodyDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const real t = GetVelocityLineTime();
    rendering::GLFunctions& gl = rendering::GL();
    SetColor(math::Vec4(0, 1, 0, 0.5f));
    gl.Begin(GL_LINES);
    ForEachMovingBody([t](const physics::AbstractBody& body)
                      { Line(body.m_pos, body.m_pos + body.m_vel * t); });
    gl.End();
    SetColor(math::Vec4(0.4f, 1, 0.4f, 0.9f));
    gl.Begin(GL_POINTS);
    ForEachMovingBody([](const physics::AbstractBody& body) { Vertex(body.m_pos); });
    gl.End();
}

// The water model's links of every particle, and its motion.
void SceneDrawer::DrawParticleDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const App& app = *App::GetInstance();
    const bool neighbors = app.GetDrawParticleNeighbors();
    const bool centers = app.GetDrawParticleCenters();
    const real t = GetVelocityLineTime();
    rendering::GLFunctions& gl = rendering::GL();
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
    {
        const math::Vec2 p = WaterPosition(particle);
        if (neighbors)
        {
            gl.Begin(GL_LINES);
            SetColor(math::Vec4(0, 1, 0, 0.5f));
            for (size_t i = 0; i < particle->m_neighbors.size(); ++i)
                if (particle->m_neighbors[i].dist != 0)
                    Line(p, p + particle->m_neighbors[i].offset);
            SetColor(math::Vec4(1, 1, 1, 0.5f));
            for (size_t i = 0; i < particle->m_geomContacts.size(); ++i)
            {
                const physics::ParticleGeomContact& contact = particle->m_geomContacts[i];
                Line(p, p + contact.normal * contact.dist);
            }
            gl.End();
        }
        if (centers)
        {
            SetColor(math::Vec4(1, 0, 0, 0.5f));
            gl.Begin(GL_LINES);
            Line(p, p + particle->m_vel * t);
            gl.End();
            Point(p, math::Vec4(1, 1, 1, 0.5f));
        }
    }
}

// The contacts of the last step with their impulse and depth; white while young.
void SceneDrawer::DrawContactDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const real now = physics::Simulation::GetTime();
    rendering::GLFunctions& gl = rendering::GL();
    for (const physics::ContactPtr& contact : m_contacts)
    {
        const math::Vec2 p = contact->m_point;
        const math::Vec2 n = contact->m_normal;
        gl.Begin(GL_LINES);
        SetColor(math::Vec4(0.5f, 0, 0, 0.5f));
        Line(p, p + n * contact->m_accNormalImpulse +
                    contact->m_tangent * contact->m_accTangentImpulse);
        SetColor(math::Vec4(0, 1, 0, 0.5f));
        Line(p, p + n * contact->m_depth);
        gl.End();
        const bool young = now - contact->m_startTime < 0.5;
        Point(p, young ? math::Vec4(1, 1, 1, 1) : math::Vec4(1, 0, 0, 1));
    }
}

// Each cable in a colour of its own: its line over the links, the distance constraints that
// pulled, the points where it touches other bodies and the pull of its line.
void SceneDrawer::DrawConstraintDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const real s = 2 * App::GetInstance()->GetCentimeter();
    rendering::GLFunctions& gl = rendering::GL();
    for (const physics::CablePtr& cablePtr : physics::Simulation::GetInstance()->GetCables())
    {
        const physics::Cable& cable = *cablePtr;
        // An idle cable hides nothing of the others.
        if (IsIdle(cable))
            continue;
        const math::Vec3 rgb = CableColor(&cable);
        SetColor(math::Vec4(rgb.x, rgb.y, rgb.z, 0.5f));
        gl.Begin(GL_LINE_STRIP);
        if (!cable.m_hinges.empty())
            Vertex(HingeMiddle(*cable.m_hinges[0]));
        for (size_t i = 1; i < cable.m_hinges.size() && i < cable.m_bodies.size(); ++i)
        {
            Vertex(cable.m_bodies[i]->m_pos);
            Vertex(HingeMiddle(*cable.m_hinges[i]));
        }
        gl.End();
        SetColor(math::Vec4(1, 1, 1, 0.6f));
        gl.Begin(GL_LINES);
        for (size_t i = 0; i < cable.m_distConstraints.size(); ++i)
        {
            const physics::Cable::DistConstraint& distance = cable.m_distConstraints[i];
            if (std::fabs(distance.accImpulse) >= 1e-7f)
                Line(distance.worldA, distance.worldB);
        }
        gl.End();
        for (size_t i = 0; i < cable.m_externalBodies.size(); ++i)
        {
            const physics::Cable::ExternalBodyInfo& point = cable.m_externalBodies[i];
            Point(point.position, math::Vec4(1, 1, 1, 0.6f));
            SetColor(math::Vec4(1, 1, 1, 0.3f));
            gl.Begin(GL_LINES);
            Line(point.position, point.position + point.normal * s);
            gl.End();
        }
        if (std::fabs(cable.m_lineAccImpulse) < 1e-7f || !cable.m_lineActive)
            continue;
        SetColor(math::Vec4(rgb.x, rgb.y, rgb.z, 0.6f));
        gl.Begin(GL_LINES);
        for (size_t i = 0; i < cable.m_constraintBodies.size(); ++i)
        {
            const physics::Cable::ConstraintBodyInfo& body = cable.m_constraintBodies[i];
            Line(body.body->m_pos, body.body->m_pos + body.linear * s);
        }
        gl.End();
    }
}

namespace
{

using BodyPair = std::pair<physics::AbstractBody*, physics::AbstractBody*>;
using PairContacts = util::HashMap_Closed<BodyPair, ContactInfoList>;

// Every contact that pushed, in the list of its body pair, seen from the lower address.
void FetchContacts(const std::vector<physics::ContactPtr>& contacts, PairContacts& pairs)
{
    const util::ProfileScope scope("Contact arrows fetch");
    const real dt = physics::Simulation::GetInstance()->m_timeDelta.Get();
    util::VectorPOD<physics::AbstractBody*> bodies;
    for (const physics::ContactPtr& contact : contacts)
    {
        const math::Vec2 impulse = contact->m_normal * contact->m_accNormalImpulse +
                                   contact->m_tangent * contact->m_accTangentImpulse;
        if (!(impulse.Length() > 0))
            continue;
        bodies.clear();
        contact->GetBodies(bodies);
        if (bodies.size() < 2)
            continue;
        const bool swapped = std::less<physics::AbstractBody*>()(bodies[1], bodies[0]);
        const real g = swapped ? real(-1) : real(1);
        const BodyPair pair =
            swapped ? BodyPair(bodies[1], bodies[0]) : BodyPair(bodies[0], bodies[1]);
        pairs[pair].push_back(ContactInfo{contact->m_point, contact->m_normal * g,
                                          contact->m_tangent * g, impulse * (g / dt),
                                          contact->m_friction});
    }
}

// The pair's friction along its summed friction direction, shared out by normal force; false
// where that sum is of no use.
bool ProjectFriction(const ContactInfoList& contacts, math::Vec2& direction, real& weight)
{
    direction = math::Vec2(0, 0);
    weight = 0;
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        const ContactInfo& c = contacts[i];
        if (std::isfinite(c.force.x) && std::isfinite(c.force.y))
            direction += c.tangent * math::Dot(c.force, c.tangent);
        weight += math::Dot(c.force, c.normal) * c.friction;
    }
    return std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(weight) &&
           weight != 0;
}

bool IsParticle(const physics::AbstractBody* body)
{
    return dynamic_cast<const physics::Particle*>(body) != nullptr;
}

// The arrows of one pair: the forces on the solid, pointing up where neither is water.
void DrawPairArrows(const BodyPair& pair, const ContactInfoList& contacts,
                    const ForceRenderingAttribs& forces, const ArrowStyle& style)
{
    math::Vec2 projection;
    real weight = 0;
    const bool projected =
        forces.GetFrictionProjection() && ProjectFriction(contacts, projection, weight);
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        const ContactInfo& c = contacts[i];
        const real normalForce = math::Dot(c.force, c.normal);
        math::Vec2 f = c.force;
        math::Vec2 g = projected ? projection * (normalForce * c.friction / weight) : f;
        if (IsParticle(pair.first) || (!IsParticle(pair.second) && normalForce * c.normal.y < 0))
        {
            f = -f;
            g = -g;
        }
        if (forces.GetNormal())
            DrawArrow(style, c.point, c.normal * math::Dot(f, c.normal), forces.GetNormalText(),
                      "N");
        if (forces.GetFriction())
            DrawArrow(style, c.point, c.tangent * math::Dot(g, c.tangent), forces.GetFrictionText(),
                      "N");
    }
}

} // namespace

void SceneDrawer::DrawContactArrows(const std::vector<physics::ContactPtr>& contacts,
                                    const ForceRenderingAttribs& forces, const ArrowStyle& style)
{
    const util::ProfileScope scope("DrawContactArrows");
    PairContacts pairs;
    FetchContacts(contacts, pairs);
    const real distance = forces.GetContactCombinationDistance();
    if (distance > 0)
    {
        const util::ProfileScope combine("Force arrows combine");
        const real d = App::GetInstance()->GetCentimeter() * distance;
        for (auto& entry : pairs)
            CombineContacts(entry.second, d);
    }
    for (const auto& entry : pairs)
        DrawPairArrows(entry.first, entry.second, forces, style);
}

// A bar in the lower right corner as long as the longest power of ten of metres that fits in
// ten screen centimetres, with its length over it; drawn in GUI units.
void SceneDrawer::DrawScaleIndicator()
{
    const App& app = *App::GetInstance();
    const real px = app.GetPixelSize(), cm = app.GetCentimeter(), lw = app.GetLineWidth();
    const real length = GetScaleBarLength(cm);
    const rendering::MatrixScope matrix;
    MultMatrix(Scene::GetInstance()->GetCamera().GetGUIToWorld());
    const math::Vec2 end = app.GetSize() - math::Vec2(32, 32);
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

void SceneDrawer::DrawToolOverlay()
{
    SetColor(math::Vec4(1, 1, 1, 1));
    const rendering::KeepColor color;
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
    const real step = 1 / real(CountDrawnEntities() + 5);
    rendering::GLFunctions& gl = rendering::GL();
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    const EntityDrawInfo plain;
    DrawVisibleEntities(plain, step);
    DrawClones(plain, step);
    DrawExtraEntities(plain, step);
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
    for (const EntityPtr& entity : m_visibleEntities)
        entity->m_highlighted = Contains(picked, entity);
}

size_t SceneDrawer::CountDrawnEntities() const
{
    size_t count = m_visibleEntities.size();
    if (m_clonePreview)
        count += m_clonePreview->group->m_entities.size();
    if (m_extraDraw)
        count += m_extraDraw->m_entities.size();
    return count;
}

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
        rendering::GL().Translatef(0, 0, step);
        entity->m_selected = selection.m_entities.find(entity) != selection.m_entities.end() &&
                             (!m_clonePreview || !Contains(m_clonePreview->group, entity) || ctrl);
        if (m_transformPreview && Contains(m_transformPreview->group, entity))
        {
            if (!previewDrawn)
                continue;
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
        rendering::GL().Translatef(offset.x, offset.y, step);
        copy->Draw(record);
        rendering::GL().Translatef(-offset.x, -offset.y, 0);
    }
}

void SceneDrawer::DrawExtraEntities(const EntityDrawInfo& plain, real step)
{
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
        const rendering::MatrixScope matrix;
        MultMatrix(record.transform);
        entity->Draw(record);
    }
}

} // namespace app
