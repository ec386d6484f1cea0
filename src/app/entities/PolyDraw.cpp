/*
 * Chooses how a polygon is drawn and supplies the small OpenGL helpers that the shape entities
 * share. ChoosePolyDrawMethod takes the shader when all its needs are met, then the alpha test,
 * and falls back on the stencil. The quad helpers send the map box's corners with matching unit
 * coordinates, so both arrays must keep one order. The debug overlays preserve the current colour
 * around their own drawing.
 */
#include <GL/glew.h>

#include "app/entities/PolyDraw.h"

#include "math/Math.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

// In box terms these are +u+v, +u-v, -u-v and -u+v, the same order as the corners in DrawOBB.
const Vec2 kPolyUnitCorners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};

namespace
{

bool AlphaTestPossible(const PolyDrawCapabilities& caps)
{
    if (!caps.mapsBuilt)
        return false;
    // The alpha channel carries the distance, so a texture's own alpha would be lost, and the
    // distance and the texture need a unit each.
    if (caps.textured && (caps.textureHasAlpha || !caps.multiTexturing))
        return false;
    // With alpha taken by the distance, a translucent fill has to get its opacity from the
    // constant blend colour.
    return !caps.translucent || caps.imaging;
}

} // namespace

unsigned ShapeDrawAttribs()
{
    return GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT |
           GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
}

void SetDrawColor(const math::Vec4& color)
{
    rendering::Renderer::GetInstance()->SetColor(color);
}

PolyDrawMethod ChoosePolyDrawMethod(const PolyDrawCapabilities& caps)
{
    if (caps.useShaders && caps.polygonShader && caps.multiTexturing && caps.mapsBuilt)
        return PolyDrawMethod::SHADER;
    return AlphaTestPossible(caps) ? PolyDrawMethod::ALPHA_TEST : PolyDrawMethod::STENCIL;
}

void DrawPolyQuad(const Vec2 corners[4])
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        gl.TexCoord2f(kPolyUnitCorners[i].x, kPolyUnitCorners[i].y);
        gl.Vertex2f(corners[i].x, corners[i].y);
    }
    gl.End();
}

void DrawPolyQuadMultiTextured(const Vec2 corners[4], const math::Mat3& texMatrix)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        const Vec2 texture = math::TransformPoint(texMatrix, kPolyUnitCorners[i]);
        // Unit 0 looks up the distance texture and unit 1 the entity's texture.
        gl.MultiTexCoord2fARB(GL_TEXTURE0_ARB, kPolyUnitCorners[i].x, kPolyUnitCorners[i].y);
        gl.MultiTexCoord2fARB(GL_TEXTURE1_ARB, texture.x, texture.y);
        gl.Vertex2f(corners[i].x, corners[i].y);
    }
    gl.End();
}

void DrawOBB(const Vec2& center, const Vec2& u, const Vec2& v, const Vec2& halfExtents)
{
    const rendering::KeepColor keepColor;
    const rendering::AttribScope attribs(GL_ALL_ATTRIB_BITS);
    SetDrawColor(math::Vec4(0.2f, 0.2f, 0.5f, 0.2f));
    const Vec2 a = halfExtents.x * u;
    const Vec2 b = halfExtents.y * v;
    const Vec2 corners[4] = {center + a + b, center + a - b, center - a - b, center - a + b};
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    for (const Vec2& corner : corners)
        gl.Vertex2f(corner.x, corner.y);
    gl.End();
}

void DrawBoundingCircle(real x, real y, real r)
{
    const rendering::KeepColor keepColor;
    const rendering::MatrixScope matrix;
    rendering::GLFunctions& gl = rendering::GL();
    gl.Translatef(x, y, 0);
    SetDrawColor(math::Vec4(0.2f, 0.5f, 0.2f, 0.2f));
    const real step = math::kTwoPi / 64;
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Vertex2f(0, 0);
    for (int i = 0; i <= 64; ++i)
    {
        // The modulo makes the 65th rim point equal to the first bit for bit, which closes the
        // circle without a rounding gap.
        const real w = real(i % 64) * step;
        gl.Vertex2f(r * std::cos(w), r * std::sin(w));
    }
    gl.End();
}

void MatrixToGL(const math::Mat3& m, float out[16])
{
    // The translation lands in elements 12 and 13: a shift by (5, 7) gives out[12] = 5 and out[13]
    // = 7. The bottom row of m is ignored and taken as 0, 0, 1.
    const float gl[16] = {m.m[0], m.m[3], 0, 0, m.m[1], m.m[4], 0, 0,
                          0,      0,      1, 0, m.m[2], m.m[5], 0, 1};
    for (int i = 0; i < 16; ++i)
        out[i] = gl[i];
}

} // namespace app
