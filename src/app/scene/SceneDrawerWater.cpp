/*
 * Draws water in two stages: DrawMetaTex sums falloff sprites in the frame buffer and copies them
 * to m_metaTexture, and DrawWater later puts that texture on screen through a shader or the alpha
 * test. Two other looks skip the texture and work from particle positions, as discs or as a
 * marching-squares contour. DrawMetaTex therefore has to run earlier in the same frame for the
 * textured looks. The software fill, its edge and GetWaterSurface share one grid, so they clear it
 * before adding points. Positions go through WaterPosition, which lets a transform preview show
 * without moving the particles.
 */
#include <GL/gl.h>

#include "app/scene/SceneDrawer.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/MultMatrix.h"
#include "app/entities/WaterSprites.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawerHelpers.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"
#include "physics/water/WaterSettings.h"
#include "rendering/GLVersion.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "util/MarchingSquares.h"
#include "util/Profiler.h"

// The water pass: the metaball field drawn before the frame's clear, then the water as discs,
// as the software contour or through the field texture, and the rings of the selected water.
namespace app
{

using math::real;
using scene_drawing::CopyViewport;
using scene_drawing::DrawScreenQuad;
using scene_drawing::ScreenTextureFor;
using scene_drawing::SetColor;

namespace
{

// The sprite, or no texture while it cannot load.
void BindTexture(const rendering::TextureProxy& handle)
{
    if (const rendering::TexturePtr texture = rendering::UsableTexture(handle))
        texture->Bind();
    else
        rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// Whether the group holds the particle.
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

// The summed falloff of the water in the frame buffer's alpha (the selected share in red),
// copied into the field texture before the frame is cleared.
void SceneDrawer::DrawMetaTex(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("DrawMetaTex");
    rendering::GLFunctions& gl = rendering::GL();
    // The sum has to start from zero. This clear colour is set before the attribute scope opens,
    // so it is still in force when the method returns.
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
        // One-to-one blending adds the sprites up: alphas of 0.3 and 0.4 that overlap leave 0.7,
        // which the cutoff is later compared with.
        gl.BlendFunc(GL_ONE, GL_ONE);
        MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
        // Without particles the clear and the copy still run, so the texture does not keep an
        // earlier frame's field.
        if (!particles.empty())
            DrawFieldSprites(particles);
        // The order matters: the bodies erase from the finished sum, and the copy must come after
        // them to include the holes.
        DrawBlackBodies();
        CopyViewport(m_metaTexture);
        gl.DepthMask(GL_TRUE);
    }
}

// A particle of the transform preview's group is shown where the preview would put it, while m_pos
// stays as it is. With a preview that shifts by (2, 0), a particle at (1, 1) is drawn at (3, 1).
// The clone offset is not applied here; AddClonePoints and DrawFieldSprites add it themselves.
math::Vec2 SceneDrawer::WaterPosition(const physics::ParticlePtr& particle) const
{
    if (m_transformPreview && HoldsParticle(*m_transformPreview->group, particle))
        return math::TransformPoint(m_transformPreview->transform, particle->m_pos);
    return particle->m_pos;
}

// Each particle's falloff sprite, darker where the shader colours the selection apart.
void SceneDrawer::DrawFieldSprites(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("Drawing particles");
    const rendering::KeepColor color;
    const rendering::AttribScope textures(GL_TEXTURE_BIT);
    const real size = FieldSpriteSize();
    // The margin for culling is the half side scaled by the elongation limit, because the sprite
    // is drawn with the particle's velocity and can reach further than its resting size. A radius
    // of 0.5 and a limit of 1.5 give 4 / 2 * 1.5 = 3.
    const real margin = size / 2 * GetSettings().GetWaterMaxElongation();
    const Group& selection = *Scene::GetInstance()->m_selection;
    // During a clone preview the copies are the ones marked as selected; the originals are marked
    // too while Ctrl is down.
    const bool showSelection =
        !m_clonePreview || input::Input::GetInstance()->IsModifierDown(input::Input::kEitherCtrl);
    for (const physics::ParticlePtr& particle : particles)
    {
        const math::Vec2 p = WaterPosition(particle);
        if (!BoxOverlapsCircle(m_visibleBox, p, margin))
            continue;
        // Without the shader the selection does not affect the field; DrawSelectedRings marks it
        // afterwards. With the shader, the choice of sprite is what carries the selection into the
        // texture.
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
    // One bind serves the whole loop, since the copies share a look: selected with the shader,
    // plain without it.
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
    // With blending off, zero replaces the sum instead of being added to it, so the field under
    // the body falls to alpha 0.
    SetColor(math::Vec4(0, 0, 0, 0));
    rendering::GL().Disable(GL_BLEND);
    for (const EntityPtr& entity : m_visibleEntities)
    {
        GeomEntity* geom = dynamic_cast<GeomEntity*>(entity.Get());
        // The cast gives null for other kinds of entity, and the geometry is checked before its
        // water flag is read. Opaque bodies, with an alpha of 1, are left out.
        if (geom && geom->GetColor().w < 1 && geom->GetGeom() && geom->GetGeom()->GetCollideWater())
            geom->DrawShape();
    }
}

// The water in the look the settings choose, then the selected water's rings.
void SceneDrawer::DrawWater(const physics::ParticleList& particles)
{
    if (particles.empty())
        return;
    const util::ProfileScope scope("Water");
    const Settings& settings = GetSettings();
    // The software and shader branches return early because they mark the selection themselves, by
    // a white edge and by the selected falloff sprite. The discs and the alpha-tested field go on
    // to the rings below.
    if (!settings.GetMetaWater())
        DrawWaterDiscs(particles);
    else if (!settings.GetGpuWater())
        return DrawSoftwareWater(particles);
    else if (m_useWaterShader)
        return DrawShadedField();
    else
        DrawAlphaTestedField();
    if (!Scene::GetInstance()->m_selection->m_particles.empty())
        DrawSelectedRings();
}

// Draws one textured square per position, with a half side of twice the water radius: a radius of
// 0.5 gives a square of 2 x 2. Positions are in world units, so the caller must have applied the
// camera's matrix. It must also have bound the texture, which cannot be changed between Begin and
// End.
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
    // One list serves all callers, so a further call empties what an earlier reference still
    // points to. Use up the points before anything else asks for the list.
    static math::Vec2List s_points;
    s_points.clear();
    return s_points;
}

// The clone preview's water, shifted by its offset, after the points.
void AddClonePoints(const std::optional<ClonePreview>& clone, math::Vec2List& points)
{
    if (clone)
        for (const physics::ParticlePtr& particle : clone->group->m_particles)
            points.push_back(particle->m_pos + clone->offset);
}

} // namespace

// Without the metaball look every particle is a soft disc in the water's colour.
void SceneDrawer::DrawWaterDiscs(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("Selected water");
    const rendering::MatrixScope matrix;
    const rendering::KeepColor color;
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    SetColor(GetSettings().GetWaterColor());
    rendering::GL().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BindTexture(m_blobTexture);
    math::Vec2List& points = WaterPoints();
    // The points are collected first so that the particles and the clone preview's copies go out
    // in a single Begin and End.
    for (const physics::ParticlePtr& particle : particles)
        points.push_back(WaterPosition(particle));
    AddClonePoints(m_clonePreview, points);
    DrawWaterQuads(points);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// The field contoured on the processor and filled in the water's colour.
void SceneDrawer::DrawSoftwareWater(const physics::ParticleList& particles)
{
    const util::ProfileScope scope("Software meta water");
    static math::Vec2List s_triangles;
    math::Vec2List& points = WaterPoints();
    for (const physics::ParticlePtr& particle : particles)
        points.push_back(WaterPosition(particle));
    AddClonePoints(m_clonePreview, points);
    util::MarchingSquares& grid = *m_marchingSquares;
    // The grid is shared with the edge and GetWaterSurface, so it may still hold their points.
    grid.RemoveOldCells();
    grid.m_isoLevel = GetSettings().GetMetaCutoff();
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
    SetColor(GetSettings().GetWaterColor());
    rendering::GLFunctions& gl = rendering::GL();
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // No texture may be bound here, or it would tint the plain fill.
    gl.BindTexture(GL_TEXTURE_2D, 0);
    {
        const util::ProfileScope draw("draw");
        gl.Begin(GL_TRIANGLES);
        // Three points in a row make one triangle.
        for (const math::Vec2& p : s_triangles)
            gl.Vertex2f(p.x, p.y);
        gl.End();
    }
    // Comes last because the edge refills both the grid and the point list; the triangles are
    // already drawn by then. The matrix scope above is still open, and DrawSoftwareEdge relies on
    // it.
    if (!Scene::GetInstance()->m_selection->m_particles.empty())
        DrawSoftwareEdge();
}

// The outline of the selected water alone, in white.
void SceneDrawer::DrawSoftwareEdge()
{
    const util::ProfileScope scope("Water edge");
    static math::Vec2List s_edge;
    const Settings& settings = GetSettings();
    util::MarchingSquares& grid = *m_marchingSquares;
    grid.RemoveOldCells();
    grid.m_isoLevel = settings.GetMetaCutoff();
    math::Vec2List& points = WaterPoints();
    {
        const util::ProfileScope collect("Collect particles");
        for (const physics::ParticlePtr& particle : Scene::GetInstance()->m_selection->m_particles)
            points.push_back(WaterPosition(particle));
        AddClonePoints(m_clonePreview, points);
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
    // The edge takes the water's own alpha, so it fades along with the fill.
    SetColor(math::Vec4(1, 1, 1, settings.GetWaterColor().w));
    rendering::GLFunctions& gl = rendering::GL();
    gl.LineWidth(settings.GetLineWidth());
    gl.Begin(GL_LINES);
    // Two points in a row make one segment.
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
    const math::Vec4 c = GetSettings().GetWaterColor();
    // The texture's alpha holds the field, not an opacity, so ordinary source-alpha blending would
    // make the water's opacity follow the field.
    gl.Disable(GL_BLEND);
    bool blendColorSet = false;
    if (c.w < 1)
    {
        if (rendering::HasConstantBlendColor())
        {
            gl.BlendColor(1, 1, 1, c.w);
            gl.Enable(GL_BLEND);
            // With a water alpha of 0.6 the result is 0.6 of the water plus 0.4 of what lies
            // behind it, whatever the field's value.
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
    // Alpha is 1 rather than c.w, because scaling the field would shift where the test cuts it.
    SetColor(math::Vec4(c.x, c.y, c.z, 1));
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, GetSettings().GetMetaCutoff());
    DrawFieldQuad();
    gl.Disable(GL_ALPHA_TEST);
    // The current colour is not part of the GL_COLOR_BUFFER_BIT group, so the attribute scope does
    // not bring it back.
    SetColor(math::Vec4(1, 1, 1, 1));
    if (blendColorSet)
        gl.BlendColor(1, 1, 1, 1);
}

// The shader cuts and colours the field texture.
void SceneDrawer::DrawShadedField()
{
    const util::SharedPtr<rendering::Shader> shader = rendering::UsableShader(m_waterShader);
    if (!shader)
        return;
    shader->Bind();
    // Uniforms go to the program in use, so they are set after Bind and skipped when there is no
    // program.
    if (shader->GetProgram() != 0)
    {
        const Settings& settings = GetSettings();
        SetNamedUniform(*shader, "Cutoff", float(settings.GetMetaCutoff()));
        SetNamedUniform(*shader, "Color", settings.GetWaterColor());
    }
    DrawFieldQuad();
    shader->Unbind();
}

// The field texture over the application's area, in GUI units.
void SceneDrawer::DrawFieldQuad()
{
    int vw = 0, vh = 0;
    // The viewport's pixel size picks the part of the texture, while the application's size sets
    // the area covered. No camera matrix is applied, unlike for the discs and rings, because the
    // quad is already in GUI units.
    const rendering::TexturePtr texture = ScreenTextureFor(m_metaTexture, vw, vh);
    if (!texture)
        return;
    texture->Bind();
    const math::Vec2 size = GetShell().GetAppSize();
    DrawScreenQuad(*texture, vw, vh, size.x, size.y);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// A ring on every selected particle and on the clone preview's.
void SceneDrawer::DrawSelectedRings()
{
    const util::ProfileScope scope("Selected water");
    const rendering::MatrixScope matrix;
    const rendering::KeepColor color;
    MultMatrix(Scene::GetInstance()->GetCamera().GetWorldToGUI());
    SetColor(math::Vec4(1, 1, 1, 0.5f));
    BindTexture(m_ringTexture);
    math::Vec2List& points = WaterPoints();
    // The same rule as in DrawFieldSprites: during a clone preview the originals get rings while
    // Ctrl is down. The copies get theirs regardless.
    if (!m_clonePreview || input::Input::GetInstance()->IsModifierDown(input::Input::kEitherCtrl))
        for (const physics::ParticlePtr& particle : Scene::GetInstance()->m_selection->m_particles)
            points.push_back(WaterPosition(particle));
    AddClonePoints(m_clonePreview, points);
    DrawWaterQuads(points);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// Returns the water's outline in world units, two points to a segment, and computes it when
// m_waterSurface is empty. A filled list is handed back as it is, so it has to be emptied once the
// water has moved. Without particles the result is an empty list. The clone preview's copies are
// not part of it, but a transform preview is.
const math::Vec2List& SceneDrawer::GetWaterSurface()
{
    if (!m_waterSurface.empty())
        return m_waterSurface;
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    if (particles.empty())
        return m_waterSurface;
    util::MarchingSquares& grid = *m_marchingSquares;
    // The drawing methods use this grid too, so their cells must go before these points are added.
    grid.RemoveOldCells();
    grid.m_isoLevel = GetSettings().GetMetaCutoff();
    for (const physics::ParticlePtr& particle : particles)
        grid.AddPoint(WaterPosition(particle));
    grid.GetLines(m_waterSurface);
    return m_waterSurface;
}

} // namespace app
