/*
 * Sizes, creates and checks the textures that take a copy of the viewport. Width and height are
 * rounded up separately, so the texture need not be square.
 */
#include <GL/gl.h>

#include "app/entities/ScreenTexture.h"

#include "rendering/GL.h"
#include "rendering/Texture.h"

#include <cstring>

namespace app
{

namespace
{

const uint32_t kMinScreenTextureSide = 2048;
// Past the widest screens made; a larger viewport has its lower-left part kept.
const uint32_t kMaxScreenTextureSide = 8192;

} // namespace

uint32_t ScreenTextureSide(int pixels)
{
    uint32_t side = kMinScreenTextureSide;
    // A side of 1920 stays at 2048, 2049 gives 4096, and the loop ends at 8192 whatever was asked.
    while (side < kMaxScreenTextureSide && int64_t(side) < int64_t(pixels))
        side *= 2;
    return side;
}

rendering::Texture* MakeScreenTexture()
{
    int viewport[4] = {0, 0, 0, 0};
    rendering::GL().GetIntegerv(GL_VIEWPORT, viewport);
    const rendering::ImageRGBA32Ptr image(
        new rendering::ImageRGBA32(ScreenTextureSide(viewport[2]), ScreenTextureSide(viewport[3])));
    // The first frame of a trail adds nothing.
    auto& pixels = image->GetPixels().GetData();
    // Zero bytes make alpha zero as well as the colour.
    std::memset(static_cast<void*>(pixels.data()), 0, pixels.size() * sizeof(pixels[0]));
    const rendering::Texture::ImageType type{GL_RGBA, false,
                                             rendering::Texture::Sampling{0, 0, 1, 1, 0}};
    return new rendering::Texture(image, type);
}

bool HoldsViewport(const rendering::Texture& texture, int width, int height)
{
    // Each side is compared on its own, and an exact fit counts.
    return int64_t(texture.GetWidth()) >= width && int64_t(texture.GetHeight()) >= height;
}

} // namespace app
