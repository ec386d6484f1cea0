/*
 * Encodes small pixel buffers through PNGManager and checks the PNG bytes in several ways: decoded
 * to pixels, loaded back as an image, compared with a plain libpng encoding, and saved to disk.
 * Buffers and images hold the bottom row first while a PNG starts with the top row, so each
 * expected value has to account for that flip. The tests run over tables of cases whose label or
 * file name ends up in the failure message. The last test covers the failure path, where an
 * exception and a log entry must both appear.
 */
#include "rendering/PNGManager.h"
#include "RenderingTestHelpers.h"
#include "rendering/PNGSaver.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace
{

using rendering::ImageRGBA32;
using rendering::PNGManager;
using renderingtest::ColourType;
using renderingtest::DecodeWithConvert;
using renderingtest::Pixel;
using renderingtest::PixelText;
using renderingtest::PngCheck;
using util::String;

// Copies the encoder's output into a String so that tests can compare whole files with == and pass
// them to the decoding helpers. The buffer holds 4 bytes a pixel with alpha and 3 without.
String Encode(const void* pixels, int width, int height, bool alpha)
{
    util::VectorPOD<char> out;
    PNGManager::GetInstance()->SavePNG(pixels, width, height, alpha, out);
    return String(out.begin(), out.end());
}

// Write callback for libpng. The io pointer is the String registered with png_set_write_fn, and
// the explicit length matters because PNG data contains zero bytes.
void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<String*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng left to its defaults, as its own programs write: the buffer's rows handed over whole,
// bottom row last.
String EncodeWithLibpngDefaults(const std::vector<unsigned char>& pixels, int width, int height,
                                bool alpha)
{
    String out;
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // Reverses the row order through the pointers alone, without moving pixels. With height 3,
    // buffer row 0 lands in rows[2], so libpng writes it last.
    for (int y = 0; y < height; ++y)
        rows[size_t(height - 1 - y)] = const_cast<png_bytep>(pixels.data() + size_t(y) * rowBytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The text returned is no PNG, so the
    // caller's comparison with a real encoding fails instead of passing by chance.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return "libpng failed";
    }
    png_set_write_fn(png, &out, &AppendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps only the pointers here, so rows and pixels must stay alive until png_write_png
    // has returned.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Pictures whose rows favour each of the five filters somewhere: flat areas, a gradient
// each way, a disc's edges and noise.
std::vector<unsigned char> MixedPicture(int width, int height, int channels)
{
    // The fixed seed gives the same noise on each run, so a mismatch can be reproduced.
    std::mt19937 random(5);
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
            const int dx = x - width / 2, dy = y - height / 2;
            // The squared radius is an eighth of the area: 512 x 512 gives 32768, a radius of
            // about 181. At 2 x 2 the integer division gives 0 and there is no disc.
            const bool disc = dx * dx + dy * dy < width * height / 8;
            // Inside the disc the channels are flat at 200, 160, 120 and 80. Outside, channel 0
            // rises by 7 a pixel and the others also by 3 * k a row; the cast wraps at 256, so x =
            // 37 gives 259, stored as 3.
            for (int k = 0; k < channels; ++k)
                p[k] = (unsigned char)(disc ? 200 - 40 * k : 7 * x + 3 * y * k);
            // Rows 5, 16, 27 and so on get noise in their first channel.
            if (y % 11 == 5)
                p[0] = (unsigned char)random();
            // The right part gets a vertical ramp in channel 1, from 0 in row 0 to 255 in the last
            // row. The max keeps a picture of one row from dividing by zero.
            if (x > width * 3 / 4)
                p[1] = (unsigned char)(y * 255 / std::max(height - 1, 1));
        }
    return pixels;
}

class PNGManagerTest : public renderingtest::WorkDirTest
{
protected:
    String WriteScratch(const String& name, const String& bytes)
    {
        const String path = m_scratch / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps newline bytes as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(PNGManagerTest, BuffersEncodeAsPNGsThatDecodeBottomRowLast)
{
    // Two rows: red at the bottom (first in the buffer), blue on top. Width 3 without alpha
    // packs 9 bytes a row; the buffers are exactly as long as the rows, so that the sanitizer
    // sees any read past them.
    const struct
    {
        const char* label;
        int width;
        bool alpha;
        // The PNG header's colour type: 2 is RGB, 6 is RGB with alpha.
        unsigned colourType;
    } cases[] = {{"1 x 2 rgb", 1, false, 2},
                 {"1 x 2 rgba", 1, true, 6},
                 {"3 x 2 rgb", 3, false, 2},
                 {"3 x 2 rgba", 3, true, 6}};
    for (const auto& c : cases)
    {
        const int channels = c.alpha ? 4 : 3;
        std::vector<unsigned char> pixels;
        String expectedTopFirst;
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < c.width; ++x)
            {
                const unsigned char red = row == 0 ? 255 : 0, blue = row == 0 ? 0 : 255;
                // Green and alpha change with x, so swapped columns would show as well as swapped
                // rows.
                const unsigned char rgba[4] = {red, (unsigned char)(10 * x), blue,
                                               (unsigned char)(200 + x)};
                pixels.insert(pixels.end(), rgba, rgba + channels);
            }
        // Walks the rows from top to bottom, the order in a PNG, and always makes four bytes a
        // pixel, with 255 where there is no alpha. For "1 x 2 rgb" the buffer 255 0 0, 0 0 255
        // becomes 0 0 255 255, 255 0 0 255.
        for (int row = 1; row >= 0; --row)
            for (int x = 0; x < c.width; ++x)
            {
                const unsigned char* p = &pixels[size_t(row * c.width + x) * channels];
                expectedTopFirst += String(reinterpret_cast<const char*>(p), 3);
                expectedTopFirst += c.alpha ? char(p[3]) : char(255);
            }

        const String png = Encode(pixels.data(), c.width, 2, c.alpha);
        EXPECT_EQ(c.colourType, ColourType(png)) << c.label;
        const String path = WriteScratch("out.png", png);
        EXPECT_EQ("", PngCheck(path)) << c.label;
        EXPECT_EQ(expectedTopFirst, DecodeWithConvert(path)) << c.label;

        // Our own loader stores the bottom row first again: red.
        const rendering::ImageRGBA32Ptr image =
            ImageRGBA32::LoadFileFromData(png.data(), png.size(), "out.png");
        EXPECT_EQ(255, image->GetPixels()(0, 0).x) << c.label;
        EXPECT_EQ(255, image->GetPixels()(0, 1).z) << c.label;
        EXPECT_EQ(c.alpha, image->HasAlpha()) << c.label;

        // A second encoding of the same buffer must give identical bytes, so nothing from the
        // first call may influence the next.
        EXPECT_EQ(png, Encode(pixels.data(), c.width, 2, c.alpha)) << c.label << ": not stable";
    }
}

// Our encoder picks each row's filter itself; the file must still be byte for byte libpng's.
TEST_F(PNGManagerTest, EncodedBytesAreThoseOfLibpngsDefaults)
{
    const struct
    {
        const char* label;
        int width, height;
        bool alpha;
        bool flat;
    } cases[] = {{"mixed rgb", 67, 45, false, false},       {"mixed rgba", 40, 33, true, false},
                 {"flat rgb", 16, 9, false, true},          {"one pixel wide", 1, 20, false, false},
                 {"one row", 30, 1, true, false},           {"two by two", 2, 2, false, false},
                 {"thumbnail size", 512, 512, false, false}};
    for (const auto& c : cases)
    {
        const int channels = c.alpha ? 4 : 3;
        std::vector<unsigned char> pixels = MixedPicture(c.width, c.height, channels);
        // Overwrites the picture with one value, which makes all rows identical.
        if (c.flat)
            std::fill(pixels.begin(), pixels.end(), 90);
        const String ours = Encode(pixels.data(), c.width, c.height, c.alpha);
        const String theirs = EncodeWithLibpngDefaults(pixels, c.width, c.height, c.alpha);
        // The sizes are compared first because they print as readable numbers; the bytes go
        // through EXPECT_TRUE, which keeps binary data out of the failure message.
        EXPECT_EQ(theirs.size(), ours.size()) << c.label;
        EXPECT_TRUE(theirs == ours) << c.label;
    }
}

TEST_F(PNGManagerTest, SaveImageWritesTheFileWithOrWithoutAlpha)
{
    const rendering::ImageRGBA32Ptr image(new ImageRGBA32(2, 2));
    // The alphas include 0, so the colour of a fully transparent pixel must survive saving too.
    const Pixel pixels[] = {Pixel(1, 2, 3, 0), Pixel(4, 5, 6, 50), Pixel(7, 8, 9, 100),
                            Pixel(10, 11, 12, 255)};
    std::copy(pixels, pixels + 4, image->GetPixels().GetData().begin());

    PNGManager::GetInstance()->SaveImage(image, false, m_scratch / "rgb.png");
    rendering::PNGSaver(image, true, m_scratch / "rgba.png").run();

    const struct
    {
        const char* file;
        unsigned colourType;
        bool alpha;
    } cases[] = {{"rgb.png", 2, false}, {"rgba.png", 6, true}};
    for (const auto& c : cases)
    {
        const String path = m_scratch / c.file;
        EXPECT_EQ(c.colourType, ColourType(testsupport::ReadDiskFile(path))) << c.file;
        EXPECT_EQ("", PngCheck(path)) << c.file;
        std::vector<Pixel> expected(pixels, pixels + 4);
        // A file without alpha loads as opaque, so the first pixel (1, 2, 3, 0) is expected back
        // as (1, 2, 3, 255).
        if (!c.alpha)
            for (Pixel& p : expected)
                p.w = 255;
        EXPECT_EQ(PixelText(2, 2, expected), PixelText(*ImageRGBA32::LoadFile(path))) << c.file;
    }

    // Missing directories are not created; the save has to throw.
    EXPECT_THROW(PNGManager::GetInstance()->SaveImage(image, true, m_scratch / "no/dir/x.png"),
                 std::runtime_error);
}

TEST_F(PNGManagerTest, LibpngErrorsAreLoggedAndThrown)
{
    const unsigned char pixel[4] = {};
    const struct
    {
        const char* label;
        int width, height;
    } cases[] = {{"no width", 0, 1}, {"no height", 1, 0}, {"negative", -1, 1}};
    for (const auto& c : cases)
    {
        // A new capture for each case, so that an entry logged by an earlier case cannot satisfy
        // this one.
        testsupport::LogCapture log;
        util::VectorPOD<char> out;
        // Stays empty if nothing is thrown, which then fails the comparison below.
        String failure;
        try
        {
            PNGManager::GetInstance()->SavePNG(pixel, c.width, c.height, true, out);
        }
        catch (const rendering::PNGException& e)
        {
            failure = e.what();
        }
        EXPECT_EQ("LibPNG failed", failure) << c.label;
        // The exception carries only a general text, so the log must hold an error entry from
        // libpng. rfind with position 0 matches only at the start of the text, which makes it a
        // prefix test.
        const bool logged =
            std::any_of(log.Entries().begin(), log.Entries().end(),
                        [](const testsupport::LogCapture::Entry& e)
                        { return e.level == logging::LOG_ERROR && e.text.rfind("PNG: ", 0) == 0; });
        EXPECT_TRUE(logged) << c.label;
    }
}

} // namespace
