/*
 * Paints small images from alpha rectangles, traces them with PolyGen and checks the polygons that
 * come back. A grid of n samples spans the unit square in steps of 1 / (n - 1), whatever the
 * image's resolution. Each resulting surface is an outline with positive area followed by its
 * holes with negative area, and the tests recognise surfaces by counts, areas and points inside
 * them.
 */
#include "geom/PolyGen.h"
#include "rendering/Image.h"
#include "util/Exception.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using math::Vec2;
using math::Vec2List;

namespace
{

// A transparent image; the listed rectangles (inclusive pixel ranges) get the given alpha.
struct PixelRect
{
    int x0, x1, y0, y1;
    unsigned char alpha;
};

rendering::ImageRGBA32Ptr MakeImage(int w, int h, std::initializer_list<PixelRect> rects)
{
    rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(w, h));
    for (int i = 0; i < w * h; ++i)
        image->GetPixels().GetData()[i] = rendering::ImageRGBA32::Pixel(200, 100, 50, 0);
    // Rectangles are painted in order and later ones overwrite earlier ones, so an opaque block
    // followed by a smaller one of alpha 0 makes a ring. They must lie within the image.
    for (const PixelRect& r : rects)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                image->GetPixels()(x, y).w = r.alpha;
    return image;
}

std::vector<geom::SurfaceList> Trace(const rendering::ImageRGBA32& image, int grid)
{
    PolyGen gen(grid, grid, 5);
    // The three empty surfaces are there to be replaced: tests expecting one surface would count
    // them if Generate appended.
    std::vector<geom::SurfaceList> out(3);
    gen.Generate(image, out);
    return out;
}

// The surface holding the point, or null.
const geom::SurfaceList* SurfaceAt(const std::vector<geom::SurfaceList>& surfaces, Vec2 p)
{
    // Only a strict inside (1) counts, not the border band (2). The pointer leads into the given
    // vector and lasts no longer than it does.
    for (const geom::SurfaceList& s : surfaces)
        if (geom::PointInSurface(s, p) == 1)
            return &s;
    return nullptr;
}

} // namespace

TEST(PolyGen, OpaqueImageIsOutlinedJustOutsideTheUnitSquare)
{
    const rendering::ImageRGBA32Ptr image = MakeImage(8, 8, {{0, 7, 0, 7, 255}});
    const std::vector<geom::SurfaceList> out = Trace(*image, 8);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 1u);
    // Every crossing is refined towards a border sample one step (1/7) outside.
    const float offset = (1.0f / 7) / 1024;
    for (const Vec2& p : out[0][0])
    {
        // The larger of the two axis distances is constant along a square's outline, so one value
        // fits the points of all four sides.
        const float distance = std::fmax(std::fabs(p.x - 0.5f), std::fabs(p.y - 0.5f));
        EXPECT_NEAR(distance, 0.5f + offset, 1e-6f) << p.x << ", " << p.y;
    }
    EXPECT_NEAR(geom::SignedArea(out[0][0]), 1, 0.01f);
}

TEST(PolyGen, SinglePixelGivesADiamondAroundItsSample)
{
    const rendering::ImageRGBA32Ptr image = MakeImage(8, 8, {{3, 3, 3, 3, 255}});
    const std::vector<geom::SurfaceList> out = Trace(*image, 8);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 1u);
    const Vec2List& diamond = out[0][0];
    ASSERT_EQ(diamond.size(), 4u);
    // Alpha falling evenly from 1 to 0 over a step of 1/7 passes 0.99 after 0.01 / 7, about
    // 0.0014. The four points therefore sit close to the sample, one towards each neighbour.
    for (const Vec2& p : diamond)
        EXPECT_NEAR((p - Vec2(3.0f / 7, 3.0f / 7)).Length(), 0.0015f, 0.0002f)
            << p.x << ", " << p.y;
    EXPECT_GT(geom::SignedArea(diamond), 0);
}

TEST(PolyGen, RingGivesAnOutlineWithItsHole)
{
    const rendering::ImageRGBA32Ptr image = MakeImage(8, 8, {{1, 6, 1, 6, 255}, {3, 4, 3, 4, 0}});
    const std::vector<geom::SurfaceList> out = Trace(*image, 8);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 2u);
    // Six opaque samples a side give 4 * 6 = 24 crossings, and the outline is about 5.02 steps
    // wide: 5.02 * 5.02 / 49 = 0.514.
    EXPECT_EQ(out[0][0].size(), 24u);
    EXPECT_NEAR(geom::SignedArea(out[0][0]), 0.515f, 0.002f);
    // The hole has two samples a side, hence 8 points. Its crossings lie close to the opaque
    // samples, 2.98 steps apart, and the four cut corners take about 1.96 square steps: (8.88 -
    // 1.96) / 49 = 0.141.
    EXPECT_EQ(out[0][1].size(), 8u);
    EXPECT_NEAR(geom::SignedArea(out[0][1]), -0.141f, 0.002f);
}

TEST(PolyGen, AlphaAbove99PercentIsInside)
{
    struct Row
    {
        unsigned char alpha;
        size_t surfaces;
    };
    // The limit falls between 252 / 255 = 0.988 and 253 / 255 = 0.992.
    const Row rows[] = {{0, 0}, {128, 0}, {252, 0}, {253, 1}, {255, 1}};
    for (const Row& row : rows)
    {
        const rendering::ImageRGBA32Ptr image = MakeImage(8, 8, {{2, 5, 2, 5, row.alpha}});
        EXPECT_EQ(Trace(*image, 8).size(), row.surfaces) << "alpha " << int(row.alpha);
    }
}

TEST(PolyGen, RegionsAndIslandsGetTheirOwnPolygons)
{
    // A ring with an island in its hole, and a block beside it; one sample per pixel.
    const rendering::ImageRGBA32Ptr image = MakeImage(
        16, 16, {{1, 10, 1, 10, 255}, {3, 8, 3, 8, 0}, {5, 6, 5, 6, 255}, {12, 14, 1, 3, 255}});
    const std::vector<geom::SurfaceList> out = Trace(*image, 16);
    ASSERT_EQ(out.size(), 3u);
    const float px = 1.0f / 15;
    const geom::SurfaceList* ring = SurfaceAt(out, Vec2(2 * px, 2 * px));
    const geom::SurfaceList* island = SurfaceAt(out, Vec2(5.5f * px, 5.5f * px));
    const geom::SurfaceList* block = SurfaceAt(out, Vec2(13 * px, 2 * px));
    ASSERT_TRUE(ring && island && block);
    // Outline and one hole: the island inside the hole is a surface of its own and adds no contour
    // to the ring.
    EXPECT_EQ(ring->size(), 2u);
    EXPECT_EQ(island->size(), 1u);
    EXPECT_EQ(block->size(), 1u);
    EXPECT_NE(ring, island);
    EXPECT_EQ(geom::PointInSurface(*ring, Vec2(4 * px, 4 * px)), 0);
}

TEST(PolyGen, HoleOnTheOutlinesBorderHasNoHome)
{
    // A wall of a pixel's fraction between the hole and the outside: the hole's first point
    // lies in the border band of the outline.
    const rendering::ImageRGBA32Ptr image =
        MakeImage(64, 64, {{9, 54, 18, 54, 255}, {19, 44, 19, 44, 0}});
    // Samples fall on every ninth pixel (63 / 7). Row 18 is the only opaque sample row below the
    // hole, so the outline and the hole both pass close to it. The hole is logged and dropped, and
    // the outline stays.
    testsupport::LogCapture log;
    const std::vector<geom::SurfaceList> out = Trace(*image, 8);
    EXPECT_TRUE(log.Contains("Failed to find a home for hole"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 1u);
}

TEST(PolyGen, RunReplacesTheContoursOfThePreviousImage)
{
    // One generator serves all four images, so contours left from an earlier run would show up in
    // the later counts.
    PolyGen gen(8, 8, 5);
    const rendering::ImageRGBA32Ptr two = MakeImage(8, 8, {{1, 2, 1, 2, 255}, {5, 6, 5, 6, 255}});
    EXPECT_EQ(gen.Run(*two).size(), 2u);
    const rendering::ImageRGBA32Ptr none = MakeImage(8, 8, {});
    EXPECT_TRUE(gen.Run(*none).empty());
    // An image of another resolution is sampled on the same grid.
    const rendering::ImageRGBA32Ptr large = MakeImage(100, 30, {{10, 90, 5, 25, 255}});
    EXPECT_EQ(gen.Run(*large).size(), 1u);
    const rendering::ImageRGBA32Ptr empty = MakeImage(0, 0, {});
    EXPECT_TRUE(gen.Run(*empty).empty());
}

TEST(PolyGen, GridNeedsTwoSamplesPerSide)
{
    // With one sample a side the step 1 / (n - 1) would have no value.
    EXPECT_THROW(PolyGen(1, 8, 5), BadCoderException);
    EXPECT_THROW(PolyGen(8, 0, 5), BadCoderException);
}
