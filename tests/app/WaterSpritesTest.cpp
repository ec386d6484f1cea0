/*
 * Checks the texels and images that water is drawn with, and two small formulas beside them, by
 * calling plain functions with no window open. Tables of rows hold inputs at the edges of each
 * rule with the values expected there, and texels are compared as text. Single falloff texels come
 * first, then whole images. The last test ties the falloff sprite to util::MarchingSquares:
 * sprites added up must give the same field that the contouring computes. No state passes from one
 * test to the next.
 */
#include "app/entities/WaterSprites.h"
#include "util/MarchingSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using app::Texel;
using math::Vec2;

// Writes a texel as its four numbers, so that one comparison covers every channel and a failure
// prints them; the border test's "0 0 0 0" relies on this format.
std::string Text(const Texel& t)
{
    return std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(t.z) + " " +
           std::to_string(t.w);
}

// Nine texels a side put the texel centres on whole units of [-4, 4]: (5, 4) lies at
// distance 1, (6, 4) at 2; forty-one texels put (32, 36) at (2.4, 3.2), distance 4.
TEST(WaterSpritesTest, TheFalloffTexelFollowsTheDistanceAndTheColouring)
{
    // A texel lies at -4 + 8 * x / (size - 1) along its side: x = 6 of 9 gives 2, where the alpha
    // is 51, a fifth of 255. Selection shows on the dark sprite alone, where red takes the alpha's
    // value.
    const struct
    {
        const char* name;
        unsigned x, y, size;
        bool dark, selected;
        Texel expected;
    } rows[] = {
        {"the centre of the sprite", 31, 32, 64, false, false, Texel(255, 255, 255, 255)},
        {"distance 1", 5, 4, 9, false, false, Texel(255, 255, 255, 255)},
        {"distance 2", 6, 4, 9, false, false, Texel(255, 255, 255, 51)},
        {"distance 4", 32, 36, 41, false, false, Texel(255, 255, 255, 0)},
        {"dark", 6, 4, 9, true, false, Texel(0, 0, 0, 51)},
        {"dark and selected", 6, 4, 9, true, true, Texel(51, 0, 0, 51)},
        {"selected but not dark", 6, 4, 9, false, true, Texel(255, 255, 255, 51)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(row.expected),
                  Text(app::MakeFalloffTexel(row.x, row.y, row.size, row.dark, row.selected)))
            << row.name;
}

TEST(WaterSpritesTest, EveryBorderTexelOfEveryFalloffSpriteIsTransparent)
{
    const struct
    {
        const char* name;
        bool dark, selected;
    } colourings[] = {{"white", false, false}, {"black", true, false}, {"red", true, true}};
    for (const auto& colouring : colourings)
    {
        const rendering::ImageRGBA32Ptr image =
            app::MakeFalloffImage(colouring.dark, colouring.selected);
        // The size is asserted, since the loop below indexes up to 63.
        ASSERT_EQ(64u, image->GetWidth());
        ASSERT_EQ(64u, image->GetHeight());
        EXPECT_EQ("", image->GetName());
        // Each step visits one texel on all four edges. The colour must be zero too, even for the
        // white sprite, although MakeFalloffTexel gives 255 255 255 0 at distance 4.
        for (unsigned i = 0; i < 64; ++i)
            for (const auto& [x, y] :
                 {std::pair(i, 0u), std::pair(i, 63u), std::pair(0u, i), std::pair(63u, i)})
                EXPECT_EQ("0 0 0 0", Text(image->GetPixels()(x, y)))
                    << colouring.name << " at " << x << ", " << y;
        // An image left wholly blank would pass the border check but fails here.
        EXPECT_EQ(255, image->GetPixels()(32, 32).w) << colouring.name;
    }
}

// Along the row through the middle: texel 56 lies at distance 0.778, 57 at 0.810, 62 at
// 0.968 and 63 at 1.0001 of the half side.
TEST(WaterSpritesTest, TheRingAndTheBlobFollowTheDistanceFromTheCentre)
{
    // The ring is opaque from 0.8 to 1 and stays white where its alpha is 0. The blob's values fit
    // 1 - 3d² + 2d³: at d = 0.778 that is 0.126, or 32 of 255.
    const struct
    {
        const char* name;
        unsigned x, y;
        int ring, blob;
    } rows[] = {
        {"the centre", 31, 31, 0, 255},     {"inside the ring", 56, 31, 0, 32},
        {"just past 0.8", 57, 31, 255, 24}, {"just inside 1", 62, 31, 255, 1},
        {"just past 1", 63, 31, 0, 0},      {"halfway", 47, 31, 0, 130},
        {"the corner", 63, 63, 0, 0},
    };
    const rendering::ImageRGBA32Ptr ring = app::MakeRingImage();
    const rendering::ImageRGBA32Ptr blob = app::MakeBlobImage();
    for (const auto& row : rows)
    {
        const int b = row.blob;
        EXPECT_EQ("255 255 255 " + std::to_string(row.ring), Text(ring->GetPixels()(row.x, row.y)))
            << row.name;
        EXPECT_EQ(Text(Texel(b, b, b, b)), Text(blob->GetPixels()(row.x, row.y))) << row.name;
    }
}

TEST(WaterSpritesTest, TheStretchStaysBetweenOneAndTheMaximum)
{
    // The raw stretch is 1 + speed * elongation, held between 1 and the maximum whichever is
    // larger. With a maximum of 0.5, 1 + 5 = 6 comes down to 1, while 1 - 5 = -4 comes up to 0.5.
    const struct
    {
        const char* name;
        float speed, elongation, maximum, expected;
    } rows[] = {
        {"at rest", 0, 0.05f, 2, 1},
        {"below the maximum", 10, 0.05f, 2, 1.5f},
        {"capped at the maximum", 100, 0.05f, 2, 2},
        {"a maximum below 1 at speed", 100, 0.05f, 0.5f, 1},
        {"a maximum below 1 at rest", 0, 0.05f, 0.5f, 1},
        {"a negative elongation, held at a maximum below 1", 100, -0.05f, 0.5f, 0.5f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.expected, app::SpriteStretch(row.speed, row.elongation, row.maximum))
            << row.name;
}

TEST(WaterSpritesTest, TheCircleOverlapsTheBoxUpToItsRadiusBoundsIncluded)
{
    const math::BoundingBox2 box(Vec2(0, 0), Vec2(4, 2));
    // The box is grown by the radius on each side, with no rounding of its corners: (-0.5, -0.5)
    // is 0.707 away from the corner (0, 0), more than the radius, and still overlaps.
    const struct
    {
        const char* name;
        Vec2 point;
        bool overlaps;
    } rows[] = {
        {"inside", Vec2(2, 1), true},
        {"exactly min - radius", Vec2(-0.5f, -0.5f), true},
        {"exactly max + radius", Vec2(4.5f, 2.5f), true},
        {"past min - radius in x", Vec2(-0.51f, 1), false},
        {"past max + radius in y", Vec2(2, 2.51f), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.overlaps, app::BoxOverlapsCircle(box, row.point, 0.5f)) << row.name;
}

// With the field's radius at 4 sprite units, summed sprite alphas are the contouring grid's
// field. A cell of side R with nine samples a side and a sprite of seventeen texels a side put
// every sample on a texel centre of every sprite whose centre lies on the R / 8 lattice.
TEST(WaterSpritesTest, SummedFalloffSpritesAgreeWithTheContouringField)
{
    const float radius = 1;
    util::MarchingSquares::SamplingCell cell(math::Vec2i(0, 0), radius, 9);
    for (const Vec2& point : {Vec2(0.25f, 0.375f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 1.25f),
                              Vec2(0.875f, 0), Vec2(0.625f, 0.5f)})
        cell.m_points.push_back(point);
    cell.CalcField();
    for (const util::MarchingSquares::Sample& sample : cell.m_samples)
    {
        float summed = 0;
        for (const Vec2& p : cell.m_points)
        {
            const Vec2 u = (sample.position - p) * (4 / radius);
            // Past 4 units a sprite has no texels, and a negative index would wrap when made
            // unsigned.
            if (std::abs(u.x) > 4 || std::abs(u.y) > 4)
                continue;
            // Texels are half a unit apart here, so u = -4 gives 0 and u = 4 gives 16. Rounding
            // keeps a float just under a whole number from landing one texel low.
            const unsigned x = unsigned(std::lround((u.x + 4) * 2));
            const unsigned y = unsigned(std::lround((u.y + 4) * 2));
            summed += app::MakeFalloffTexel(x, y, 17, false, false).w / 255.0f;
        }
        // Alphas come in steps of 1/255, so the sum of several sprites may miss the field by a
        // little.
        EXPECT_NEAR(sample.value, summed, 2 / 255.0f)
            << "at " << sample.position.x << ", " << sample.position.y;
    }
}

} // namespace
