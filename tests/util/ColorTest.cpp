/*
 * Checks the conversions between RGB, HSL and HSV against tables of values worked out elsewhere,
 * and the choice of black or white for a given colour. Hues are in degrees and the other
 * components run from 0 to 1, all carried in a Vec3. The conversion tests go through ExpectColour,
 * which allows a small tolerance, while the black or white results are compared exactly.
 */
#include "util/Color.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

using math::Vec3;

// Hues are compared as turns (degrees / 360), as Python's colorsys gives them.
void ExpectColour(const Vec3& expected, const Vec3& actual, bool firstIsHue, const char* what)
{
    // With a hue in x the tolerance of 1e-6 turns is 0.00036 degrees, well above the float spacing
    // of about 0.00003 near 341 degrees. Without one, x is red and is compared as it stands.
    const double scale = firstIsHue ? 360.0 : 1.0;
    EXPECT_NEAR(expected.x / scale, actual.x / scale, 1e-6) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6) << what;
}

// One row for the way back to RGB: in holds hue, saturation and then lightness or value, out holds
// red, green and blue.
struct ConversionCase
{
    Vec3 in;
    Vec3 out;
};

// Expected values from colorsys (tests/util/data/colour_table.py), e.g. for HSL:
// h, l, s = colorsys.rgb_to_hls(r, g, b); print(h * 360, s, l)
TEST(ColorTest, RGBToHSLAndHSVMatchColorsys)
{
    struct Case
    {
        Vec3 rgb;
        Vec3 hsl;
        Vec3 hsv;
    };
    // For example (0.25, 0.75, 0.5) has maximum 0.75 and minimum 0.25. Green leads, so the hue is
    // 60 * (2 + (0.5 - 0.25) / 0.5) = 150; lightness is 0.5 with saturation 0.5, value is 0.75
    // with saturation 0.5 / 0.75. Greys, white and black have no spread, and their hue and
    // saturation have to come out as 0.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0.5}, {0, 1, 1}},
        {{0, 0, 1}, {240, 1, 0.5}, {240, 1, 1}},
        {{1, 1, 0}, {60, 1, 0.5}, {60, 1, 1}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5}, {0, 0, 0.5}},
        {{0.25f, 0.75f, 0.5f}, {150, 0.5, 0.5}, {150, 0.666666667f, 0.75}},
        {{0.9375f, 0.125f, 0.375f},
         {341.538462f, 0.866666667f, 0.53125},
         {341.538462f, 0.866666667f, 0.9375}},
        {{0.0625f, 0.5f, 0.8125f}, {205, 0.857142857f, 0.4375}, {205, 0.923076923f, 0.8125}},
        {{0.2f, 0.4f, 0.6f},
         {210.000001f, 0.500000009f, 0.400000013f},
         {210.000001f, 0.666666675f, 0.600000024f}},
        {{0.75f, 0.25f, 1}, {280, 1, 0.625}, {280, 0.75, 1}},
        {{0.8f, 0.7f, 0.1f},
         {51.4285695f, 0.777777778f, 0.450000007f},
         {51.4285695f, 0.875, 0.800000012f}},
        {{1, 1, 1}, {0, 0, 1}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const std::string name = "rgb " + std::to_string(c.rgb.x) + " " + std::to_string(c.rgb.y) +
                                 " " + std::to_string(c.rgb.z);
        ExpectColour(c.hsl, util::RGB2HSL(c.rgb), true, (name + " to HSL").c_str());
        ExpectColour(c.hsv, util::RGB2HSV(c.rgb), true, (name + " to HSV").c_str());
        // The overload with three floats gives HSL when its last argument is true, so it shares
        // the expected value of RGB2HSL.
        ExpectColour(c.hsl, util::RGB2HSLOrHSV(c.rgb.x, c.rgb.y, c.rgb.z, true), true,
                     (name + " to HSL, three floats").c_str());
    }
}

// colorsys.hls_to_rgb((h / 360) % 1, l, s) and colorsys.hsv_to_rgb((h / 360) % 1, s, v).
TEST(ColorTest, HSLAndHSVToRGBMatchColorsys)
{
    // Hues outside 0 to 360 wrap around: -300 gives the yellow of 60, and 725 counts as 5.
    const ConversionCase hslCases[] = {
        {{60, 1, 0.5f}, {1, 1, 0}},
        {{120, 1, 0.5f}, {0, 1, 0}},
        {{-300, 1, 0.5f}, {1, 1, 0}},
        {{17.5f, 0.75f, 0.25f}, {0.4375f, 0.171875f, 0.0625f}},
        {{200.25f, 0.5f, 0.625f}, {0.4375f, 0.6859375f, 0.8125f}},
        {{725, 0.25f, 0.875f}, {0.90625f, 0.848958333f, 0.84375f}},
        {{300, 1, 0.75f}, {1, 0.5f, 1}},
        {{359.5f, 0.6f, 0.4f}, {0.640000019f, 0.159999993f, 0.163999993f}},
    };
    for (const ConversionCase& c : hslCases)
        ExpectColour(c.out, util::HSL2RGB(c.in), false,
                     ("hsl with hue " + std::to_string(c.in.x)).c_str());

    // For (90, 0.5, 0.5) the largest channel is 0.5 and the smallest 0.5 * (1 - 0.5) = 0.25; 90
    // degrees lies halfway between yellow and green, so red is halfway between them at 0.375.
    const ConversionCase hsvCases[] = {
        {{-60, 1, 1}, {1, 0, 1}},
        {{360, 1, 1}, {1, 0, 0}},
        {{17.5f, 0.75f, 0.25f}, {0.25f, 0.1171875f, 0.0625f}},
        {{200.25f, 0.5f, 0.625f}, {0.3125f, 0.51953125f, 0.625f}},
        {{725, 0.25f, 0.875f}, {0.875f, 0.674479167f, 0.65625f}},
        {{300, 1, 0.75f}, {0.75f, 0, 0.75f}},
        {{359.5f, 0.6f, 0.4f}, {0.400000006f, 0.159999993f, 0.161999993f}},
        {{90, 0.5f, 0.5f}, {0.375f, 0.5f, 0.25f}},
    };
    for (const ConversionCase& c : hsvCases)
        ExpectColour(c.out, util::HSV2RGB(c.in), false,
                     ("hsv with hue " + std::to_string(c.in.x)).c_str());
}

// Script may pass any hue; one that is not finite counts as 0 (red at full saturation).
TEST(ColorTest, GreysAndNonFiniteHues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float hues[] = {0, 123, -45, 1e9f, inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    // At saturation 0 the three channels equal the lightness or value, so no hue, however large or
    // not finite, may show in the result.
    for (float h : hues)
    {
        const std::string name = "hue " + std::to_string(h);
        ExpectColour(Vec3(0.3f, 0.3f, 0.3f), util::HSL2RGB(h, 0, 0.3f), false, name.c_str());
        ExpectColour(Vec3(0.3f, 0.3f, 0.3f), util::HSV2RGB(h, 0, 0.3f), false, name.c_str());
    }
    const float nonFinite[] = {inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    // Full saturation makes the hue visible, which tells a hue of 0 from other fallbacks.
    for (float h : nonFinite)
    {
        const std::string name = "hue " + std::to_string(h);
        ExpectColour(Vec3(1, 0, 0), util::HSL2RGB(h, 1, 0.5f), false, name.c_str());
        ExpectColour(Vec3(1, 0, 0), util::HSV2RGB(h, 1, 1), false, name.c_str());
    }
}

TEST(ColorTest, ContrastAndOutlineAreWhiteOrBlack)
{
    const Vec3 white(1, 1, 1);
    const Vec3 black(0, 0, 0);
    struct Case
    {
        Vec3 rgb;
        Vec3 contrast;
        Vec3 outline;
    };
    // The two functions switch at different luminances: contrast is still white at 0.5 and black
    // at 0.75, outline is white at 0.11 and already black at 0.2. A mid grey therefore gets
    // opposite answers.
    const Case cases[] = {
        {white, black, black},
        {black, white, white},
        {{0.5f, 0.5f, 0.5f}, white, black},
        {{0.75f, 0.75f, 0.75f}, black, black}, // luminance exactly 0.75
        {{0.1f, 0.1f, 0.1f}, white, white},
        {{0.2f, 0.2f, 0.2f}, white, black},
        {{1, 1, 0}, black, black}, // 0.89
        {{0, 0, 1}, white, white}, // 0.11
    };
    for (const Case& c : cases)
    {
        const std::string name = "rgb " + std::to_string(c.rgb.x) + " " + std::to_string(c.rgb.y) +
                                 " " + std::to_string(c.rgb.z);
        EXPECT_EQ(c.contrast, util::GetContrastColor(c.rgb)) << name;
        EXPECT_EQ(c.outline, util::GetOutlineColor(c.rgb)) << name;
    }
    // The weights add up to 1, so the luminance of a grey is its own level; here the sum is 0.06 +
    // 0.236 + 0.066 = 0.362.
    EXPECT_FLOAT_EQ(0.3f * 0.2f + 0.59f * 0.4f + 0.11f * 0.6f,
                    util::Luminance(Vec3(0.2f, 0.4f, 0.6f)));
}

} // namespace
