#pragma once

#include "math/Vector4.h"
#include "util/Array2D.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace rendering
{

// A reference-counted raster whose rows are stored bottom-up, as OpenGL's texture upload
// expects. Geometry, below this layer, traces images: size and pixel access stay inline.
class AbstractImage : public util::Pointee
{
public:
    AbstractImage(uint32_t width, uint32_t height) : m_width(width), m_height(height) {}

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

    // The first pixel of the row-major grid, bottom row first; null without pixels.
    virtual const void* GetData() const = 0;
    virtual bool HasAlpha() const = 0;
    virtual bool IsTransparent() const = 0;
    // The pixel format and component type of the texture upload (GLenum values).
    virtual unsigned int GetGLFormat() const = 0;
    virtual unsigned int GetGLType() const = 0;

protected:
    uint32_t m_width;
    uint32_t m_height;
};

using AbstractImagePtr = util::SharedPtr<AbstractImage>;

// Pixel (x, y) is element x + y * width of the grid, row 0 at the bottom.
template <class T> class TImage : public AbstractImage
{
public:
    // The pixels are left uninitialised.
    TImage(uint32_t width, uint32_t height, const util::String& name)
        : AbstractImage(width, height), m_pixels(width, height), m_name(name)
    {
    }

    const void* GetData() const override { return m_pixels.GetData().data(); }

    util::Array2DPOD<T>& GetPixels() { return m_pixels; }
    const util::Array2DPOD<T>& GetPixels() const { return m_pixels; }
    // The path or name the image was loaded under; empty for images that code builds.
    const util::String& GetName() const { return m_name; }

protected:
    util::Array2DPOD<T> m_pixels;
    util::String m_name;
};

class ImageRGBA32;
using ImageRGBA32Ptr = util::SharedPtr<ImageRGBA32>;

// Four bytes a pixel: red, green, blue, alpha. Every loader returns one of these.
class ImageRGBA32 : public TImage<math::TVector4<unsigned char>>
{
public:
    using Pixel = math::TVector4<unsigned char>;

    // The pixel layout of a headerless square raw picture.
    enum RAWFormat
    {
        RAW_ALPHA = 0, // one byte, the alpha of a white pixel
        RAW_RGB = 1,
        RAW_RGBA = 2
    };

    // The largest picture a loader makes: far beyond any texture the renderer can use, so that
    // a small file stating a huge size is refused before its pixels are allocated.
    static constexpr uint32_t MAX_SIDE = 16384;
    static constexpr uint64_t MAX_PIXELS = uint64_t(64) << 20;

    ImageRGBA32(uint32_t width, uint32_t height, const util::String& name = util::String())
        : TImage(width, height, name), m_hasAlpha(true), m_transparent(false)
    {
    }

    bool HasAlpha() const override;
    bool IsTransparent() const override;
    unsigned int GetGLFormat() const override;
    unsigned int GetGLType() const override;

    // Loaders never answer null; they throw FileReadException, naming the file, on input
    // they cannot decode or whose stated size passes MAX_SIDE or MAX_PIXELS. The content
    // chooses the decoder among PNG, BMP and JPEG; TGA has no signature, so only a name
    // ending in ".tga" makes one, and ".raw" a raw alpha picture.
    static ImageRGBA32Ptr LoadFile(const util::String& path);
    static ImageRGBA32Ptr LoadFileFromData(const void* data, size_t size, const util::String& name);
    static ImageRGBA32Ptr LoadRAW(const void* data, size_t size, RAWFormat format,
                                  const util::String& name);
    static ImageRGBA32Ptr LoadRAW(const util::String& path, RAWFormat format);
    // Takes ownership of the surface and frees it, also on failure.
    static ImageRGBA32Ptr LoadSurface(SDL_Surface* surface, const util::String& name);

    void UpdateTransparency();

private:
    // Failures are thrown as failure + the reason.
    static ImageRGBA32Ptr Decode(const void* data, size_t size, const util::String& name,
                                 const util::String& failure);
    static ImageRGBA32Ptr DecodePNG(const void* data, size_t size, const util::String& name,
                                    const util::String& failure);
    // Throws failure + the size when a picture of that size passes the limits.
    static void CheckSize(uint64_t width, uint64_t height, const util::String& failure);

    bool m_hasAlpha;
    bool m_transparent;
};

// One float a pixel, uploaded as alpha.
class ImageFloat : public TImage<float>
{
public:
    ImageFloat(uint32_t width, uint32_t height, const util::String& name = util::String())
        : TImage(width, height, name)
    {
    }

    bool HasAlpha() const override;
    bool IsTransparent() const override;
    unsigned int GetGLFormat() const override;
    unsigned int GetGLType() const override;
};

using ImageFloatPtr = util::SharedPtr<ImageFloat>;

} // namespace rendering
