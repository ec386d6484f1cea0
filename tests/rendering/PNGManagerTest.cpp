#include "rendering/PNGManager.h"
#include "RenderingTestHelpers.h"
#include "rendering/PNGSaver.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

String Encode(const void* pixels, int width, int height, bool alpha)
{
    util::VectorPOD<char> out;
    PNGManager::GetInstance()->SavePNG(pixels, width, height, alpha, out);
    return String(out.begin(), out.end());
}

class PNGManagerTest : public renderingtest::WorkDirTest
{
protected:
    String WriteScratch(const String& name, const String& bytes)
    {
        const String path = m_scratch / name;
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
                const unsigned char rgba[4] = {red, (unsigned char)(10 * x), blue,
                                               (unsigned char)(200 + x)};
                pixels.insert(pixels.end(), rgba, rgba + channels);
            }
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

        EXPECT_EQ(png, Encode(pixels.data(), c.width, 2, c.alpha)) << c.label << ": not stable";
    }
}

TEST_F(PNGManagerTest, SaveImageWritesTheFileWithOrWithoutAlpha)
{
    const rendering::ImageRGBA32Ptr image(new ImageRGBA32(2, 2));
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
        if (!c.alpha)
            for (Pixel& p : expected)
                p.w = 255;
        EXPECT_EQ(PixelText(2, 2, expected), PixelText(*ImageRGBA32::LoadFile(path))) << c.file;
    }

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
        testsupport::LogCapture log;
        util::VectorPOD<char> out;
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
        const bool logged =
            std::any_of(log.Entries().begin(), log.Entries().end(),
                        [](const testsupport::LogCapture::Entry& e)
                        { return e.level == logging::LOG_ERROR && e.text.rfind("PNG: ", 0) == 0; });
        EXPECT_TRUE(logged) << c.label;
    }
}

} // namespace
