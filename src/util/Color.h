#pragma once

#include "math/Vector3.h"

namespace util
{

class Random;

// Colours are red, green and blue from 0 to 1, or hue in degrees with saturation and
// lightness or value. Values outside that range are not clamped.

float Luminance(const math::Vec3& rgb);

math::Vec3 RGB2HSLOrHSV(float r, float g, float b, bool useHSL);
math::Vec3 RGB2HSL(float r, float g, float b);
math::Vec3 RGB2HSV(float r, float g, float b);
math::Vec3 RGB2HSL(const math::Vec3& rgb);
math::Vec3 RGB2HSV(const math::Vec3& rgb);

// Any hue is accepted; a hue that is not finite counts as 0.
math::Vec3 HSL2RGB(float h, float s, float l);
math::Vec3 HSV2RGB(float h, float s, float v);
math::Vec3 HSL2RGB(const math::Vec3& hsl);
math::Vec3 HSV2RGB(const math::Vec3& hsv);

// White or black, whichever stands out against the colour.
math::Vec3 GetContrastColor(const math::Vec3& rgb);
math::Vec3 GetOutlineColor(const math::Vec3& rgb);

math::Vec3 RandomColor(Random& rng);

} // namespace util
