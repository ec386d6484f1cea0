#pragma once

#include "math/Vector4.h"
#include "util/Array2D.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <cstdint>

namespace rendering
{

// An 8-bit RGBA image. Rows are stored bottom-up, as OpenGL's texture upload expects:
// pixel (x, y) is at index x + y * width, row 0 at the bottom. Geometry, below this layer,
// traces images: size and pixel access stay inline.
class ImageRGBA32 : public util::Pointee
{
public:
    using Pixel = math::TVector4<unsigned char>;

    // The pixels are left uninitialised.
    ImageRGBA32(uint32_t width, uint32_t height, const util::String& name = util::String())
        : m_width(width), m_height(height), m_pixels(width, height), m_name(name)
    {
    }

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    Pixel* GetData() { return m_pixels.GetData().data(); }
    const Pixel* GetData() const { return m_pixels.GetData().data(); }
    const util::String& GetName() const { return m_name; }

private:
    uint32_t m_width;
    uint32_t m_height;
    util::Array2DPOD<Pixel> m_pixels;
    util::String m_name;
};

using ImageRGBA32Ptr = util::SharedPtr<ImageRGBA32>;

} // namespace rendering
