/*
 * Checks the border walk, the two alpha queries and the background fill that makes pixels
 * transparent. Hand-drawn pictures pin down single decisions of the fill: each is drawn from a
 * legend, filled in place and compared with the expected drawing. A slower reference fill then
 * runs on copies of small random pictures, and both must leave the same alphas. Grid row 0 is the
 * bottom row, so the top-left corner as seen is (0, h - 1) throughout.
 */
#include "rendering/ImageBackground.h"
#include "math/Vector3.h"
#include "support/DrawnPicture.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <utility>

namespace
{

using Pixel = rendering::ImageRGBA32::Pixel;
using testsupport::ClearedPixels;
using testsupport::DrawPicture;
using testsupport::PictureRows;

// Opaque on purpose, like the other legend colours: an alpha of 0 found after a fill can then only
// come from the fill.
Pixel Grey(int level)
{
    return Pixel(level, level, level, 255);
}

// Digits are greys 10 apart from 100 up; letters are colours far from them.
const testsupport::PictureLegend kLegend = {
    {'0', Grey(100)},
    {'1', Grey(110)},
    {'2', Grey(120)},
    {'3', Grey(130)},
    {'4', Grey(140)},
    {'5', Grey(150)},
    {'6', Grey(160)},
    {'7', Grey(170)},
    {'g', Pixel(40, 160, 40, 255)},
    {'R', Pixel(200, 30, 30, 255)},
    {'X', Grey(135)},
};

TEST(BorderRingTest, EveryBorderPixelOnceInOneWalkFromTheTopLeftCorner)
{
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {5, 3}, {3, 6}};
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const std::vector<math::Vec2i> ring = rendering::BorderRing(w, h);
        // Two rows and two columns count the four corners twice, hence the minus 4: 5 x 3 gives 2
        // * 8 - 4 = 12. With a side of 1 that formula fails, and the border is simply the whole
        // picture.
        const size_t border = (w == 1 || h == 1) ? size_t(w) * h : 2 * size_t(w + h) - 4;
        ASSERT_EQ(border, ring.size());
        std::set<std::pair<int, int>> seen;
        for (const math::Vec2i& p : ring)
        {
            EXPECT_TRUE(p.x == 0 || p.y == 0 || p.x == int(w) - 1 || p.y == int(h) - 1)
                << p.x << "," << p.y << " is not on the border";
            EXPECT_TRUE(seen.insert({p.x, p.y}).second) << p.x << "," << p.y << " twice";
        }
        EXPECT_EQ(0, ring[0].x);
        EXPECT_EQ(int(h) - 1, ring[0].y) << "starts at the top-left as seen";
        if (w > 1)
        {
            EXPECT_EQ(1, ring[1].x) << "along the top row first";
        }
        // A single row or column is one open walk; otherwise the walk closes.
        const size_t steps = (w > 1 && h > 1) ? ring.size() : ring.size() - 1;
        // The modulo joins the last pixel to the first for a closed ring. An open walk leaves that
        // step out, and 1 x 1 has no step to check at all.
        for (size_t i = 0; i < steps; ++i)
        {
            const math::Vec2i d = ring[(i + 1) % ring.size()] - ring[i];
            EXPECT_EQ(1, std::abs(d.x) + std::abs(d.y)) << "step " << i;
        }
    }
    // With one side zero there is no border pixel, and the walk must come back empty although the
    // other side is 5.
    EXPECT_TRUE(rendering::BorderRing(0, 5).empty());
}

TEST(ImageTransparencyTest, FullyTransparentAndTransparentPixelAnswers)
{
    struct Case
    {
        std::vector<unsigned char> alphas;
        bool fullyTransparent, hasTransparentPixel;
    };
    // The rows fix the boundary for a transparent pixel between alpha 127, which counts, and 128,
    // which does not. Fully transparent is stricter: a single alpha of 1 breaks it. An empty
    // picture is fully transparent, having no pixel to contradict it, yet has no transparent
    // pixel.
    const Case cases[] = {
        {{0, 0, 0, 0}, true, true},           {{0, 0, 0, 1}, false, true},
        {{255, 255, 128, 255}, false, false}, {{255, 127, 255, 255}, false, true},
        {{255, 255, 255, 255}, false, false}, {{}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.alphas));
        // The pixels form a single row. The empty case gets height 0 as well, giving a 0 x 0
        // picture.
        rendering::ImageRGBA32 image(uint32_t(c.alphas.size()), c.alphas.empty() ? 0 : 1);
        for (size_t i = 0; i < c.alphas.size(); ++i)
            image.GetPixels()(i, 0) = Pixel(9, 9, 9, c.alphas[i]);
        EXPECT_EQ(c.fullyTransparent, rendering::IsFullyTransparent(image));
        EXPECT_EQ(c.hasTransparentPixel, rendering::HasTransparentPixel(image));
    }
}

// Drawn pictures and what the fill clears ('.'), at the default tolerance unless named.
TEST(RemoveBackgroundTest, ClearsTheGroundJoinedToTheTopLeftCorner)
{
    struct Case
    {
        const char* what;
        PictureRows picture, expected;
        math::real tolerance;
    };
    // In the gradient picture the 14 border pixels average 120 and the farthest grey, the corner's
    // 100 included, is 20 away. A tolerance of 0.9 puts the limit below that distance, so the fill
    // ends at its first pixel; 1.2 lets it start.
    const Case cases[] = {
        {"one colour", {"gggg", "gggg", "gggg"}, {"....", "....", "...."}, 1.2f},
        {"an object on a plain ground",
         {"gggggg", "gRRRgg", "gRRRgg", "gggggg"},
         {"......", ".RRR..", ".RRR..", "......"},
         1.2f},
        {"ground enclosed by the object stays",
         {"ggggggg", "gRRRRRg", "gRgggRg", "gRRRRRg", "ggggggg"},
         {".......", ".RRRRR.", ".RgggR.", ".RRRRR.", "......."},
         1.2f},
        {"an object over the corner is part of the border's spread",
         {"RRgggg", "RRgggg", "gggggg", "gggggg"},
         {"......", "......", "......", "......"},
         1.2f},
        // The border steps by 10 grey levels; the column X jumps by 25 and 35 from its
        // neighbours while lying near the border's mean.
        {"a gradient ground goes, a sharp edge stops the fill",
         {"01234", "0X234", "0X234", "01234"},
         {".....", ".X...", ".X...", "....."},
         1.2f},
        {"below a tolerance of 1 not even the corner goes",
         {"01234", "0X234", "0X234", "01234"},
         {"01234", "0X234", "0X234", "01234"},
         0.9f},
        // The ring's mean is 128 and its farthest grey 28 away; 6 and 7 lie beyond 1.2 times
        // that, though each is only one step from the last.
        {"colours that drift beyond the border's spread stay",
         {"012344444", "012345674", "012344444"},
         {".........", "......67.", "........."},
         1.2f},
        {"a single pixel", {"R"}, {"."}, 1.0f},
        {"a single row is all border", {"ggRgg"}, {"....."}, 1.2f},
        {"a single column is all border", {"g", "R", "g", "g"}, {".", ".", ".", "."}, 1.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The picture is drawn twice because the fill changes its argument in place; the second
        // drawing keeps the colours to compare with.
        const rendering::ImageRGBA32Ptr image = DrawPicture(c.picture, kLegend);
        const rendering::ImageRGBA32Ptr before = DrawPicture(c.picture, kLegend);
        const rendering::BackgroundRemoval result =
            rendering::RemoveBackground(*image, c.tolerance);
        EXPECT_EQ(c.expected, ClearedPixels(*image, c.picture));
        size_t cleared = 0;
        for (size_t i = 0; i < image->GetPixels().GetData().size(); ++i)
        {
            const Pixel& now = image->GetPixels().GetData()[i];
            const Pixel& was = before->GetPixels().GetData()[i];
            EXPECT_TRUE(now.x == was.x && now.y == was.y && now.z == was.z) << "colour kept";
            cleared += now.w == 0;
        }
        // The reported count must equal the number of pixels with alpha 0, which works because the
        // legend holds opaque colours only.
        EXPECT_EQ(cleared, result.cleared);
    }
}

// The fill exactly as first described: every record is queued, and a popped one that lies
// outside or was visited is skipped. The one under test queues each pixel once; both must
// clear the same pixels.
std::pair<std::vector<unsigned char>, size_t> ReferenceFill(rendering::ImageRGBA32 image, float t)
{
    // The picture came in by value, so clearing alphas here leaves the caller's picture untouched
    // for the fill under test.
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    auto colour = [&](int x, int y)
    {
        const Pixel& p = image.GetPixels()(x, y);
        return math::Vec3(p.x / 255.f, p.y / 255.f, p.z / 255.f);
    };
    // Distances stay squared, and so the tolerance scales squares: 1.2 widens the reach by about
    // 1.095. For a farthest border grey 28 from the mean the limit is 1.2 * 784 = 940.8, so a grey
    // 32 away (1024) is refused.
    auto dist = [](const math::Vec3& a, const math::Vec3& b)
    {
        const math::Vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    const std::vector<math::Vec2i> ring = rendering::BorderRing(w, h);
    double s[3] = {0, 0, 0};
    for (const math::Vec2i& p : ring)
    {
        const math::Vec3 c = colour(p.x, p.y);
        s[0] += c.x;
        s[1] += c.y;
        s[2] += c.z;
    }
    const double n = double(ring.size());
    const math::Vec3 m(float(s[0] / n), float(s[1] / n), float(s[2] / n));
    // D is the largest squared distance of a border pixel from the mean, S the largest squared
    // step between neighbours on the ring. Both are 0 for a border of one colour; the strict
    // comparisons below still let that exact colour pass.
    float D = 0, S = 0;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping, so pixel 0
        // is paired with the last one. In a single row or column this compares the two ends,
        // though they do not touch.
        const math::Vec2i a = ring[i], b = ring[(i + ring.size() - 1) % ring.size()];
        D = std::max(D, dist(colour(a.x, a.y), m));
        S = std::max(S, dist(colour(a.x, a.y), colour(b.x, b.y)));
    }
    // r is the colour of the pixel this record was reached from, against which the step is
    // measured.
    struct Rec
    {
        int x, y;
        math::Vec3 r;
    };
    std::vector<bool> visited(size_t(w) * h, false);
    // The corner starts with its own colour as the reference, so its step is 0 and only the
    // distance from the mean can refuse it.
    std::deque<Rec> queue{{0, h - 1, colour(0, h - 1)}};
    size_t peak = 1;
    while (!queue.empty())
    {
        const Rec rec = queue.front();
        queue.pop_front();
        // The range tests must come first: they keep the index into visited valid for the records
        // queued beyond the edges.
        if (rec.x < 0 || rec.y < 0 || rec.x >= w || rec.y >= h || visited[rec.x + rec.y * w])
            continue;
        // Marked before the colour tests, so a pixel refused from one neighbour is not tried again
        // from another. The first record to arrive decides, which makes the queue's order and the
        // order of the pushes below part of the result.
        visited[rec.x + rec.y * w] = true;
        const math::Vec3 c = colour(rec.x, rec.y);
        if (dist(c, m) > t * D || dist(c, rec.r) > t * S)
            continue;
        // Only the alpha changes. The colour tests read x, y and z, so cleared pixels still serve
        // as references.
        image.GetPixels()(rec.x, rec.y).w = 0;
        // As seen: left, up, right, down; the grid's row 0 is the bottom one.
        queue.push_back({rec.x - 1, rec.y, c});
        queue.push_back({rec.x, rec.y + 1, c});
        queue.push_back({rec.x + 1, rec.y, c});
        queue.push_back({rec.x, rec.y - 1, c});
        peak = std::max(peak, queue.size());
    }
    std::vector<unsigned char> alphas;
    for (const Pixel& p : image.GetPixels().GetData())
        alphas.push_back(p.w);
    return {alphas, peak};
}

// Random pictures of a few colours, so that the fill meets its decisions everywhere.
TEST(RemoveBackgroundTest, MatchesTheFillThatQueuesEveryNeighbour)
{
    // The fixed seed gives the same pictures in each run, so a reported round can be repeated.
    std::mt19937 rng(131);
    const Pixel palette[] = {Grey(100), Grey(110), Grey(125), Pixel(200, 30, 30, 255),
                             Pixel(190, 40, 30, 255)};
    const float tolerances[] = {1.0f, 1.2f, 2.0f, 0.5f};
    for (int round = 0; round < 400; ++round)
    {
        const uint32_t w = 1 + rng() % 9, h = 1 + rng() % 9;
        const float t = tolerances[round % 4];
        rendering::ImageRGBA32 image(w, h);
        // Between 2 and 5 colours, taken from the front of the palette, so the index stays within
        // its five entries.
        const int colours = 2 + int(rng() % 4);
        for (Pixel& p : image.GetPixels().GetData())
            p = palette[rng() % colours];
        // The reference has to run first. On a picture already filled it would start from the
        // cleared alphas, and a pixel wrongly cleared by the tested fill would look expected.
        const auto [expected, referencePeak] = ReferenceFill(image, t);
        const rendering::BackgroundRemoval result = rendering::RemoveBackground(image, t);
        std::vector<unsigned char> alphas;
        for (const Pixel& p : image.GetPixels().GetData())
            alphas.push_back(p.w);
        ASSERT_EQ(expected, alphas) << w << " x " << h << " at " << t << ", round " << round;
        // The corner lies on the border, so its distance from the mean is at most D. Only a
        // tolerance below 1 can refuse it.
        if (t >= 1)
        {
            EXPECT_EQ(0, image.GetPixels()(0, h - 1).w) << "the top-left pixel always goes";
        }
        // A cleared pixel can add at most its four neighbours. The 1 leaves room for the starting
        // record when nothing is cleared, as can happen at 0.5.
        EXPECT_LE(result.peakQueue, 4 * std::max<size_t>(result.cleared, 1));
        EXPECT_LE(result.peakQueue, referencePeak);
    }
}

} // namespace
