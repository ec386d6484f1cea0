#include "rendering/Image.h"

#include "util/Assert.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

// PNG images are decoded here rather than by SDL_image, whose reader takes a short read for a
// full one and lets libpng decode what lay in its buffers before: a cut file must end the
// decoding where its data ends.

namespace rendering
{

namespace
{

// What libpng reads from, and where its error is kept for the exception thrown once libpng
// has unwound.
struct Source
{
    const unsigned char* data;
    size_t size;
    size_t at;
    char reason[256];
};

void ReadData(png_structp png, png_bytep out, size_t length)
{
    Source* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void OnError(png_structp png, const char* message)
{
    Source* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->reason, sizeof(source->reason), "%s", message ? message : "");
    png_longjmp(png, 1);
}

// What libpng only warns about, it reads past.
void OnWarning(png_structp, const char*) {}

// Owns libpng's reader for as long as a decoding runs, however it ends.
class Reader
{
public:
    explicit Reader(Source& source)
        : m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, &OnError, &OnWarning)),
          m_info(m_png ? png_create_info_struct(m_png) : nullptr)
    {
        if (m_png)
            png_set_read_fn(m_png, &source, &ReadData);
    }
    ~Reader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    png_structp m_png;
    png_infop m_info;
};

// Every kind of PNG becomes 8-bit red, green, blue, alpha; the kind the file holds is kept in
// colorType. libpng's errors jump back here, so nothing in it has a destructor.
bool ReadHeader(png_structp png, png_infop info, int& colorType)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    colorType = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

} // namespace

// The picture's first row is the image's last, so the rows go straight to their place. Only
// red, green and blue without alpha make a 24-bit picture, whose image has no alpha.
ImageRGBA32Ptr ImageRGBA32::DecodePNG(const void* data, size_t size, const util::String& name,
                                      const util::String& failure)
{
    Source source{static_cast<const unsigned char*>(data), size, 0, ""};
    Reader reader(source);
    if (!reader.m_info)
        THROW(FileReadException, failure + ": no PNG reader could be made");
    int colorType = 0;
    if (!ReadHeader(reader.m_png, reader.m_info, colorType))
        THROW(FileReadException, failure + ": PNG error: " + source.reason);
    const png_uint_32 width = png_get_image_width(reader.m_png, reader.m_info);
    const png_uint_32 height = png_get_image_height(reader.m_png, reader.m_info);
    CheckSize(width, height, failure);
    DATA_ASSERT(png_get_rowbytes(reader.m_png, reader.m_info) == 4 * size_t(width));

    ImageRGBA32Ptr image(new ImageRGBA32(width, height, name));
    image->m_hasAlpha = colorType != PNG_COLOR_TYPE_RGB;
    std::vector<png_bytep> rows(height);
    png_bytep pixels = reinterpret_cast<png_bytep>(image->m_pixels.GetData().data());
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + size_t(height - 1 - y) * 4 * width;
    if (!ReadRows(reader.m_png, rows.data()))
        THROW(FileReadException, failure + ": PNG error: " + source.reason);
    image->UpdateTransparency();
    return image;
}

} // namespace rendering
