/*
 * Turns sampled paint functions into RGBA bytes, stores such bytes as PNG files through libpng,
 * and gives image tools a shared main program. The caller's writeAll sits in the middle:
 * RunImageTool makes the directory and calls it, and what it throws as a std::exception, such as a
 * failed WritePNG, becomes the exit code. Nothing is kept between calls.
 */
#include "ImageTool.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace tools
{

namespace
{

// libpng reports errors by a long jump back here; nothing local changes after the jump point,
// so nothing can be clobbered by it.
bool EncodePNG(png_structp png, png_infop info, FILE* file, int width, int height,
               const std::vector<png_const_bytep>& rows)
{
    // The jump target is valid only while this function is running, so it is set before the first
    // write call and all the encoding stays in here. The caller releases the structs and the file
    // after either result.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_const_bytep row : rows)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<unsigned char> PaintSupersampled(int width, int height, int samples,
                                             const std::function<Paint(float x, float y)>& at)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            float coverage = 0, r = 0, g = 0, b = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i)
                {
                    // Samples sit at the centres of their cells: with samples = 4, column 0 is
                    // probed at x = 0.125, 0.375, 0.625 and 0.875.
                    const float x = float(column) + (float(i) + 0.5f) / samples;
                    const float y = float(row) + (float(j) + 0.5f) / samples;
                    const Paint paint = at(x, y);
                    coverage += paint.alpha;
                    r += paint.alpha * paint.colour.r;
                    g += paint.alpha * paint.colour.g;
                    b += paint.alpha * paint.colour.b;
                }
            // Dividing by the coverage keeps clear samples from darkening the colour. With samples
            // = 2 and one opaque red point, red stays 255 and alpha is 0.25 * 255, rounded to 64.
            // A texel without coverage becomes 0, 0, 0, 0 instead of dividing by zero.
            const float weight = coverage > 0 ? 1 / coverage : 0;
            const float channels[] = {r * weight, g * weight, b * weight,
                                      coverage / float(samples * samples)};
            unsigned char* pixel = &pixels[(size_t(row) * size_t(width) + size_t(column)) * 4];
            // No clamping happens here, so colours and alphas must lie between 0 and 1 to fit a
            // byte.
            for (int c = 0; c < 4; ++c)
                pixel[c] = static_cast<unsigned char>(std::lround(channels[c] * 255));
        }
    return pixels;
}

// The file is closed on every path.
void WritePNG(const std::string& path, int side, const std::vector<unsigned char>& pixels)
{
    WritePNG(path, side, side, pixels);
}

void WritePNG(const std::string& path, int width, int height,
              const std::vector<unsigned char>& pixels)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_const_bytep> rows(static_cast<size_t>(height));
    // The rows point into pixels without copying, so it must hold width * height * 4 bytes.
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = &pixels[size_t(y) * size_t(width) * 4];
    const bool written = info && EncodePNG(png, info, file, width, height, rows);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here; hence its result counts
    // as well.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("cannot write " + path);
}

int RunImageTool(int argc, char** argv, void (*writeAll)(const std::string& outputDir))
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s TEXTURE_DIR\n", argv[0]);
        return 2;
    }
    try
    {
        std::filesystem::create_directories(argv[1]);
        writeAll(argv[1]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace tools
