#pragma once

#include "math/Vector2.h"
#include "rendering/Image.h"

#include <cstddef>
#include <vector>

namespace rendering
{

// Both walk the rows from first to last and stop at the first pixel that decides.
// True when no pixel has an alpha other than 0.
bool IsFullyTransparent(const ImageRGBA32& image);
// True when some pixel has an alpha below 128.
bool HasTransparentPixel(const ImageRGBA32& image);

// The pixels of the outer border, each once, in one closed walk around the picture as it is
// seen: the top row from left to right, the right column downwards, the bottom row from right
// to left, the left column upwards. Positions are those of the grid, whose row 0 is the
// bottom one.
std::vector<math::Vec2i> BorderRing(uint32_t width, uint32_t height);

struct BackgroundRemoval
{
    // The pixels made transparent.
    size_t cleared = 0;
    // The most records the fill's queue held at once.
    size_t peakQueue = 0;
};

// Makes the background of an opaque picture transparent, keeping its colours: the region
// joined to the top-left pixel (as seen) whose colours stay within tolerance times the border
// ring's own spreads, both from the ring's mean colour and between neighbours along the fill.
// Colours are RGB in [0, 1], compared by squared distance. Memory stays proportional to the
// picture: each pixel enters the fill's queue at most once.
BackgroundRemoval RemoveBackground(ImageRGBA32& image, math::real tolerance);

} // namespace rendering
