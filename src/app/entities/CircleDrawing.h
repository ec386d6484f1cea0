#pragma once

#include "math/Vec2List.h"
#include "rendering/Image.h"
#include "util/Pointee.h"

namespace rendering
{
class Texture;
}

namespace util
{
template <class T> class Mentor;
}

namespace app
{

// The unit circle in 128 vertices from (1, 0) counter-clockwise, shared by every circle.
math::Vec2List CalcVecs();
extern const math::Vec2List s_circleVecs;

// A disc of the radius as one triangle fan around the origin. The cake leaves out the eight
// segments around +x, a wedge of 22.5 degrees; texture coordinates are the positions.
void DrawCircle(math::real radius, bool cake, bool texCoords);

// The anti-aliasing ramp: distance / width + 0.5 within [0, 1].
math::real EdgeCoverage(math::real width, math::real distance);

// The alpha of the unit disc over [-1.2, 1.2] in both directions, 1024 texels a side; the
// cake's wedge |angle| < pi/16 around +x is cut out.
rendering::ImageFloatPtr MakeCircleImage(bool cake);
rendering::Texture* MakeCircleTexture(bool cake);
// The square of half size 1.2 radius that carries a circle texture; nothing for radius <= 0.
void DrawCircleQuad(math::real radius);
// The square from -halfSide to halfSide on both axes, texture (0, 0) to (1, 1) across it from
// its corner of smallest x and y.
void DrawTexturedSquare(math::real halfSide);

// The disc and the disc without the wedge; null until CircleEntity::CreateTextures.
extern util::SharedPtr<util::Mentor<rendering::Texture>> s_circleTexture;
extern util::SharedPtr<util::Mentor<rendering::Texture>> s_cakeTexture;

// How a circle is drawn this frame.
enum class CircleStrategy
{
    SHADER,
    TEXTURE,
    VERTICES
};

// What the choice of strategy looks at.
struct CircleLook
{
    // The frame's shader flag, and the "circle" shader loaded for real.
    bool useShaders;
    bool shaderUsable;
    math::real alpha;
    math::real radius;
    math::real pixelSize;
    // The entity's own texture is usable.
    bool textured;
    // Both circle textures are usable.
    bool circleTextures;
};

// More than 1024 pixels across.
bool IsHugeCircle(math::real radius, math::real pixelSize);
// The shader for huge, translucent or textured discs when it is there; the pre-rendered
// textures for the other opaque ones; triangle fans otherwise.
CircleStrategy ChooseCircleStrategy(const CircleLook& look);

} // namespace app
