#include "rendering/PNGManager.h"

#include "util/Assert.h"
#include "util/FileSystem.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace rendering
{

namespace
{

// What the write callback appends to. No exception may cross libpng, so a failed
// allocation is noted here and reported once libpng has unwound.
struct Output
{
    util::VectorPOD<char>* bytes;
    bool outOfMemory;
};

enum class EncodeResult
{
    DONE,
    NO_WRITER,
    NO_INFO,
    FAILED
};

// A filtered byte's part of a row's cost: its distance from zero read as a signed byte.
inline unsigned Cost(int filtered)
{
    const unsigned v = unsigned(filtered) & 0xFF;
    return v < 128 ? v : 256 - v;
}

// libpng's Paeth predictor of a byte from its left, upper and upper-left neighbours.
inline int PaethPredictor(int a, int b, int c)
{
    const int p = b - c, q = a - c;
    const int pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = p + q < 0 ? -(p + q) : p + q;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The filter that libpng's default choice gives a row after the first: the least cost summed
// over the row, the earlier of none, sub, up, average and Paeth on a tie. One pass for all
// five, where libpng makes five.
int ChooseRowFilter(png_const_bytep row, png_const_bytep above, size_t length, size_t bpp)
{
    unsigned none = 0, sub = 0, up = 0, average = 0, paeth = 0;
    // The first pixel has nothing on its left: its left neighbours count as zero.
    for (size_t i = 0; i < bpp; ++i)
    {
        const int x = row[i], b = above[i];
        none += Cost(x);
        sub += Cost(x);
        up += Cost(x - b);
        average += Cost(x - b / 2);
        paeth += Cost(x - b);
    }
    for (size_t i = bpp; i < length; ++i)
    {
        const int x = row[i], a = row[i - bpp], b = above[i], c = above[i - bpp];
        none += Cost(x);
        sub += Cost(x - a);
        up += Cost(x - b);
        average += Cost(x - (a + b) / 2);
        paeth += Cost(x - PaethPredictor(a, b, c));
    }
    const struct
    {
        unsigned sum;
        int filter;
    } candidates[] = {{sub, PNG_FILTER_SUB},
                      {up, PNG_FILTER_UP},
                      {average, PNG_FILTER_AVG},
                      {paeth, PNG_FILTER_PAETH}};
    unsigned least = none;
    int chosen = PNG_FILTER_NONE;
    for (const auto& candidate : candidates)
        if (candidate.sum < least)
        {
            least = candidate.sum;
            chosen = candidate.filter;
        }
    return chosen;
}

// The rows, top first, with the filters libpng would choose. libpng chooses the first row's
// itself, which also keeps all filters open for the rows after it; a picture one pixel wide
// or high, where libpng drops some filters, is left to libpng whole.
void WriteRows(png_structp png, png_bytep* rows, int width, int height, size_t bpp)
{
    if (width < 2 || height < 2)
    {
        png_write_image(png, rows);
        return;
    }
    const size_t length = size_t(width) * bpp;
    png_write_row(png, rows[0]);
    for (int y = 1; y < height; ++y)
    {
        png_set_filter(png, PNG_FILTER_TYPE_BASE,
                       ChooseRowFilter(rows[y], rows[y - 1], length, bpp));
        png_write_row(png, rows[y]);
    }
}

// All libpng work. libpng reports errors by a long jump back into this function, so nothing
// here may have a destructor.
EncodeResult Encode(png_bytep* rows, int width, int height, bool alpha, Output* output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PNGManager::OnError,
                                              &PNGManager::OnWarning);
    if (!png)
        return EncodeResult::NO_WRITER;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return EncodeResult::NO_INFO;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return EncodeResult::FAILED;
    }
    png_set_write_fn(png, output, &PNGManager::WriteData, &PNGManager::FlushData);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    WriteRows(png, rows, width, height, alpha ? 4 : 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return EncodeResult::DONE;
}

// Called from inside libpng: whatever goes wrong while logging stays here.
void LogPNGMessage(logging::LogLevel level, const char* message)
{
    try
    {
        logging::Log(level, "PNG: " + util::String(message ? message : ""));
    }
    catch (...)
    {
    }
}

} // namespace

PNGException::~PNGException() = default;

PNGManager::PNGManager() = default;

PNGManager::~PNGManager() = default;

void PNGManager::SavePNG(const void* pixels, int width, int height, bool alpha,
                         util::VectorPOD<char>& out)
{
    const size_t rowBytes = size_t(std::max(width, 0)) * (alpha ? 4 : 3);
    // The PNG's first row is the top of the picture, which is the buffer's last.
    std::vector<png_bytep> rows(size_t(std::max(height, 0)));
    png_bytep bytes = static_cast<png_bytep>(const_cast<void*>(pixels));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[rows.size() - 1 - i] = bytes + i * rowBytes;

    Output output{&out, false};
    switch (Encode(rows.data(), width, height, alpha, &output))
    {
    case EncodeResult::DONE:
        return;
    case EncodeResult::NO_WRITER:
        THROW(PNGException, "Failed to create png writer");
    case EncodeResult::NO_INFO:
        THROW(PNGException, "Failed to create png info");
    case EncodeResult::FAILED:
        break;
    }
    if (output.outOfMemory)
        throw std::bad_alloc();
    THROW(PNGException, "LibPNG failed");
}

void PNGManager::SaveImage(const ImageRGBA32Ptr& image, bool alpha, const util::String& fileName)
{
    const int width = int(image->GetWidth());
    const int height = int(image->GetHeight());
    const util::VectorPOD<ImageRGBA32::Pixel>& pixels = image->GetPixels().GetData();
    util::VectorPOD<char> png;
    if (alpha)
        SavePNG(pixels.data(), width, height, true, png);
    else
    {
        util::VectorPOD<unsigned char> rgb(3 * pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            rgb[3 * i] = pixels[i].x;
            rgb[3 * i + 1] = pixels[i].y;
            rgb[3 * i + 2] = pixels[i].z;
        }
        SavePNG(rgb.data(), width, height, false, png);
    }
    util::FileSystem::GetInstance()->WriteBinaryFile(fileName, png.data(), png.size());
}

void PNGManager::WriteData(png_struct_def* png, unsigned char* data, size_t length)
{
    Output* output = static_cast<Output*>(png_get_io_ptr(png));
    try
    {
        util::VectorPOD<char>& bytes = *output->bytes;
        const size_t size = bytes.size();
        // Grows to twice the new size when full.
        bytes.resize(size + length);
        std::memcpy(bytes.data() + size, data, length);
        return;
    }
    catch (...)
    {
        output->outOfMemory = true;
    }
    png_error(png, "Out of memory for the encoded image");
}

void PNGManager::FlushData(png_struct_def*) {}

// Jumps back into the encoder itself rather than returning, so that libpng's default handler
// does not print the message a second time.
void PNGManager::OnError(png_struct_def* png, const char* message)
{
    LogPNGMessage(logging::LOG_ERROR, message);
    png_longjmp(png, 1);
}

void PNGManager::OnWarning(png_struct_def*, const char* message)
{
    LogPNGMessage(logging::LOG_WARNING, message);
}

} // namespace rendering
