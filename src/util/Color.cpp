/*
 * Converts colours between RGB and hue-based forms, picks black or white by brightness, and draws
 * random colours. Both forward conversions share one hue routine and differ in saturation and the
 * third component. Going back, HSL samples one curve three times, while HSV picks one of six hue
 * sectors. The functions keep no state; only RandomColor changes something, the generator it is
 * given.
 */
#include "util/Color.h"

#include "math/Math.h"
#include "util/Random.h"

#include <algorithm>
#include <cmath>

namespace util
{

namespace
{

const float kOneThird = 0.33333334f;
const float kOneSixth = 0.16666667f;
const float kTwoThirds = 0.6666667f;

const math::Vec3 kWhite(1, 1, 1);
const math::Vec3 kBlack(0, 0, 0);

// Converting a non-finite hue to an integer would be undefined.
float FiniteHue(float h)
{
    return std::isfinite(h) ? h : 0.0f;
}

// The largest channel picks the base angle 0, 120 or 240, and the other two shift it by up to 60
// degrees. For (1, 0, 0.5) the red case gives (0 - 0.5) * 60 / 1 = -30, which wraps to 330.
float HueOf(float r, float g, float b, float max, float min)
{
    // A grey has no hue; leaving here also keeps d from being zero in the divisions below.
    if (max == min)
        return 0;
    const float d = max - min;
    float h;
    if (r == max)
        h = (g - b) * 60 / d;
    else if (g == max)
        h = (b - r) * 60 / d + 120;
    else
        h = (r - g) * 60 / d + 240;
    if (h < 0)
        h += 360;
    if (h > 360)
        h -= 360;
    return h;
}

// One channel of HSL: t is the hue turned by the channel's offset.
float HSLChannel(float p, float q, float t)
{
    // HSL2RGB passes a turn from 0 to 1 shifted by at most a third, so one correction each way is
    // enough.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    // The curve climbs from p to q in the first sixth, holds q up to one half, falls back to p by
    // two thirds and stays there.
    if (t < kOneSixth)
        return p + (q - p) * 6 * t;
    if (t < 0.5f)
        return q;
    if (t < kTwoThirds)
        return p + (q - p) * 6 * (kTwoThirds - t);
    return p;
}

} // namespace

float Luminance(const math::Vec3& rgb)
{
    return 0.3f * rgb.x + 0.59f * rgb.y + 0.11f * rgb.z;
}

math::Vec3 RGB2HSLOrHSV(float r, float g, float b, bool useHSL)
{
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float d = max - min;
    const float h = HueOf(r, g, b, max, min);
    if (useHSL)
    {
        const float l = (max + min) * 0.5f;
        float s = 0;
        // Black and white would both divide by zero here, but their channels are equal, so they
        // keep s = 0.
        if (max != min)
            s = l <= 0.5f ? d / (max + min) : d / (2 - max - min);
        return math::Vec3(h, s, l);
    }
    const float s = max == 0 ? 0 : 1 - min / max;
    return math::Vec3(h, s, max);
}

math::Vec3 RGB2HSL(float r, float g, float b)
{
    return RGB2HSLOrHSV(r, g, b, true);
}

math::Vec3 RGB2HSV(float r, float g, float b)
{
    return RGB2HSLOrHSV(r, g, b, false);
}

math::Vec3 RGB2HSL(const math::Vec3& rgb)
{
    return RGB2HSL(rgb.x, rgb.y, rgb.z);
}

math::Vec3 RGB2HSV(const math::Vec3& rgb)
{
    return RGB2HSV(rgb.x, rgb.y, rgb.z);
}

math::Vec3 HSL2RGB(float h, float s, float l)
{
    if (s == 0)
        return math::Vec3(l, l, l);
    // q becomes the largest channel and p the smallest, with l as their mean: l = 0.75 and s = 1
    // give q = 1 and p = 0.5.
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    // fmod keeps the sign, so a hue of -90 gives -0.25, and the next step turns it into 0.75.
    float k = std::fmod(FiniteHue(h) / 360, 1.0f);
    if (k < 0)
        k += 1;
    return math::Vec3(HSLChannel(p, q, k + kOneThird), HSLChannel(p, q, k),
                      HSLChannel(p, q, k - kOneThird));
}

math::Vec3 HSV2RGB(float h, float s, float v)
{
    float c = std::fmod(FiniteHue(h), 360.0f);
    while (c < 0)
        c += 360;
    c /= 60;
    // A tiny negative hue can round up to exactly 360 above, which makes c 6; the remainder
    // returns it to sector 0.
    const int i = static_cast<int>(c) % 6;
    const float f = c - std::floor(c);
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    // The sector decides which channel holds v, which holds p and which is on the way between. Hue
    // 330 with s = v = 1 gives c = 5.5, sector 5 and q = 0.5, so the result is (1, 0, 0.5).
    switch (i)
    {
    case 0:
        return math::Vec3(v, t, p);
    case 1:
        return math::Vec3(q, v, p);
    case 2:
        return math::Vec3(p, v, t);
    case 3:
        return math::Vec3(p, q, v);
    case 4:
        return math::Vec3(t, p, v);
    default:
        return math::Vec3(v, p, q);
    }
}

math::Vec3 HSL2RGB(const math::Vec3& hsl)
{
    return HSL2RGB(hsl.x, hsl.y, hsl.z);
}

math::Vec3 HSV2RGB(const math::Vec3& hsv)
{
    return HSV2RGB(hsv.x, hsv.y, hsv.z);
}

math::Vec3 GetContrastColor(const math::Vec3& rgb)
{
    return Luminance(rgb) < 0.75f ? kWhite : kBlack;
}

math::Vec3 GetOutlineColor(const math::Vec3& rgb)
{
    // The lower limit gives white only to very dark colours: a grey of 0.5 gets a black outline
    // but a white contrast colour.
    return Luminance(rgb) < 0.15f ? kWhite : kBlack;
}

// Lightness leans toward the middle grey, with a coin for the dark or light half; hue and
// saturation come from a point uniform in the unit disc.
math::Vec3 RandomColor(Random& rng)
{
    // GetUniform(0, 1) is exactly the [0, 1) draw rounded to float.
    float lightness = std::pow(rng.GetUniform(0, 1), kOneThird) * 0.5f;
    // The cube root crowds the draws toward 0.5: a draw of 0.125 already gives 0.25, which the
    // mirror turns into 0.75.
    if (rng.GetUniformInt(0, 2) == 1)
        lightness = 1 - lightness;
    float x, y;
    do
    {
        // Points outside the unit circle are drawn again, so the saturation below stays at 1 or
        // less.
        x = 2 * rng.GetUniform(0, 1) - 1;
        y = 2 * rng.GetUniform(0, 1) - 1;
    } while (x * x + y * y > 1);
    const float saturation = std::sqrt(x * x + y * y);
    // The angle runs from -180 to 180; HSL2RGB wraps the negative half.
    const float hue = (x == 0 && y == 0) ? 0.0f : std::atan2(x, y) * 180 / math::kPi;
    return HSL2RGB(hue, saturation, lightness);
}

} // namespace util
