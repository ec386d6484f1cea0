/*
 * Turns image files, memory blocks and SDL surfaces into RGBA pixels whose bottom row comes first.
 * A name ending in ".raw" leads to a headerless square picture; anything else is sorted by its
 * content, and PNG goes to a decoder of its own. For BMP, TGA and JPEG, a size stated in the
 * header is checked before SDL_image decodes, and the resulting surface is checked again before
 * its rows are copied. Transparency is worked out once the pixels are in place.
 */
#include "rendering/Image.h"

#include "rendering/ImageHeader.h"
#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace rendering
{

namespace
{

// The masks that lay a 32-bit pixel out in memory as red, green, blue, alpha.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
const Uint32 kRedMask = 0xFF000000, kGreenMask = 0x00FF0000, kBlueMask = 0x0000FF00,
             kAlphaMask = 0x000000FF;
#else
// SDL applies masks to the pixel as one integer. On a machine that stores the low byte first, red
// must therefore sit in the low bits to come first in memory.
const Uint32 kRedMask = 0x000000FF, kGreenMask = 0x0000FF00, kBlueMask = 0x00FF0000,
             kAlphaMask = 0xFF000000;
#endif

// Lets a holder free its surface on every way out, including the exceptions thrown by the checks.
struct SurfaceFree
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHolder = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The depth alone is not enough: a 32-bit BGRA surface, or one without an alpha mask, has the same
// depth but still needs converting.
bool IsRGBAByteOrder(const SDL_PixelFormat& format)
{
    return format.BitsPerPixel == 32 && format.Rmask == kRedMask && format.Gmask == kGreenMask &&
           format.Bmask == kBlueMask && format.Amask == kAlphaMask;
}

// A copy of the surface in RGBA byte order. Alpha blending is switched off on the source so
// that the blit copies its alpha channel instead of blending onto the empty target.
SurfaceHolder ConvertToRGBA(SDL_Surface* surface)
{
    SurfaceHolder converted(SDL_CreateRGBSurface(0, surface->w, surface->h, 32, kRedMask,
                                                 kGreenMask, kBlueMask, kAlphaMask));
    if (!converted)
        THROW(FileReadException, "Failed to convert an image surface. SDL error: \"" +
                                     util::String(SDL_GetError()) + "\"");
    if (surface->format->Amask)
        SDL_SetAlpha(surface, 0, SDL_ALPHA_OPAQUE);
    if (SDL_UpperBlit(surface, nullptr, converted.get(), nullptr) != 0)
        THROW(FileReadException, "Failed to convert an image surface. SDL error: \"" +
                                     util::String(SDL_GetError()) + "\"");
    return converted;
}

// The caller must have as many bytes readable as RawBytesPerPixel gives for the format. A lone
// alpha byte becomes a white pixel: 128 gives (255, 255, 255, 128).
ImageRGBA32::Pixel RawPixel(const unsigned char* bytes, ImageRGBA32::RAWFormat format)
{
    switch (format)
    {
    case ImageRGBA32::RAW_ALPHA:
        return ImageRGBA32::Pixel(255, 255, 255, bytes[0]);
    case ImageRGBA32::RAW_RGB:
        return ImageRGBA32::Pixel(bytes[0], bytes[1], bytes[2], 255);
    case ImageRGBA32::RAW_RGBA:
        break;
    }
    return ImageRGBA32::Pixel(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Has to agree with what RawPixel reads, because LoadRAW advances by this amount; a smaller number
// would let the last pixel be read past the end of the data.
size_t RawBytesPerPixel(ImageRGBA32::RAWFormat format)
{
    switch (format)
    {
    case ImageRGBA32::RAW_ALPHA:
        return 1;
    case ImageRGBA32::RAW_RGB:
        return 3;
    case ImageRGBA32::RAW_RGBA:
        break;
    }
    return 4;
}

enum class ImageKind
{
    PNG,
    JPEG,
    BMP,
    TGA,
    // Recognised only so that it can be refused with a message of its own.
    GIF,
    UNKNOWN
};

// By the content; a name ending in ".tga" makes a TGA of anything without a signature.
ImageKind KindOf(const void* data, size_t size, const util::String& name)
{
    const struct
    {
        const char* signature;
        size_t length;
        ImageKind kind;
    } signatures[] = {
        {"\x89PNG\r\n\x1a\n", 8, ImageKind::PNG},
        {"\xFF\xD8\xFF", 3, ImageKind::JPEG},
        {"BM", 2, ImageKind::BMP},
        {"GIF8", 4, ImageKind::GIF},
    };
    // The size is tested first so that memcmp stays inside short data. A signature beats the name:
    // a PNG called "a.tga" is still a PNG.
    for (const auto& row : signatures)
        if (size >= row.length && std::memcmp(data, row.signature, row.length) == 0)
            return row.kind;
    return util::EndsWithNoCase(name, ".tga") ? ImageKind::TGA : ImageKind::UNKNOWN;
}

// SDL_image's name of a kind it decodes for the program.
const char* SDLTypeOf(ImageKind kind)
{
    switch (kind)
    {
    case ImageKind::JPEG:
        return "JPG";
    case ImageKind::BMP:
        return "BMP";
    default:
        break;
    }
    // Decode has dealt with PNG, GIF and unknown data before it asks, so only TGA gets here.
    return "TGA";
}

// A BMP or TGA file shorter than its header and pixels need is refused before decoding.
void CheckBytes(ImageKind kind, const void* data, size_t size, const util::String& failure)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // JPEG passes unexamined, since the length of compressed data does not follow from the
    // picture's size.
    const bool suffice = kind == ImageKind::BMP   ? BMPBytesSuffice(bytes, size)
                         : kind == ImageKind::TGA ? TGABytesSuffice(bytes, size)
                                                  : true;
    if (!suffice)
        THROW(FileReadException, failure + ": the file is shorter than its header and pixels need");
}

// A surface the blit and the copy can read: pixels, rows as long as they must be and a
// palette for the paletted depths. The size the decoder made of the bytes may differ from
// the one their header states.
void CheckSurface(const SDL_Surface& surface, const util::String& failure)
{
    if (surface.w <= 0 || surface.h <= 0)
        THROW(FileReadException, failure + ": it has no pixels");
    const SDL_PixelFormat* format = surface.format;
    // The row length is computed in 64 bits so that a large width cannot overflow. A row may be
    // longer than needed: 101 pixels of 3 bytes need 303, and a pitch of 304 is fine. Up to 8 bits
    // a pixel is an index, useless without a palette.
    const bool usable = format && surface.pixels && format->BytesPerPixel > 0 &&
                        surface.pitch >= int64_t(surface.w) * format->BytesPerPixel &&
                        (format->BitsPerPixel > 8 || (format->palette && format->palette->colors &&
                                                      format->palette->ncolors > 0));
    if (!usable)
        THROW(FileReadException, failure + ": the decoder gave no usable picture");
}

// The size the header of a kind that SDL_image decodes states; false when it states none.
bool ReadStatedSize(ImageKind kind, const void* data, size_t size, uint64_t& width,
                    uint64_t& height)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    switch (kind)
    {
    case ImageKind::BMP:
        return ReadBMPSize(bytes, size, width, height);
    case ImageKind::TGA:
        return ReadTGASize(bytes, size, width, height);
    case ImageKind::JPEG:
        return ReadJPEGSize(bytes, size, width, height);
    default:
        break;
    }
    return false;
}

} // namespace

void ImageRGBA32::CheckSize(uint64_t width, uint64_t height, const util::String& failure)
{
    // The sides are tested before the product because it could wrap: 2^32 by 2^32 is 0 in 64 bits
    // and would pass. A size of zero passes here, so callers refuse it themselves.
    if (width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS)
        return;
    THROW(FileReadException, failure + ": its size of " + util::ToString(width) + " x " +
                                 util::ToString(height) + " pixels passes the limit of " +
                                 util::ToString(MAX_SIDE) + " pixels a side and " +
                                 util::ToString(MAX_PIXELS) + " pixels in all");
}

// Describes the source's format, not its pixels: LoadSurface answers true for a 32-bit picture
// even if it is opaque throughout, while IsTransparent is then false.
bool ImageRGBA32::HasAlpha() const
{
    return m_hasAlpha;
}

// A stored answer from the last UpdateTransparency; pixels changed afterwards do not alter it.
bool ImageRGBA32::IsTransparent() const
{
    return m_transparent;
}

// Together with GetGLType this describes four bytes a pixel in the order red, green, blue, alpha,
// which is the layout the masks above produce.
unsigned int ImageRGBA32::GetGLFormat() const
{
    return GL_RGBA;
}

unsigned int ImageRGBA32::GetGLType() const
{
    return GL_UNSIGNED_BYTE;
}

ImageRGBA32Ptr ImageRGBA32::LoadFile(const util::String& path)
{
    if (util::EndsWithNoCase(path, ".raw"))
        return LoadRAW(path, RAW_ALPHA);
    const util::String failure = "Could not load image file \"" + path + "\"";
    std::vector<char> bytes;
    try
    {
        // Any standard exception from the read leaves as a FileReadException that names the path.
        util::FileSystem::GetInstance()->ReadFile(path, bytes, false);
    }
    catch (const std::exception& e)
    {
        THROW(FileReadException, failure + ": " + e.what());
    }
    return Decode(bytes.data(), bytes.size(), path, failure);
}

ImageRGBA32Ptr ImageRGBA32::LoadFileFromData(const void* data, size_t size,
                                             const util::String& name)
{
    // RAW data has no signature, so the name alone decides, and it is taken as one alpha byte per
    // pixel.
    if (util::EndsWithNoCase(name, ".raw"))
        return LoadRAW(data, size, RAW_ALPHA, name);
    return Decode(data, size, name, "Failed to load image \"" + name + "\" from data");
}

// Files from other people reach only the decoders of the four kinds the program reads.
ImageRGBA32Ptr ImageRGBA32::Decode(const void* data, size_t size, const util::String& name,
                                   const util::String& failure)
{
    if (size == 0)
        THROW(FileReadException, failure + ": the file is empty");
    const ImageKind kind = KindOf(data, size, name);
    if (kind == ImageKind::PNG)
        return DecodePNG(data, size, name, failure);
    if (kind == ImageKind::GIF)
        THROW(FileReadException,
              failure + ": it is a GIF image; PNG, TGA, BMP and JPEG images are read");
    if (kind == ImageKind::UNKNOWN)
        THROW(FileReadException, failure + ": it is no PNG, TGA, BMP or JPEG image");
    uint64_t width = 0, height = 0;
    // Checking the stated size before decoding keeps a tiny file that claims a huge picture from
    // making the decoder allocate it. A BMP or JPEG that states none goes on, and its surface is
    // measured after decoding.
    const bool stated = ReadStatedSize(kind, data, size, width, height);
    if (stated)
        CheckSize(width, height, failure);
    // Without a stated size the decoder would take whatever the bytes make of one.
    else if (kind == ImageKind::TGA)
        THROW(FileReadException, failure + ": its TGA header states no size");
    CheckBytes(kind, data, size, failure);
    // SDL takes the length as an int, so data beyond INT_MAX is refused rather than cut short by
    // the cast. The stream only refers to the data, which must outlive the decoding.
    SDL_RWops* stream = size <= size_t(INT_MAX) ? SDL_RWFromConstMem(data, int(size)) : nullptr;
    if (!stream)
        THROW(FileReadException, "SDL_RWFromConstMem failed");
    // SDL_image's parameter is a char pointer that is not const, hence the copy: three letters and
    // the terminator.
    char type[4];
    std::strcpy(type, SDLTypeOf(kind));
    // The 1 makes SDL_image close the stream, also on failure, so it is not released here. The
    // type name matters for TGA, which has no signature to be recognised by.
    SDL_Surface* surface = IMG_LoadTyped_RW(stream, 1, type);
    if (!surface)
        THROW(FileReadException,
              failure + ". SDL_image error: \"" + util::String(SDL_GetError()) + "\"");
    // Checked here too, so that the failure names the file as the loader's others do.
    SurfaceHolder held(surface);
    // Must precede the size check, whose casts would turn a negative width into an enormous one.
    CheckSurface(*surface, failure);
    CheckSize(uint64_t(surface->w), uint64_t(surface->h), failure);
    return LoadSurface(held.release(), name);
}

ImageRGBA32Ptr ImageRGBA32::LoadSurface(SDL_Surface* surface, const util::String& name)
{
    // Ownership passes to this function on entry, so the surface is freed even if a check below
    // throws. The pointer must not be null, as the checks dereference it.
    SurfaceHolder held(surface);
    const util::String failure = "Failed to load image \"" + name + "\"";
    CheckSurface(*surface, failure);
    CheckSize(uint64_t(surface->w), uint64_t(surface->h), failure);
    ImageRGBA32Ptr image(new ImageRGBA32(surface->w, surface->h, name));
    const int bitsPerPixel = surface->format->BitsPerPixel;
    // Read before the conversion, after which the depth is 32 whatever the file had. Depths of 32
    // and 8 count as having alpha; 24 does not.
    image->m_hasAlpha = bitsPerPixel == 32 || bitsPerPixel == 8;
    // Other layers (a 24-bit file, a TGA's BGRA) go through one blit into byte order RGBA.
    if (!IsRGBAByteOrder(*surface->format))
        held = ConvertToRGBA(surface);

    // After a conversion the original surface has been freed and the parameter dangles, so from
    // here on only the held one may be used.
    SDL_Surface* pic = held.get();
    // SDL may need a lock before the pixels can be addressed, so the pixel pointer is fetched only
    // after it. Each way out below unlocks before the holder frees the surface.
    if (SDL_LockSurface(pic) != 0)
        THROW(FileReadException, "Failed to lock the surface of image \"" + name + "\"");
    try
    {
        // The copy steps through the source by 4 * w bytes, so padding at the end of rows would
        // shift each following row.
        DATA_ASSERT(pic->pitch == 4 * pic->w);
        const size_t rowBytes = 4 * size_t(pic->w);
        const unsigned char* source = static_cast<const unsigned char*>(pic->pixels);
        Pixel* target = image->m_pixels.GetData().data();
        // Turns the picture upside down: with three rows, source row 0 lands in target row 2.
        // Widening to size_t first keeps the offset from overflowing an int.
        for (int y = 0; y < pic->h; ++y)
            std::memcpy(target + size_t(pic->h - 1 - y) * pic->w, source + y * rowBytes, rowBytes);
    }
    catch (...)
    {
        SDL_UnlockSurface(pic);
        throw;
    }
    SDL_UnlockSurface(pic);
    image->UpdateTransparency();
    return image;
}

ImageRGBA32Ptr ImageRGBA32::LoadRAW(const void* data, size_t size, RAWFormat format,
                                    const util::String& name)
{
    const size_t bytesPerPixel = RawBytesPerPixel(format);
    const size_t count = size / bytesPerPixel;
    // Adding 0.5 rounds to the nearest whole number, so a root that comes out slightly low is not
    // cut to the side below. For 65536 pixels the side is 256; for 3 it is 2, and 2 * 2 differs
    // from 3, so the file is refused.
    const size_t side = size_t(std::sqrt(double(count)) + 0.5);
    if (side * side != count)
        THROW(FileReadException,
              "The RAW-file \"" + name + "\" contained a non quadratic picture.");
    // Empty data passes the square test, as 0 * 0 is 0, and needs this test of its own.
    if (side == 0)
        THROW(FileReadException, "The RAW-file \"" + name + "\" has no pixels");
    // Has to come before the sides are narrowed to 32 bits.
    CheckSize(side, side, "Failed to load the RAW-file \"" + name + "\"");

    ImageRGBA32Ptr image(new ImageRGBA32(uint32_t(side), uint32_t(side), name));
    image->m_hasAlpha = format != RAW_RGB;
    // The file's rows run top to bottom, the image's bottom to top.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    Pixel* pixels = image->m_pixels.GetData().data();
    for (size_t row = 0; row < side; ++row)
    {
        Pixel* target = pixels + (side - 1 - row) * side;
        // The source pointer runs on across rows without a reset, as RAW rows have no padding;
        // only the target jumps.
        for (size_t x = 0; x < side; ++x, bytes += bytesPerPixel)
            target[x] = RawPixel(bytes, format);
    }
    image->UpdateTransparency();
    return image;
}

ImageRGBA32Ptr ImageRGBA32::LoadRAW(const util::String& path, RAWFormat format)
{
    std::vector<char> bytes;
    util::FileSystem::GetInstance()->ReadFile(path, bytes, true);
    return LoadRAW(bytes.data(), bytes.size(), format, path);
}

void ImageRGBA32::UpdateTransparency()
{
    // Starts from false and stops at the first pixel whose alpha is not 255, so an opaque picture
    // costs a full pass. It has to run after the pixels are filled in.
    m_transparent = false;
    for (const Pixel& pixel : m_pixels.GetData())
        if (pixel.w != 255)
        {
            m_transparent = true;
            return;
        }
}

// Fixed answers, here and in IsTransparent: the values themselves are not looked at, so an image
// full of ones counts as transparent too.
bool ImageFloat::HasAlpha() const
{
    return true;
}

bool ImageFloat::IsTransparent() const
{
    return true;
}

// With GetGLType this tells GL to read one float per pixel and take it as alpha.
unsigned int ImageFloat::GetGLFormat() const
{
    return GL_ALPHA;
}

unsigned int ImageFloat::GetGLType() const
{
    return GL_FLOAT;
}

} // namespace rendering
