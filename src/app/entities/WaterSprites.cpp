/*
 * Computes small RGBA sprites in memory, wraps them as textures and draws a particle as one
 * textured quad. Each texel depends only on its place in the sprite, and the texture functions
 * hand the finished image to a new Texture that they return as a raw pointer. Drawing binds no
 * texture itself, so the caller has to bind one first. The elongation settings are read again at
 * each draw.
 */
#include <GL/gl.h>

#include "app/entities/WaterSprites.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/CircleDrawing.h"
#include "rendering/GL.h"
#include "rendering/Image.h"
#include "rendering/Texture.h"

#include <algorithm>
#include <cmath>

namespace app
{

using math::real;

namespace
{

const unsigned kSpriteSide = 64;

unsigned char ToByte(double value)
{
    // Clamping first keeps the cast within 0 to 255; adding 0.5 before the floor rounds to the
    // nearest, so 0.5 becomes 128.
    return static_cast<unsigned char>(std::floor(std::clamp(value, 0.0, 1.0) * 255 + 0.5));
}

// Mipmapped, clamped on both axes, linear everywhere.
rendering::Texture* MakeSpriteTexture(const rendering::ImageRGBA32Ptr& image)
{
    const rendering::Texture::ImageType type{GL_RGBA, true,
                                             rendering::Texture::Sampling{1, 1, 1, 1, 1}};
    return new rendering::Texture(image, type);
}

// A sprite whose texel (x, y) comes from the distance to the centre in half sides.
template <class TexelOfDistance> rendering::ImageRGBA32Ptr MakeRoundImage(TexelOfDistance texelOf)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(kSpriteSide, kSpriteSide));
    const double last = kSpriteSide - 1;
    for (unsigned y = 0; y < kSpriteSide; ++y)
        for (unsigned x = 0; x < kSpriteSide; ++x)
        {
            // Texels 0 and 63 land on -1 and 1, so the centre falls between 31 and 32, at -1/63
            // and 1/63. Corners reach a distance of about 1.41.
            const double u = 2 * x / last - 1, v = 2 * y / last - 1;
            image->GetPixels()(x, y) = texelOf(std::sqrt(u * u + v * v));
        }
    return image;
}

} // namespace

Texel MakeFalloffTexel(unsigned x, unsigned y, unsigned size, bool dark, bool selected)
{
    // This also catches a size of 1 before the division by size - 1 below.
    if (x == 0 || y == 0 || x + 1 >= size || y + 1 >= size)
        return Texel(0, 0, 0, 0);
    const double u = 8.0 * x / (size - 1) - 4, v = 8.0 * y / (size - 1) - 4;
    const double q = u * u + v * v;
    // Maps 1/q from its range 1 to 1/16 onto 1 to 0: at distance 2, q is 4 and f is 0.2, which
    // gives alpha 51. Nearer than 1 the result exceeds 1 and ToByte cuts it; the centre itself
    // must not divide by zero.
    const double f = q == 0 ? 1 : (1 / q - 1.0 / 16) / (1 - 1.0 / 16);
    const unsigned char a = ToByte(f);
    if (!dark)
        return Texel(255, 255, 255, a);
    return selected ? Texel(a, 0, 0, a) : Texel(0, 0, 0, a);
}

rendering::ImageRGBA32Ptr MakeFalloffImage(bool dark, bool selected)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(kSpriteSide, kSpriteSide));
    for (unsigned y = 0; y < kSpriteSide; ++y)
        for (unsigned x = 0; x < kSpriteSide; ++x)
            image->GetPixels()(x, y) = MakeFalloffTexel(x, y, kSpriteSide, dark, selected);
    return image;
}

rendering::ImageRGBA32Ptr MakeRingImage()
{
    return MakeRoundImage([](double d)
                          { return Texel(255, 255, 255, d > 0.8 && d < 1.0 ? 255 : 0); });
}

rendering::ImageRGBA32Ptr MakeBlobImage()
{
    return MakeRoundImage(
        [](double d)
        {
            const double t = 1 - d;
            // The test for d > 1 is needed because the cubic rises again for negative t: a corner
            // would get about 0.66 instead of 0.
            const unsigned char value = d > 1 ? 0 : ToByte(3 * t * t - 2 * t * t * t);
            return Texel(value, value, value, value);
        });
}

rendering::Texture* MakeFalloffTexture(bool dark, bool selected)
{
    return MakeSpriteTexture(MakeFalloffImage(dark, selected));
}

rendering::Texture* MakeRingTexture()
{
    return MakeSpriteTexture(MakeRingImage());
}

rendering::Texture* MakeBlobTexture()
{
    return MakeSpriteTexture(MakeBlobImage());
}

real SpriteStretch(real speed, real elongation, real maxElongation)
{
    // std::clamp needs its bounds in order, hence the min and max. Speed 10 with elongation 0.1
    // and maximum 3 gives 2.
    return std::clamp(1 + speed * elongation, std::min(real(1), maxElongation),
                      std::max(real(1), maxElongation));
}

void DrawParticleSprite(real size, const math::Vec2& position, const math::Vec2& velocity)
{
    const bool still = velocity.x == 0 && velocity.y == 0;
    const real angle = still ? 0 : std::atan2(velocity.y, velocity.x);
    const real stretch =
        SpriteStretch(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y),
                      GetSettings().GetWaterElongation(), GetSettings().GetWaterMaxElongation());
    const real half = size / 2;
    rendering::GLFunctions& gl = rendering::GL();
    const rendering::MatrixScope matrix;
    gl.Translatef(position.x, position.y, 0);
    gl.Rotatef(angle * real(180 / M_PI), 0, 0, 1);
    // The scale is applied to the quad first, then the rotation, then the translation, so the
    // stretch follows the velocity.
    gl.Scalef(stretch, 1 / stretch, 1);
    DrawTexturedSquare(half);
}

bool BoxOverlapsCircle(const math::BoundingBox2& box, const math::Vec2& point, real radius)
{
    return box.min.x - radius <= point.x && point.x <= box.max.x + radius &&
           box.min.y - radius <= point.y && point.y <= box.max.y + radius;
}

} // namespace app
