/*
 * Sizes, fills and draws a texture that mirrors the viewport, asking OpenGL for the viewport's
 * size on each call rather than storing it, and adds a membership test and a colour setter.
 */
#include <GL/gl.h>

#include "app/scene/SceneDrawerHelpers.h"

#include "app/entities/ScreenTexture.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/Texture.h"

#include <algorithm>

namespace app
{
namespace scene_drawing
{

using math::real;

namespace
{

// The viewport's width and height in pixels.
void GetViewportSize(int& width, int& height)
{
    int viewport[4] = {0, 0, 0, 0};
    rendering::GL().GetIntegerv(GL_VIEWPORT, viewport);
    // GL_VIEWPORT yields x, y, width and height, so the size sits at indices 2 and 3.
    width = viewport[2];
    height = viewport[3];
}

} // namespace

bool Contains(const GroupPtr& group, const EntityPtr& entity)
{
    return group->m_entities.find(entity) != group->m_entities.end();
}

void SetColor(const math::Vec4& color)
{
    rendering::Renderer::GetInstance()->SetColor(color);
}

rendering::TexturePtr ScreenTextureFor(const rendering::TextureProxy& handle, int& width,
                                       int& height)
{
    GetViewportSize(width, height);
    rendering::TexturePtr texture = rendering::UsableTexture(handle);
    if (texture && !HoldsViewport(*texture, width, height))
    {
        handle->ForceLoad();
        // Fetched again, since the pointer taken before ForceLoad may still be the old texture;
        // the result can be null, yet width and height are set either way.
        texture = rendering::UsableTexture(handle);
    }
    return texture;
}

void DrawScreenQuad(const rendering::Texture& texture, int vw, int vh, real w, real h)
{
    rendering::GLFunctions& gl = rendering::GL();
    // A viewport of 800 x 600 in a 1024 x 1024 texture gives u = 0.78 and v = 0.59.
    const real u = real(vw) / real(texture.GetWidth());
    const real v = real(vh) / real(texture.GetHeight());
    gl.Begin(GL_QUADS);
    // OpenGL stores copied rows from the bottom up, so the GUI's top edge, y = 0, takes v.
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

void CopyViewport(const rendering::TextureProxy& handle)
{
    int vw = 0, vh = 0;
    if (const rendering::TexturePtr texture = ScreenTextureFor(handle, vw, vh))
        texture->Copy(std::min(vw, int(texture->GetWidth())),
                      std::min(vh, int(texture->GetHeight())));
}

} // namespace scene_drawing
} // namespace app
