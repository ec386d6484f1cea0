/*
 * Checks that screenshots and TGA files hold exactly the expected pixels. The screenshot tests
 * paint a pattern whose colours follow from the position, have Renderer grab or save it, and
 * compare ImageMagick's reading of the grabbed picture with one built from the same formula. The
 * fixture sets up the work directory before the window and forgets the Renderer at the end,
 * because settings made on that shared instance could otherwise reach the next test. The TGA test
 * needs only the work directory, and compares the file's bytes as well as its decoded picture.
 */
#include "GLTestHelpers.h"
#include "RenderingTestHelpers.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <vector>

namespace
{

using rendering::Renderer;
using renderingtest::ColourType;
using renderingtest::DecodeWithConvert;
using renderingtest::PngCheck;
using testsupport::ReadDiskFile;
using util::String;

// Window pixel (x, y), y up: every pixel of the test pattern differs from the others.
unsigned char Channel(int x, int y, int channel)
{
    // Red and green alone tell the pixels of the 64 by 48 window apart, although both wrap past
    // 255: 6 * 43 = 258 is stored as 2, but 6x repeats only after 128 columns and 11y after 256
    // rows.
    switch (channel)
    {
    case 0:
        return static_cast<unsigned char>(6 * x);
    case 1:
        return static_cast<unsigned char>(11 * y);
    case 2:
        return static_cast<unsigned char>(x * y);
    }
    // In this window alpha runs from 250 down to 250 - 189 - 47 = 14, so a painted alpha can't
    // pass for the opaque 255.
    return static_cast<unsigned char>(250 - 3 * x - y);
}

// "" when the RGBA pictures agree, else where they first differ.
String FirstDifference(const String& got, const String& expected)
{
    // The loop reads both strings at the same offsets, so the lengths must agree first; a decoder
    // that gave nothing shows up here as 0 bytes.
    if (got.size() != expected.size())
        return std::to_string(got.size()) + " bytes, not " + std::to_string(expected.size());
    for (size_t i = 0; i < got.size(); i += 4)
        if (got.compare(i, 4, expected, i, 4) != 0)
        {
            String text = "pixel " + std::to_string(i / 4) + " is";
            // The casts matter where plain char is signed: 255 would be shown as -1.
            for (size_t k = 0; k < 4; ++k)
                text += " " + std::to_string((unsigned char)got[i + k]);
            text += ", not";
            for (size_t k = 0; k < 4; ++k)
                text += " " + std::to_string((unsigned char)expected[i + k]);
            return text;
        }
    return "";
}

String TodayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%y%m%d", &local);
    return text;
}

// Screenshots of a window under Xvfb, written into a scratch work directory and judged by
// pngcheck and ImageMagick.
class ScreenshotTest : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        OpenWindow(32);
    }
    void TearDown() override
    {
        renderingtest::ForgetService<Renderer>();
        WorkDirTest::TearDown();
    }

    void OpenWindow(int bitsPerPixel)
    {
        ASSERT_TRUE(m_window.Open(64, 48, bitsPerPixel)) << m_window.Failure();
        rendering::SetGLLoaded();
        GLint alphaBits = 0;
        // The driver decides what the window really holds, whatever depth was asked for. Without
        // alpha bits ExpectedPicture fills in 255, so the tests also hold on such a window.
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        m_alphaBits = alphaBits;
    }

    // Paints the pattern over the whole window, one pixel at a time, exactly.
    void PaintPattern() const
    {
        // A clear is limited by the scissor box but not by the viewport, so each one sets a single
        // pixel, and a small viewport can't crop the pattern. The test has to be switched off
        // again, or later clears would touch only the last pixel.
        glEnable(GL_SCISSOR_TEST);
        for (int y = 0; y < m_window.Height(); ++y)
            for (int x = 0; x < m_window.Width(); ++x)
            {
                glScissor(x, y, 1, 1);
                glClearColor(Channel(x, y, 0) / 255.0f, Channel(x, y, 1) / 255.0f,
                             Channel(x, y, 2) / 255.0f, Channel(x, y, 3) / 255.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        glDisable(GL_SCISSOR_TEST);
    }

    // The pattern's block from the lower-left corner as a decoder shows it: RGBA, top row
    // first; alpha is opaque unless the PNG has it and the window keeps it.
    String ExpectedPicture(int width, int height, bool alpha) const
    {
        String picture;
        // Channel counts y upwards while a decoder starts at the top, so a block 21 high begins
        // with y = 20.
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
            {
                for (int channel = 0; channel < 3; ++channel)
                    picture += char(Channel(x, y, channel));
                picture += char(alpha && m_alphaBits > 0 ? Channel(x, y, 3) : 255);
            }
        return picture;
    }

    String Grab(bool alpha)
    {
        util::VectorPOD<char> png;
        EXPECT_TRUE(Renderer::GetInstance()->GrabScreenPNG(png, alpha));
        return String(png.begin(), png.end());
    }

    String WriteScratch(const String& name, const String& bytes)
    {
        const String path = m_scratch / name;
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before another program opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    testsupport::GLWindow m_window;
    int m_alphaBits = 0;
};

// The viewport gives the size of the grab but not its origin: {5, 3, 37, 21} must show the same
// block as {0, 0, 37, 21}, which is why ExpectedPicture takes no offset.
TEST_F(ScreenshotTest, GrabReadsTheBlockAtTheLowerLeftCornerTopRowFirst)
{
    // Width 37 brings out padding mistakes: an RGB row has 111 bytes, which the pack alignment of
    // 8 set below would stretch to 112, shifting each further row by one more byte.
    const struct
    {
        const char* label;
        int windowBits;
        bool alpha;
        int viewport[4];
        unsigned colourType;
    } cases[] = {
        {"32-bit", 32, false, {0, 0, 64, 48}, 2},
        {"32-bit with alpha", 32, true, {0, 0, 64, 48}, 6},
        {"odd width", 32, false, {0, 0, 37, 21}, 2},
        {"odd width with alpha", 32, true, {0, 0, 37, 21}, 6},
        {"viewport off the corner", 32, false, {5, 3, 37, 21}, 2},
        // A 24-bit window has no alpha to read, whatever is asked.
        {"24-bit with alpha asked", 24, true, {0, 0, 37, 21}, 2},
    };
    for (const auto& c : cases)
    {
        OpenWindow(c.windowBits);
        Renderer::GetInstance()->SetWindowBitsPerPixel(c.windowBits);
        PaintPattern();
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        // A caller's pack alignment neither skews the rows nor is lost.
        glPixelStorei(GL_PACK_ALIGNMENT, 8);

        const String png = Grab(c.alpha);
        EXPECT_EQ(c.colourType, ColourType(png)) << c.label;
        const String path = WriteScratch("grab.png", png);
        EXPECT_EQ("", PngCheck(path)) << c.label;
        // The expected alpha follows the colour type, not c.alpha, because the 24-bit case asks
        // for alpha and still expects an RGB file.
        EXPECT_EQ("",
                  FirstDifference(DecodeWithConvert(path),
                                  ExpectedPicture(c.viewport[2], c.viewport[3], c.colourType == 6)))
            << c.label;
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(8, alignment) << c.label;
    }
}

// The grab lets the exception through and leaves the buffer empty, whereas SaveScreenshot answers
// the same empty viewport with a logged error and false.
TEST_F(ScreenshotTest, GrabOfAnEmptyViewportPassesTheEncodingError)
{
    glViewport(0, 0, 0, 0);
    testsupport::LogCapture log;
    util::VectorPOD<char> png;
    EXPECT_THROW(Renderer::GetInstance()->GrabScreenPNG(png, false), rendering::PNGException);
    EXPECT_TRUE(png.empty());
}

// An ending counts as present in upper or lower case, but only at the very end of the name, so
// "dotted.png.txt" gains another one. Missing folders are made on the way. The closing count is
// five for six cases because deep.png lies in a subfolder, which GetFiles does not list.
TEST_F(ScreenshotTest, SaveScreenshotEndsTheNameInPngOnce)
{
    PaintPattern();
    Renderer::GetInstance()->SetScreenshotsWithAlpha(true);
    const struct
    {
        const char* given;
        const char* written;
    } cases[] = {{"plain", "plain.png"},
                 {"lower.png", "lower.png"},
                 {"upper.PNG", "upper.PNG"},
                 {"mixed.Png", "mixed.Png"},
                 {"dotted.png.txt", "dotted.png.txt.png"},
                 {"new/folder/deep", "new/folder/deep.png"}};
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the count of one entry below independent of the cases
        // before it.
        testsupport::LogCapture log;
        EXPECT_TRUE(Renderer::GetInstance()->SaveScreenshot(WorkDir() + c.given)) << c.given;
        const String path = WorkDir() + c.written;
        EXPECT_EQ("", PngCheck(path)) << c.given;
        EXPECT_EQ(6u, ColourType(ReadDiskFile(path))) << c.given;
        EXPECT_FALSE(Files()->Exists(path + ".png", false)) << c.given;
        ASSERT_EQ(1u, log.Entries().size()) << c.given;
        EXPECT_EQ(logging::LOG_STATUS, log.Entries()[0].level) << c.given;
        EXPECT_EQ("Screenshot saved to \"" + path + "\"", log.Entries()[0].text) << c.given;
    }
    // Each case wrote its own file and no other.
    EXPECT_EQ(5u, Files()->GetFiles(WorkDir(), "*").size());
}

TEST_F(ScreenshotTest, FailedScreenshotsAreLoggedAndAnswerFalse)
{
    PaintPattern();
    Files()->CreateDirectories(WorkDir());
    // A regular file stands where the first case needs a folder, so creating the directory fails
    // before any picture is written. The check after the loop shows that the file keeps its
    // content.
    std::ofstream(WorkDir() + "file") << "x";
    struct Case
    {
        const char* label;
        String name;
        bool emptyViewport;
        const char* error;
    };
    const Case cases[] = {
        {"folder below a file", WorkDir() + "file/shot", false,
         "Failed so save png: Failed to create directory \""},
        {"nothing to encode", WorkDir() + "empty", true, "Failed so save png: LibPNG failed"},
    };
    for (const Case& c : cases)
    {
        m_window.UsePixelProjection();
        if (c.emptyViewport)
            glViewport(0, 0, 0, 0);
        testsupport::LogCapture log;
        EXPECT_FALSE(Renderer::GetInstance()->SaveScreenshot(c.name)) << c.label;
        ASSERT_FALSE(log.Entries().empty()) << c.label;
        EXPECT_EQ(logging::LOG_ERROR, log.Entries().back().level) << c.label;
        // Position 0 means that the message begins with this text; what follows, such as the path,
        // is left open.
        EXPECT_EQ(0u, log.Entries().back().text.find(c.error))
            << c.label << ": " << log.Entries().back().text;
        EXPECT_FALSE(Files()->Exists(c.name + ".png", false)) << c.label;
    }
    EXPECT_EQ("x", ReadDiskFile(WorkDir() + "file"));
}

TEST_F(ScreenshotTest, TakeScreenshotNumbersTheDaysFilesInTheMissingFolder)
{
    PaintPattern();
    const String date = TodayText();
    const String prefix = Files()->GetScreenshotDir() + "vexo";
    const String base = prefix + "_" + date + "_";
    // The folder must be missing at the start to show that the first shot creates it. Writing the
    // 0001 file by hand depends on that too, since a stream makes no folders.
    ASSERT_FALSE(boost::filesystem::exists(Files()->GetScreenshotDir()));

    testsupport::LogCapture log;
    EXPECT_TRUE(Renderer::GetInstance()->TakeScreenshot(prefix));
    // One taken by hand: 0000 and 0001 are taken, so the next is 0002.
    std::ofstream(base + "0001.png") << "not a picture";
    EXPECT_TRUE(Renderer::GetInstance()->TakeScreenshot(prefix));
    // The names checked below contain the date read at the start. If midnight passed since then, a
    // shot may carry the next day's date and start its own numbering, so the test stops here.
    if (TodayText() != date)
        GTEST_SKIP() << "the day changed during the test";

    EXPECT_EQ("", PngCheck(base + "0000.png"));
    EXPECT_EQ("", PngCheck(base + "0002.png"));
    EXPECT_EQ("not a picture", ReadDiskFile(base + "0001.png"));
    EXPECT_EQ(3u, Files()->GetFiles(Files()->GetScreenshotDir(), "*").size());
    EXPECT_EQ("Screenshot saved to \"" + base + "0002.png\"", log.Entries().back().text);
    // The default leaves alpha out.
    EXPECT_EQ(2u, ColourType(ReadDiskFile(base + "0002.png")));
}

using TGATest = renderingtest::WorkDirTest;

TEST_F(TGATest, SaveTGAWritesTheHeaderAndThePixelsAsTheyAre)
{
    // Two rows of three pixels, bottom row first, in the file's blue-green-red order.
    const unsigned char bgr[] = {0,  0,  255, 0,  255, 0,  255, 0,  0,
                                 10, 20, 30,  40, 50,  60, 70,  80, 90};
    const unsigned char bgra[] = {0, 0, 255, 128, 255, 255, 255, 255};
    const struct
    {
        const char* file;
        const unsigned char* pixels;
        int width, height, bits;
        size_t size;
        // RGBA as decoded, upper row first: the second row's 10, 20, 30 in blue-green-red order
        // becomes 1e 14 0a, with ff added for alpha. The explicit lengths are needed because the
        // literals contain zero bytes, at which a plain conversion would stop.
        String topRowFirst;
    } cases[] = {
        {"rgb.tga", bgr, 3, 2, 24, sizeof bgr,
         String("\x1e\x14\x0a\xff\x3c\x32\x28\xff\x5a\x50\x46\xff"
                "\xff\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff",
                24)},
        {"rgba.tga", bgra, 1, 2, 32, sizeof bgra, String("\xff\xff\xff\xff\xff\x00\x00\x80", 8)},
    };
    for (const auto& c : cases)
    {
        const String path = m_scratch / c.file;
        rendering::SaveTGA(path, c.pixels, c.width, c.height, c.bits);
        const String bytes = ReadDiskFile(path);
        const unsigned char header[18] = {0,
                                          0,
                                          2,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          (unsigned char)c.width,
                                          0,
                                          (unsigned char)c.height,
                                          0,
                                          (unsigned char)c.bits,
                                          0};
        // Comparing the whole file also rules out row padding or anything after the pixels.
        EXPECT_EQ(String(reinterpret_cast<const char*>(header), 18) +
                      String(reinterpret_cast<const char*>(c.pixels), c.size),
                  bytes)
            << c.file;
        // ImageMagick reads the origin from the header and turns the picture upright on
        // request.
        EXPECT_EQ("BottomLeft",
                  testsupport::RunProgram({"identify", "-format", "%[orientation]", path}).output)
            << c.file;
        const String upright =
            testsupport::RunProgram({"convert", path, "-auto-orient", "-depth", "8", "rgba:-"})
                .output;
        EXPECT_EQ("", FirstDifference(upright, c.topRowFirst)) << c.file;
    }

    // Sizes above 255 take the header's second byte.
    const std::vector<unsigned char> wide(300 * 3);
    rendering::SaveTGA(m_scratch / "wide.tga", wide.data(), 300, 1, 24);
    const String wideBytes = ReadDiskFile(m_scratch / "wide.tga");
    ASSERT_EQ(18u + 900u, wideBytes.size());
    // 300 = 1 * 256 + 44, stored with the low byte first; the small pictures above leave the high
    // byte at 0.
    EXPECT_EQ(44, (unsigned char)wideBytes[12]);
    EXPECT_EQ(1, (unsigned char)wideBytes[13]);

    // Unlike SaveScreenshot, SaveTGA makes no missing folder and reports the failure by throwing.
    EXPECT_THROW(rendering::SaveTGA(m_scratch / "missing/x.tga", bgr, 3, 2, 24),
                 std::runtime_error);
}

} // namespace
