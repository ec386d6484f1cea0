#include "rendering/ImageBackground.h"

#include "math/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace rendering
{
namespace
{

using Pixel = ImageRGBA32::Pixel;

math::Vec3 ColourOf(const Pixel& p)
{
    const math::real scale = 1 / math::real(255);
    return math::Vec3(p.x * scale, p.y * scale, p.z * scale);
}

math::real Distance(const math::Vec3& a, const math::Vec3& b)
{
    const math::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A pixel waiting in the fill and the pixel whose colour it is compared with, by grid index.
struct Record
{
    uint32_t pixel;
    uint32_t reference;
};

} // namespace

bool IsFullyTransparent(const ImageRGBA32& image)
{
    for (const Pixel& p : image.GetPixels().GetData())
        if (p.w != 0)
            return false;
    return true;
}

bool HasTransparentPixel(const ImageRGBA32& image)
{
    for (const Pixel& p : image.GetPixels().GetData())
        if (p.w < 128)
            return true;
    return false;
}

std::vector<math::Vec2i> BorderRing(uint32_t width, uint32_t height)
{
    std::vector<math::Vec2i> ring;
    if (width == 0 || height == 0)
        return ring;
    const int w = int(width), top = int(height) - 1;
    ring.reserve(2 * (size_t(width) + height));
    for (int x = 0; x < w; ++x)
        ring.emplace_back(x, top);
    for (int y = top - 1; y >= 0; --y)
        ring.emplace_back(w - 1, y);
    // A single row or column is walked once, not there and back.
    if (top > 0)
        for (int x = w - 2; x >= 0; --x)
            ring.emplace_back(x, 0);
    if (w > 1)
        for (int y = 1; y < top; ++y)
            ring.emplace_back(0, y);
    return ring;
}

BackgroundRemoval RemoveBackground(ImageRGBA32& image, math::real tolerance)
{
    BackgroundRemoval result;
    const uint32_t width = image.GetWidth(), height = image.GetHeight();
    const std::vector<math::Vec2i> ring = BorderRing(width, height);
    if (ring.empty())
        return result;
    auto& pixels = image.GetPixels().GetData();
    auto colourAt = [&](const math::Vec2i& p) { return ColourOf(pixels[p.x + p.y * width]); };

    double sum[3] = {0, 0, 0};
    for (const math::Vec2i& p : ring)
    {
        const math::Vec3 c = colourAt(p);
        sum[0] += c.x;
        sum[1] += c.y;
        sum[2] += c.z;
    }
    const double n = double(ring.size());
    const math::Vec3 mean(math::real(sum[0] / n), math::real(sum[1] / n), math::real(sum[2] / n));
    math::real spread = 0, step = 0;
    math::Vec3 previous = colourAt(ring.back());
    for (const math::Vec2i& p : ring)
    {
        const math::Vec3 c = colourAt(p);
        spread = std::max(spread, Distance(c, mean));
        step = std::max(step, Distance(c, previous));
        previous = c;
    }
    const math::real spreadLimit = tolerance * spread, stepLimit = tolerance * step;

    // A pixel is only ever decided by the first record of it that leaves the queue, which in a
    // first-in first-out queue is the first one put in: later ones would be skipped as
    // visited, so they are never put in.
    std::vector<uint8_t> queued(size_t(width) * height, 0);
    std::deque<Record> queue;
    const uint32_t seed = (height - 1) * width;
    queued[seed] = 1;
    queue.push_back({seed, seed});
    result.peakQueue = 1;
    while (!queue.empty())
    {
        const Record record = queue.front();
        queue.pop_front();
        Pixel& pixel = pixels[record.pixel];
        const math::Vec3 c = ColourOf(pixel);
        if (Distance(c, mean) > spreadLimit ||
            Distance(c, ColourOf(pixels[record.reference])) > stepLimit)
            continue;
        pixel.w = 0;
        ++result.cleared;
        const uint32_t x = record.pixel % width, y = record.pixel / width;
        // Left, up, right, down as the picture is seen; row 0 is the bottom one.
        auto offer = [&](bool inside, uint32_t index)
        {
            if (inside && !queued[index])
            {
                queued[index] = 1;
                queue.push_back({index, record.pixel});
            }
        };
        offer(x > 0, record.pixel - 1);
        offer(y + 1 < height, record.pixel + width);
        offer(x + 1 < width, record.pixel + 1);
        offer(y > 0, record.pixel - width);
        result.peakQueue = std::max(result.peakQueue, queue.size());
    }
    return result;
}

} // namespace rendering
