#pragma once

#include <cstdint>

namespace rendering
{
class Texture;
}

namespace app
{

// The side of a texture that holds a frame buffer side of that many pixels: the smallest
// power of two that does, and at least 2048.
uint32_t ScreenTextureSide(int pixels);

// A black texture that a copy of the whole viewport fits into, smooth and repeating, without
// mipmaps: the fade trail's frame and the water's field.
rendering::Texture* MakeScreenTexture();

// Whether the texture holds a viewport of that size.
bool HoldsViewport(const rendering::Texture& texture, int width, int height);

} // namespace app
