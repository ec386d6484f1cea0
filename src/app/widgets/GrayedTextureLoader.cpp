/*
 * Keeps one shared texture handle for each icon name and fills it with a muted version of the
 * picture. Get merely creates the handle and stores a loader in it. When that loader runs,
 * LoadGrayed fetches the image, copies it, and passes the copy through GrayPixels before a texture
 * is made from it.
 */
#include "app/widgets/GrayedTextureLoader.h"

#include "gui/components/Icon.h"
#include "math/Math.h"
#include "rendering/ImageManager.h"
#include "rendering/TextureManager.h"
#include "util/Color.h"

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

const float kGrayness = 0.75f;

// Adding a half before the floor rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128. The
// clamp comes before the cast because converting a float outside the byte's range is undefined.
unsigned char ToByte(float value)
{
    return static_cast<unsigned char>(std::clamp(std::floor(value * 255 + 0.5f), 0.0f, 255.0f));
}

} // namespace

GrayedTextureLoader::GrayedTextureLoader() = default;

GrayedTextureLoader::~GrayedTextureLoader() = default;

GrayedTextureLoader::TextureHandle GrayedTextureLoader::Get(const util::String& name)
{
    // A new name gets an empty entry here, and the reference lets the code below fill it in place.
    // The lambda holds its own copy of the name, as it can run after this call has returned.
    TextureHandle& entry = m_cache[name];
    if (!entry)
        entry = TextureHandle(
            new util::Mentor<rendering::Texture>([name] { return LoadGrayed(name); }));
    return entry;
}

// A copy, since the normal texture shares the manager's image.
rendering::Texture* GrayedTextureLoader::LoadGrayed(const util::String& name)
{
    const rendering::ImgPtr image =
        rendering::ImageManager::GetInstance()->GetImage("textures/" + name);
    if (!image)
        return nullptr;
    const rendering::ImageRGBA32Ptr copy(new rendering::ImageRGBA32(*image));
    GrayPixels(*copy);
    return gui::IconTextureFromImage(copy);
}

void GrayPixels(rendering::ImageRGBA32& image)
{
    util::Array2DPOD<rendering::ImageRGBA32::Pixel>& pixels = image.GetPixels();
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            rendering::ImageRGBA32::Pixel& pixel = pixels(x, y);
            const math::Vec3 colour(pixel.x / 255.0f, pixel.y / 255.0f, pixel.z / 255.0f);
            const float luminance = util::Luminance(colour);
            // A channel at 1.0 in a pixel of luminance 0.4 becomes 1.0 + 0.75 * (0.4 - 1.0) =
            // 0.55, stored as 140.
            const math::Vec3 grayed =
                math::Lerp(colour, math::Vec3(luminance, luminance, luminance), kGrayness);
            pixel.x = ToByte(grayed.x);
            pixel.y = ToByte(grayed.y);
            pixel.z = ToByte(grayed.z);
        }
}

} // namespace app
