/*
 * Builds the vertices and alpha images that circles are drawn from, and picks one of three ways to
 * draw them. The fan takes its points from one shared unit circle. The images hold the coverage of
 * a unit disc, so a square of half size 1.2 times the radius puts the disc's edge at the radius.
 * Fan and image cut the same wedge, so the cake keeps its shape when the strategy changes.
 */
#include <GL/gl.h>

#include "app/entities/CircleDrawing.h"

#include "math/Math.h"
#include "rendering/GL.h"
#include "rendering/Texture.h"
#include "util/Assert.h"
#include "util/Mentor.h"

#include <algorithm>
#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

const size_t kVertexCount = 128;
const uint32_t kTextureSize = 1024;
// The image spans [-1.2, 1.2]; one texel of it.
const real kDomain = 1.2f;
// 2 * 1.2 / 1024, so it has to follow a change of kDomain or kTextureSize.
const real kTexel = 0.00234375f;

// Clamped, mipmapped and smooth at every scale.
rendering::Texture::ImageType CircleTextureType()
{
    return rendering::Texture::ImageType{GL_ALPHA, true,
                                         rendering::Texture::Sampling{1, 1, 1, 1, 1}};
}

} // namespace

math::Vec2List CalcVecs()
{
    const size_t n = kVertexCount;
    math::Vec2List ret;
    ret.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The last factor is 1 / 128 and has to change with kVertexCount, as do the bounds in
        // DrawCircle.
        const float angle = float(i) * 6.2831855f * 0.0078125f;
        ret.push_back(Vec2(std::cos(angle), std::sin(angle)));
    }
    CODE_ASSERT(ret.size() == n);
    return ret;
}

const math::Vec2List s_circleVecs = CalcVecs();

util::SharedPtr<util::Mentor<rendering::Texture>> s_circleTexture;
util::SharedPtr<util::Mentor<rendering::Texture>> s_cakeTexture;

// Vertex 128 is vertex 0 again, which closes the fan.
void DrawCircle(real radius, bool cake, bool texCoords)
{
    const size_t n = kVertexCount;
    const math::Vec2List& vecs = s_circleVecs;
    CODE_ASSERT(vecs.size() == n);
    // A segment spans 2.8125 degrees, so running from vertex 4 to 124 leaves 11.25 degrees, pi/16,
    // open on either side of +x.
    const size_t first = cake ? 4 : 0;
    const size_t last = cake ? 124 : 128;
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_TRIANGLE_FAN);
    if (texCoords)
        gl.TexCoord2f(0, 0);
    gl.Vertex2f(0, 0);
    for (size_t i = first; i <= last; ++i)
    {
        const Vec2 p = radius * vecs[i % n];
        if (texCoords)
            gl.TexCoord2f(p.x, p.y);
        gl.Vertex2f(p.x, p.y);
    }
    gl.End();
}

real EdgeCoverage(real width, real distance)
{
    return std::clamp(distance / width + 0.5f, real(0), real(1));
}

rendering::ImageFloatPtr MakeCircleImage(bool cake)
{
    const rendering::ImageFloatPtr image(new rendering::ImageFloat(kTextureSize, kTextureSize));
    util::Array2DPOD<float>& pixels = image->GetPixels();
    for (uint32_t y = 0; y < kTextureSize; ++y)
    {
        const real py = (real(y) + 0.5f) / kTextureSize * 2 * kDomain - kDomain;
        for (uint32_t x = 0; x < kTextureSize; ++x)
        {
            const real px = (real(x) + 0.5f) / kTextureSize * 2 * kDomain - kDomain;
            const real d = std::sqrt(px * px + py * py);
            real a = EdgeCoverage(kTexel, 1 - d);
            // At distance d a texel covers an angle of about kTexel / d, which keeps the wedge's
            // edges one texel wide from centre to rim. d is not 0 here: with an even texture size
            // the centre falls between texels.
            if (cake)
                a *= EdgeCoverage(kTexel / d, std::fabs(std::atan2(py, px)) - math::kPi / 16);
            pixels(x, y) = a;
        }
    }
    return image;
}

rendering::Texture* MakeCircleTexture(bool cake)
{
    return new rendering::Texture(MakeCircleImage(cake), CircleTextureType());
}

void DrawCircleQuad(real radius)
{
    if (radius > 0)
        DrawTexturedSquare(kDomain * radius);
}

void DrawTexturedSquare(real h)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(-h, -h);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(-h, h);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(h, h);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(h, -h);
    gl.End();
}

bool IsHugeCircle(real radius, real pixelSize)
{
    return 2 * radius > 1024 * pixelSize;
}

CircleStrategy ChooseCircleStrategy(const CircleLook& look)
{
    const bool huge = IsHugeCircle(look.radius, look.pixelSize);
    if (look.useShaders && look.shaderUsable && (huge || look.alpha < 1 || look.textured))
        return CircleStrategy::SHADER;
    // Translucent discs stay out, because DrawWithTextures lays the inner disc over a full one in
    // the border colour, which would show through.
    if (look.alpha >= 1 && !huge && !look.textured && look.circleTextures)
        return CircleStrategy::TEXTURE;
    return CircleStrategy::VERTICES;
}

} // namespace app
