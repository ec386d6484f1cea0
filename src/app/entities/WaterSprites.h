#pragma once

#include "math/BoundingBox2.h"
#include "math/Vector4.h"
#include "rendering/Image.h"

namespace rendering
{
class Texture;
}

namespace app
{

using Texel = math::TVector4<unsigned char>;

// One texel of a size x size falloff sprite spanning [-4, 4] on both axes: alpha falls from 1
// at distance 1 to 0 at distance 4, the metaball field's falloff with its radius at 4. The
// border is transparent; dark sprites are black, dark selected ones carry the alpha in red.
Texel MakeFalloffTexel(unsigned x, unsigned y, unsigned size, bool dark, bool selected);
// The 64 x 64 sprites' images, unnamed: the falloff; a white ring between radii 0.8 and 1 of
// the half side; a white disc fading smoothly to its rim, premultiplied.
rendering::ImageRGBA32Ptr MakeFalloffImage(bool dark, bool selected);
rendering::ImageRGBA32Ptr MakeRingImage();
rendering::ImageRGBA32Ptr MakeBlobImage();
// Their textures, mipmapped, clamped and smooth.
rendering::Texture* MakeFalloffTexture(bool dark, bool selected);
rendering::Texture* MakeRingTexture();
rendering::Texture* MakeBlobTexture();

// The stretch of a field sprite along the velocity for that speed, kept between 1 and the
// maximum whichever side of 1 the maximum lies.
math::real SpriteStretch(math::real speed, math::real elongation, math::real maxElongation);
// One quad of side size on the point with the bound texture, turned to the velocity and
// stretched along it by SpriteStretch with the App's "waterElongation" and
// "waterMaxElongation", thinned across it by the same factor.
void DrawParticleSprite(math::real size, const math::Vec2& position, const math::Vec2& velocity);

// Whether the circle's centre lies in the box widened by the radius, bounds included.
bool BoxOverlapsCircle(const math::BoundingBox2& box, const math::Vec2& point, math::real radius);

} // namespace app
