#include "rendering/Image.h"
#include "RenderingTestHelpers.h"
#include "rendering/PNGManager.h"
#include "support/Crc32.h"
#include "support/FailureText.h"
#include "support/ScratchDir.h"
#include "util/Exception.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace
{

using rendering::ImageRGBA32;
using rendering::ImageRGBA32Ptr;
using renderingtest::KnownPicture;
using renderingtest::Pixel;
using renderingtest::PixelText;
using testsupport::FailureText;

TEST(ImageTest, ImageKindsDescribeTheirPixelsToOpenGL)
{
    const ImageRGBA32 rgba(2, 1);
    const rendering::ImageFloat grey(2, 1);
    const rendering::AbstractImage& a = rgba;
    const rendering::AbstractImage& f = grey;
    EXPECT_TRUE(a.HasAlpha());
    EXPECT_FALSE(a.IsTransparent());
    EXPECT_EQ(0x1908u, a.GetGLFormat()); // GL_RGBA
    EXPECT_EQ(0x1401u, a.GetGLType());   // GL_UNSIGNED_BYTE
    EXPECT_TRUE(f.HasAlpha());
    EXPECT_TRUE(f.IsTransparent());
    EXPECT_EQ(0x1906u, f.GetGLFormat()); // GL_ALPHA
    EXPECT_EQ(0x1406u, f.GetGLType());   // GL_FLOAT
    EXPECT_EQ(static_cast<const void*>(rgba.GetPixels().GetData().data()), a.GetData());

    const std::pair<uint32_t, uint32_t> emptySizes[] = {{0, 0}, {3, 0}, {0, 3}};
    for (const auto& size : emptySizes)
    {
        const ImageRGBA32 empty(size.first, size.second);
        const rendering::ImageFloat emptyFloat(size.first, size.second);
        EXPECT_EQ(nullptr, empty.GetData()) << size.first << " x " << size.second;
        EXPECT_EQ(nullptr, emptyFloat.GetData()) << size.first << " x " << size.second;
    }
}

TEST(ImageTest, RawPicturesAreSquareAndStoredBottomRowFirst)
{
    const Pixel w255(255, 255, 255, 255);
    struct Case
    {
        const char* label;
        std::vector<unsigned char> bytes;
        ImageRGBA32::RAWFormat format;
        std::vector<Pixel> expected;
        bool hasAlpha, transparent;
    };
    const Case cases[] = {
        {"alpha 2 x 2",
         {1, 2, 3, 255},
         ImageRGBA32::RAW_ALPHA,
         {Pixel(255, 255, 255, 3), w255, Pixel(255, 255, 255, 1), Pixel(255, 255, 255, 2)},
         true,
         true},
        {"rgb with a surplus byte",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         ImageRGBA32::RAW_RGB,
         {Pixel(7, 8, 9, 255), Pixel(10, 11, 12, 255), Pixel(1, 2, 3, 255), Pixel(4, 5, 6, 255)},
         false,
         false},
        {"opaque rgba",
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255},
         ImageRGBA32::RAW_RGBA,
         {Pixel(7, 8, 9, 255), Pixel(10, 11, 12, 255), Pixel(1, 2, 3, 255), Pixel(4, 5, 6, 255)},
         true,
         false},
    };
    for (const Case& c : cases)
    {
        const ImageRGBA32Ptr image =
            ImageRGBA32::LoadRAW(c.bytes.data(), c.bytes.size(), c.format, "x");
        const uint32_t side = c.expected.empty() ? 0 : 2;
        EXPECT_EQ(PixelText(side, side, c.expected), PixelText(*image)) << c.label;
        EXPECT_EQ(c.hasAlpha, image->HasAlpha()) << c.label;
        EXPECT_EQ(c.transparent, image->IsTransparent()) << c.label;
        EXPECT_EQ("x", image->GetName()) << c.label;
    }

    const unsigned char five[5] = {};
    EXPECT_EQ("The RAW-file \"x\" contained a non quadratic picture.",
              FailureText<FileReadException>(
                  [&] { ImageRGBA32::LoadRAW(five, 5, ImageRGBA32::RAW_ALPHA, "x"); }));
    EXPECT_EQ("The RAW-file \"x\" has no pixels",
              FailureText<FileReadException>(
                  [&] { ImageRGBA32::LoadRAW(five, 0, ImageRGBA32::RAW_ALPHA, "x"); }));
    // Refused from the size alone: not one of the bytes beyond the first is read.
    const size_t side = ImageRGBA32::MAX_SIDE + 1;
    EXPECT_EQ("Failed to load the RAW-file \"x\": its size of 16385 x 16385 pixels passes the "
              "limit of 16384 pixels a side and 67108864 pixels in all",
              FailureText<FileReadException>(
                  [&]
                  { ImageRGBA32::LoadRAW(five, side * side * 4, ImageRGBA32::RAW_RGBA, "x"); }));
}

class RawFileTest : public renderingtest::WorkDirTest
{
};

// Raw pictures by name: a ".raw" name in any case, in memory always one alpha byte a pixel.
TEST_F(RawFileTest, RawNamesAreReadAsAlphaPictures)
{
    const util::String nine(9, char(7));
    {
        std::ofstream file(m_scratch / "GLYPHS.RAW", std::ios::binary);
        file << nine;
    }
    const ImageRGBA32Ptr fromFile = ImageRGBA32::LoadFile(m_scratch / "GLYPHS.RAW");
    const ImageRGBA32Ptr fromData = ImageRGBA32::LoadFileFromData(nine.data(), 9, "mem.Raw");
    for (const ImageRGBA32Ptr& image : {fromFile, fromData})
    {
        EXPECT_EQ(PixelText(3, 3, std::vector<Pixel>(9, Pixel(255, 255, 255, 7))),
                  PixelText(*image));
        EXPECT_TRUE(image->HasAlpha());
        EXPECT_TRUE(image->IsTransparent());
    }

    // The path overload reads through the file system, its in-memory files first.
    const unsigned char rgb[3] = {9, 8, 7};
    Files()->AddExtraFile("fonts/one.raw", rgb, 3, "scene.vxz");
    const ImageRGBA32Ptr extra =
        ImageRGBA32::LoadRAW(WorkDir() + "fonts/one.raw", ImageRGBA32::RAW_RGB);
    EXPECT_EQ(PixelText(1, 1, {Pixel(9, 8, 7, 255)}), PixelText(*extra));
    EXPECT_EQ(WorkDir() + "fonts/one.raw", extra->GetName());
}

// Every file holds the picture of data/make_images.sh; JPEG's blocks decode nearly exactly.
TEST(ImageTest, FilesOfEveryFormatDecodeToTheirPicture)
{
    struct Case
    {
        const char* file;
        bool hasAlpha;
        bool transparent;
    };
    const Case cases[] = {
        {"rgba.png", true, true},
        {"rgb.png", false, false},
        {"rgba32.tga", true, true},
        {"rgb24.tga", false, false},
        // An 8-bit surface may carry a colour key, so it counts as having alpha.
        {"palette8.tga", true, false},
        {"rgb24.bmp", false, false},
    };
    for (const Case& c : cases)
    {
        const util::String path = renderingtest::DataPath(c.file);
        const util::String bytes = testsupport::ReadDiskFile(path);
        ASSERT_FALSE(bytes.empty()) << path;
        const ImageRGBA32Ptr images[] = {
            ImageRGBA32::LoadFile(path),
            ImageRGBA32::LoadFileFromData(bytes.data(), bytes.size(), c.file)};
        for (const ImageRGBA32Ptr& image : images)
        {
            EXPECT_EQ(PixelText(4, 2, KnownPicture(c.transparent)), PixelText(*image)) << c.file;
            EXPECT_EQ(c.hasAlpha, image->HasAlpha()) << c.file;
            EXPECT_EQ(c.transparent, image->IsTransparent()) << c.file;
        }
        EXPECT_EQ(path, images[0]->GetName());
        EXPECT_EQ(c.file, images[1]->GetName());
    }

    // Quadrants red, green over blue, white: the bottom-left quadrant comes first.
    const ImageRGBA32Ptr jpeg = ImageRGBA32::LoadFile(renderingtest::DataPath("quadrants.jpg"));
    ASSERT_EQ(16u, jpeg->GetWidth());
    ASSERT_EQ(16u, jpeg->GetHeight());
    const struct
    {
        uint32_t x, y;
        Pixel expected;
    } samples[] = {{4, 4, Pixel(0, 0, 255, 255)},
                   {12, 4, Pixel(255, 255, 255, 255)},
                   {4, 12, Pixel(255, 0, 0, 255)},
                   {12, 12, Pixel(0, 255, 0, 255)}};
    for (const auto& s : samples)
    {
        const Pixel p = jpeg->GetPixels()(s.x, s.y);
        EXPECT_NEAR(s.expected.x, p.x, 4) << s.x << "," << s.y;
        EXPECT_NEAR(s.expected.y, p.y, 4) << s.x << "," << s.y;
        EXPECT_NEAR(s.expected.z, p.z, 4) << s.x << "," << s.y;
        EXPECT_EQ(255, p.w) << s.x << "," << s.y;
    }
    EXPECT_FALSE(jpeg->HasAlpha());
    EXPECT_FALSE(jpeg->IsTransparent());
}

// Surfaces as SDL_image may hand them over: any channel order ends up as RGBA bytes, whatever
// the name says.
TEST(ImageTest, SurfacesOfEveryChannelLayoutBecomeRGBABytes)
{
    struct Case
    {
        const char* label;
        int bits;
        Uint32 r, g, b, a;
        bool hasAlpha;
    };
    const Case cases[] = {
        {"rgba.tga", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, true},
        {"bgra.tga", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, true},
        {"argb.png", 32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, true},
        {"bgrx.bmp", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, true},
        {"bgr.tga", 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false},
    };
    const Uint8 colours[2][4] = {{200, 100, 50, 25}, {1, 2, 3, 255}};
    for (const Case& c : cases)
    {
        // Two rows of one pixel each, red-ish on top.
        SDL_Surface* surface = SDL_CreateRGBSurface(0, 1, 2, c.bits, c.r, c.g, c.b, c.a);
        ASSERT_NE(nullptr, surface) << c.label;
        for (int y = 0; y < 2; ++y)
        {
            const Uint8* k = colours[y];
            const Uint32 value = SDL_MapRGBA(surface->format, k[0], k[1], k[2], k[3]);
            std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch, &value,
                        c.bits / 8);
        }
        const ImageRGBA32Ptr image = ImageRGBA32::LoadSurface(surface, c.label);
        const unsigned char topAlpha = c.a ? 25 : 255;
        EXPECT_EQ(PixelText(1, 2, {Pixel(1, 2, 3, 255), Pixel(200, 100, 50, topAlpha)}),
                  PixelText(*image))
            << c.label;
        EXPECT_EQ(c.hasAlpha, image->HasAlpha()) << c.label;
        EXPECT_EQ(c.a != 0, image->IsTransparent()) << c.label;
    }
}

// What a decoder made of bytes it should not have taken never reaches the blit or the copy.
TEST(ImageTest, SurfacesThatCannotBeReadAreRefused)
{
    const struct
    {
        const char* label;
        int width, bits;
        std::function<void(SDL_Surface&)> spoil;
    } rows[] = {
        {"rows of no bytes", 2, 24, [](SDL_Surface& s) { s.pitch = 0; }},
        {"no pixels", 2, 32,
         [](SDL_Surface& s)
         {
             std::free(s.pixels);
             s.pixels = nullptr;
         }},
        {"eight bits without a palette", 2, 8,
         [](SDL_Surface& s)
         {
             std::free(s.format->palette->colors);
             std::free(s.format->palette);
             s.format->palette = nullptr;
         }},
        {"no width", 0, 32, [](SDL_Surface&) {}},
    };
    for (const auto& row : rows)
    {
        SDL_Surface* surface = SDL_CreateRGBSurface(0, row.width, 2, row.bits, 0, 0, 0, 0);
        ASSERT_NE(nullptr, surface) << row.label;
        row.spoil(*surface);
        const util::String text =
            FailureText<FileReadException>([&] { ImageRGBA32::LoadSurface(surface, "s"); });
        EXPECT_EQ(0u, text.rfind("Failed to load image \"s\": ", 0)) << row.label << ": " << text;
    }
}

// Pixel i of the test pictures: scattered, so that their PNG hardly compresses.
Pixel PatternPixel(uint32_t i)
{
    const uint32_t h = i * 2654435761u;
    return Pixel(h >> 24, (h >> 16) & 255, (h >> 8) & 255, 255 - (i & 127));
}

// A square picture of pattern pixels, encoded by the program's own PNG writer.
util::String EncodedPicture(uint32_t side)
{
    std::vector<Pixel> pixels;
    for (uint32_t i = 0; i < side * side; ++i)
        pixels.push_back(PatternPixel(i));
    util::VectorPOD<char> png;
    rendering::PNGManager::GetInstance()->SavePNG(pixels.data(), int(side), int(side), true, png);
    return util::String(png.data(), png.size());
}

// The two ways a file reaches the loaders, from disk and from memory, each with the text that
// its failures start with. The file is written into dir under name.
struct Loader
{
    util::String failure;
    std::function<ImageRGBA32Ptr()> load;
};

std::vector<Loader> LoadersOf(const testsupport::ScratchDir& dir, const util::String& name,
                              const util::String& bytes)
{
    const util::String path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return {
        {"Could not load image file \"" + path + "\": ",
         [path] { return ImageRGBA32::LoadFile(path); }},
        {"Failed to load image \"" + name + "\" from data: ",
         [name, bytes] { return ImageRGBA32::LoadFileFromData(bytes.data(), bytes.size(), name); }},
    };
}

// What a file holds decides how it is read, whatever its name says; what no decoder of the
// program reads, and a file cut short, fail with an error that names the file, from disk and
// from memory alike, and never read beyond the bytes there are.
TEST(ImageTest, FilesAreReadByWhatTheyHold)
{
    const util::String png = EncodedPicture(16);
    ASSERT_GT(png.size(), 400u);
    const util::String jpeg = testsupport::ReadDiskFile(renderingtest::DataPath("quadrants.jpg"));
    const util::String bmp = testsupport::ReadDiskFile(renderingtest::DataPath("rgb24.bmp"));
    const util::String gif = testsupport::ReadDiskFile(renderingtest::DataPath("red.gif"));
    const util::String endsEarly = "PNG error: the data ends early";
    const util::String tga = testsupport::ReadDiskFile(renderingtest::DataPath("rgb24.tga"));
    util::String tgaMap2(21, '\0');
    tgaMap2[1] = 2;
    tgaMap2[2] = 2;
    const util::String shortFile = "the file is shorter than its header and pixels need";
    const util::String noSize = "its TGA header states no size";
    const struct
    {
        const char* row;
        const char* name;
        util::String bytes;
        // Empty when the file decodes to a picture of that width.
        util::String reason;
        uint32_t width;
    } rows[] = {
        {"a GIF named .png", "gif.png", gif,
         "it is a GIF image; PNG, TGA, BMP and JPEG images are read", 0},
        {"a PNG cut at 10 bytes", "cut10.png", png.substr(0, 10), endsEarly, 0},
        {"a PNG cut at 100 bytes", "cut100.png", png.substr(0, 100), endsEarly, 0},
        {"a PNG cut at half its bytes", "half.png", png.substr(0, png.size() / 2), endsEarly, 0},
        {"a PNG cut before its end chunk", "noend.png", png.substr(0, png.size() - 12), "", 16},
        {"an empty file", "empty.png", "", "the file is empty", 0},
        {"text named .png", "text.png", "not an image at all",
         "it is no PNG, TGA, BMP or JPEG image", 0},
        {"a PNG of one pixel", "one.png", EncodedPicture(1), "", 1},
        {"a whole PNG named .jpg", "whole.jpg", png, "", 16},
        {"a JPEG named .png", "jpeg.png", jpeg, "", 16},
        {"a BMP named .tga", "bmp.tga", bmp, "", 4},
        // Files the decoders would read beyond their end, or take any size from.
        {"a BMP of its signature alone", "bm.bmp", "BM", shortFile, 0},
        {"a BMP cut in its info header", "cut29.bmp", bmp.substr(0, 29), shortFile, 0},
        {"a BMP cut in its pixels", "cutpixels.bmp", bmp.substr(0, bmp.size() - 1), shortFile, 0},
        {"text named .tga", "x.tga", "not an image at all", noSize, 0},
        {"a TGA of colour map type 2", "map2.tga", tgaMap2, noSize, 0},
        {"a TGA cut in its pixels", "cut.tga", tga.substr(0, 20), shortFile, 0},
    };
    const testsupport::ScratchDir dir;
    for (const auto& row : rows)
    {
        for (const Loader& loader : LoadersOf(dir, row.name, row.bytes))
        {
            if (row.reason.empty())
            {
                const ImageRGBA32Ptr image = loader.load();
                EXPECT_EQ(row.width, image->GetWidth()) << row.row;
                continue;
            }
            EXPECT_EQ(loader.failure + row.reason,
                      FailureText<FileReadException>([&] { loader.load(); }))
                << row.row;
        }
    }

    // Every pixel of the whole file, in the order the writer took them: bottom row first.
    const ImageRGBA32Ptr whole = ImageRGBA32::LoadFileFromData(png.data(), png.size(), "p.png");
    std::vector<Pixel> pattern;
    for (uint32_t i = 0; i < 256; ++i)
        pattern.push_back(PatternPixel(i));
    EXPECT_EQ(PixelText(16, 16, pattern), PixelText(*whole));
    EXPECT_TRUE(whole->HasAlpha());
    EXPECT_TRUE(whole->IsTransparent());
}

// Writes count bytes of value into bytes at `at`, the lowest byte first or last.
void PutLittle(util::String& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

void PutBig(util::String& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char(value >> (8 * (count - 1 - i)));
}

// A picture of one pixel whose header states another size; IHDR's data begins at byte 16 and
// its checksum covers its type and data.
util::String PNGStating(uint32_t width, uint32_t height)
{
    util::String png = EncodedPicture(1);
    PutBig(png, 16, width, 4);
    PutBig(png, 20, height, 4);
    PutBig(png, 29, testsupport::Crc32(png.data() + 12, 17), 4);
    return png;
}

// The fixture with its header's size fields rewritten.
util::String BMPStating(int32_t width, int32_t height)
{
    util::String bmp = testsupport::ReadDiskFile(renderingtest::DataPath("rgb24.bmp"));
    PutLittle(bmp, 18, uint32_t(width), 4);
    PutLittle(bmp, 22, uint32_t(height), 4);
    return bmp;
}

util::String TGAStating(uint16_t width, uint16_t height)
{
    util::String tga = testsupport::ReadDiskFile(renderingtest::DataPath("rgb24.tga"));
    PutLittle(tga, 12, width, 2);
    PutLittle(tga, 14, height, 2);
    return tga;
}

// The frame header (0xFF 0xC0, length, precision) holds height, then width.
util::String JPEGStating(uint16_t width, uint16_t height)
{
    util::String jpeg = testsupport::ReadDiskFile(renderingtest::DataPath("quadrants.jpg"));
    const size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(util::String::npos, frame);
    PutBig(jpeg, frame + 5, height, 2);
    PutBig(jpeg, frame + 7, width, 2);
    return jpeg;
}

// A small file stating a huge picture is refused from its header, before any pixels are made
// for it, with the stated size in the message; a size within the limits reaches the decoder,
// which finds too little data for it.
TEST(ImageTest, StatedSizesPastTheLimitsAreRefusedBeforeDecoding)
{
    const struct
    {
        const char* row;
        const char* name;
        util::String bytes;
        // Empty when the size is within the limits.
        const char* statedSize;
    } rows[] = {
        {"a PNG of 20000 x 20000", "huge.png", PNGStating(20000, 20000), "20000 x 20000"},
        {"a PNG one pixel too wide", "wide.png", PNGStating(16385, 1), "16385 x 1"},
        {"a PNG of too many pixels", "many.png", PNGStating(8192, 8193), "8192 x 8193"},
        {"a PNG at the side's limit", "edge.png", PNGStating(16384, 1), ""},
        {"a BMP one pixel too high", "high.bmp", BMPStating(4, 16385), "4 x 16385"},
        {"a BMP stored top down", "down.bmp", BMPStating(4, -16385), "4 x 16385"},
        {"a BMP at the side's limit", "edge.bmp", BMPStating(16384, 2), ""},
        {"a TGA of 65535 x 65535", "huge.tga", TGAStating(65535, 65535), "65535 x 65535"},
        {"a JPEG of 65500 x 65500", "huge.jpg", JPEGStating(65500, 65500), "65500 x 65500"},
        {"a JPEG too wide", "wide.jpg", JPEGStating(16385, 16), "16385 x 16"},
    };
    const util::String limits =
        " pixels passes the limit of 16384 pixels a side and 67108864 pixels in all";
    const testsupport::ScratchDir dir;
    for (const auto& row : rows)
    {
        for (const Loader& loader : LoadersOf(dir, row.name, row.bytes))
        {
            const util::String text = FailureText<FileReadException>([&] { loader.load(); });
            if (*row.statedSize)
                EXPECT_EQ(loader.failure + "its size of " + row.statedSize + limits, text)
                    << row.row;
            else
                EXPECT_EQ(util::String::npos, text.find("passes the limit"))
                    << row.row << ": " << text;
        }
    }
}

// SDL_image's own text where SDL_image decodes, and the file system's for a missing file.
TEST(ImageTest, UndecodableInputFailsWithTheLoadersText)
{
    const util::String missing = "/no/such/dir/x.png";
    EXPECT_EQ(0u, FailureText<FileReadException>([&] { ImageRGBA32::LoadFile(missing); })
                      .rfind("Could not load image file \"" + missing + "\": Failed to open", 0));

    const util::String jpeg = testsupport::ReadDiskFile(renderingtest::DataPath("quadrants.jpg"));
    const struct
    {
        util::String name, bytes;
    } cases[] = {{"cut.jpg", jpeg.substr(0, 3)}, {"cut2.jpg", jpeg.substr(0, 40)}};
    for (const auto& c : cases)
    {
        const util::String text = FailureText<FileReadException>(
            [&] { ImageRGBA32::LoadFileFromData(c.bytes.data(), c.bytes.size(), c.name); });
        EXPECT_EQ(
            0u,
            text.rfind("Failed to load image \"" + c.name + "\" from data. SDL_image error: \"", 0))
            << c.name << ": " << text;
    }
}

} // namespace
