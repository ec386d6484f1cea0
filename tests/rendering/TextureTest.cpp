/*
 * Tests a single texture from construction to destruction: upload, reading back, copying from the
 * frame, sampling, binding, memory figures and failures. Most tests run with a GL window and ask
 * the driver for the result, while GLRecorder lists the calls made through the function table
 * where the calls themselves matter. The tests without GL run in a child process, because the
 * loaded flag cannot be taken back. Many cases also check that no texture stays bound, that the
 * count of live resources returns to its former value and that the caller's GL state survives.
 */
#include "rendering/Texture.h"
#include "GLTestHelpers.h"
#include "RenderingTestHelpers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using rendering::GraphicsResource;
using rendering::Texture;
using renderingtest::GLRecorder;
using renderingtest::Pixel;

// Differs from kMipmapped in the mipmap flag alone; both repeat in each direction and filter
// linearly.
const Texture::ImageType kPlain = {GL_RGBA, false, {0, 0, 1, 1, 1}};
const Texture::ImageType kMipmapped = {GL_RGBA, true, {0, 0, 1, 1, 1}};

// A size without pixels: enough for a texture that is never uploaded.
class SizeOnlyImage : public rendering::AbstractImage
{
public:
    SizeOnlyImage(uint32_t width, uint32_t height) : AbstractImage(width, height) {}
    // No pixel memory is held, so a texture of 16384 x 16384, 1 GiB as RGBA, can be asked for its
    // size without allocating it.
    const void* GetData() const override { return nullptr; }
    bool HasAlpha() const override { return true; }
    bool IsTransparent() const override { return false; }
    unsigned int GetGLFormat() const override { return GL_RGBA; }
    unsigned int GetGLType() const override { return GL_UNSIGNED_BYTE; }
};

// The count covers the whole process, so the tests compare it with a value taken beforehand and
// not with zero.
int LiveResources()
{
    return util::ClassTracker<GraphicsResource>::GetCount();
}

// Every pixel different, so that a skewed row or a swapped channel shows.
rendering::ImageRGBA32Ptr Pattern(uint32_t width, uint32_t height)
{
    rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(width, height));
    // Red follows x and green follows y. For the sizes used here, at most 4 wide and 5 high, the
    // values stay within a byte: red reaches 120, green 160, and alpha 109.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image->GetPixels()(x, y) = Pixel(x * 40, y * 40, 200 - x - y, 100 + x * y);
    return image;
}

// The failed checks of a texture's life before OpenGL exists, one line each.
std::string CheckBeforeGL()
{
    // Failures are gathered as text because this runs in the child of a death test, where the
    // parent judges only the exit code.
    std::string failures;
    const auto expect = [&failures](bool ok, const std::string& what)
    {
        if (!ok)
            failures += what + "\n";
    };
    expect(!rendering::IsGLLoaded(), "GL is loaded in the fresh process");
    // Installed before the first texture is made, so that any GL call made without a context ends
    // up in the failures below.
    GLRecorder gl;
    const struct
    {
        uint32_t width, height, format;
        bool mipmap;
        // Width times height times the bytes of a pixel, with a third more for mipmaps, rounded
        // down: 64 x 64 x 4 = 16384 and 16384 x 4 / 3 = 21845. For 16384 x 16384 the product
        // before the division is 2^32, which no longer fits 32 bits.
        size_t bytes;
    } cases[] = {{64, 64, GL_RGBA, true, 21845},
                 {64, 64, GL_RGBA, false, 16384},
                 {16384, 16384, GL_RGBA, true, 1431655765},
                 {16384, 16384, GL_RGBA, false, 1073741824},
                 {10, 10, GL_ALPHA, false, 100},
                 {10, 10, GL_ALPHA16, false, 200},
                 {10, 10, GL_DEPTH_COMPONENT16, false, 200},
                 {10, 10, GL_ALPHA16F_ARB, false, 200},
                 {10, 10, GL_RGB, false, 300},
                 {10, 10, GL_DEPTH_COMPONENT24, false, 300},
                 {10, 10, GL_DEPTH_COMPONENT, false, 400},
                 {10, 10, GL_DEPTH_COMPONENT32, false, 400},
                 {10, 10, GL_ALPHA32F_ARB, false, 400},
                 {10, 10, GL_RGB16, false, 600},
                 {10, 10, GL_RGBA16, false, 800},
                 {10, 10, GL_RGBA16F_ARB, false, 800},
                 {10, 10, GL_RGBA32F_ARB, true, 2133}};
    const int live = LiveResources();
    for (const auto& c : cases)
    {
        const std::string row = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                " format " + std::to_string(c.format) + " mipmap " +
                                std::to_string(c.mipmap);
        {
            // Lives in a block of its own, so that the count can be checked both during its life
            // and after its destruction.
            const Texture texture(rendering::AbstractImagePtr(new SizeOnlyImage(c.width, c.height)),
                                  {c.format, c.mipmap, {0, 0, 1, 1, 1}});
            expect(texture.GetID() == 0, row + ": has a GL name");
            expect(LiveResources() == live + 1, row + ": not counted");
            expect(texture.MemoryUsage() == c.bytes,
                   row + ": " + std::to_string(texture.MemoryUsage()) + " bytes");
        }
        expect(LiveResources() == live, row + ": still counted after destruction");
    }
    const testsupport::LogCapture log;
    // A format without a known pixel size is accepted by the constructor, which stands outside the
    // try, and refused only when the memory is asked for.
    const Texture luminance(rendering::AbstractImagePtr(new SizeOnlyImage(4, 4)),
                            {GL_LUMINANCE, false, {0, 0, 1, 1, 1}});
    std::string failure = "no exception";
    try
    {
        luminance.MemoryUsage();
    }
    catch (const BadDataException& e)
    {
        failure = e.what();
    }
    expect(failure.find("\"!\"Bad image format\"\"") != std::string::npos,
           "unknown format: " + failure);
    for (const std::string& call : gl.Calls())
        failures += "GL call before GL: " + call + "\n";
    return failures;
}

// In a process of its own: the GL-loaded flag is never cleared in this one.
TEST(TextureBeforeGL, HasNoGLNameIsCountedAndReportsItsMemory)
{
    // The child starts the binary anew and runs just this test, so the loaded flag is still unset
    // there even after window tests have run here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The failures go to stderr, where gtest shows them when the exit code is wrong. The empty
    // pattern accepts any output, so the code alone decides.
    EXPECT_EXIT(
        {
            const std::string failures = CheckBeforeGL();
            std::fputs(failures.c_str(), stderr);
            _exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TextureDepthFormat, OnlyTheFourDepthFormats)
{
    for (unsigned int format :
         {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32})
        EXPECT_TRUE(rendering::IsDepthFormat(format)) << format;
    // The combined depth and stencil format does not count as a depth format, nor does 0.
    for (unsigned int format : {GL_RGBA, GL_ALPHA, GL_ALPHA16, GL_DEPTH_STENCIL, 0})
        EXPECT_FALSE(rendering::IsDepthFormat(format)) << format;
}

class TextureTest : public renderingtest::GLWindowTest
{
protected:
    // Puts back the settings, which are global, and the GL state that a test may leave behind when
    // it stops early.
    void TearDown() override
    {
        rendering::g_textureSettings = rendering::TextureSettings();
        // Must come before the unbinding, which acts on the active unit only.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, 0);
        // glGetError hands out one recorded error at a time, so it is called until none is left.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // Binds the texture to ask and leaves 0 bound. The start value -1 stays when the query fails,
    // and none of the expected values equals it.
    static GLint Parameter(const Texture& texture, GLenum name)
    {
        GLint value = -1;
        glBindTexture(GL_TEXTURE_2D, texture.GetID());
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }

    // The format the driver reports for level 0, which may differ from the one requested.
    static GLint LevelFormat(const Texture& texture)
    {
        GLint value = -1;
        glBindTexture(GL_TEXTURE_2D, texture.GetID());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }

    // Asks about the active unit only. To check that a method cleans up, call it before Parameter
    // or LevelFormat, which unbind by themselves.
    static GLint Bound()
    {
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return bound;
    }
};

TEST_F(TextureTest, ReadGivesBackTheUploadedPixelsWhateverThePackAlignment)
{
    // An odd width: with rows padded to 8 bytes the read would overrun the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    // A row of 3 RGBA pixels has 12 bytes, or 16 when padded to 8, so five rows would reach byte
    // 76 of a 60-byte image. The mipmapped sizes are powers of two, which keeps level 0 unscaled
    // and comparable with the source.
    const struct
    {
        uint32_t width, height;
        Texture::ImageType type;
    } cases[] = {{3, 5, kPlain}, {4, 2, kMipmapped}, {1, 1, kMipmapped}};
    for (const auto& c : cases)
    {
        const std::string row = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                (c.type.mipmap ? " mipmapped" : "");
        const rendering::ImageRGBA32Ptr image = Pattern(c.width, c.height);
        const Texture texture(image, c.type);
        EXPECT_NE(0u, texture.GetID()) << row;
        EXPECT_EQ(c.width, texture.GetWidth()) << row;
        EXPECT_EQ(c.height, texture.GetHeight()) << row;
        // The texture keeps the very image it was given, not a copy.
        EXPECT_EQ(image.Get(), texture.GetImage().Get()) << row;
        const rendering::ImageRGBA32Ptr read = texture.Read();
        EXPECT_EQ(renderingtest::PixelText(*image), renderingtest::PixelText(*read)) << row;
        EXPECT_EQ("", read->GetName()) << row;
        EXPECT_EQ(0, Bound()) << row;
    }
    // Read needs a tight packing but must put the caller's alignment back afterwards.
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(8, alignment);
}

// GLU scales a mipmapped image to powers of two: the read takes level 0 at its own size.
TEST_F(TextureTest, ReadOfAScaledMipmapHasTheLevelsSize)
{
    const Texture texture(Pattern(3, 5), kMipmapped);
    // The texture goes on reporting the size of its image, even though level 0 was scaled.
    EXPECT_EQ(3u, texture.GetWidth());
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture.GetID());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    const rendering::ImageRGBA32Ptr read = texture.Read();
    EXPECT_EQ(uint32_t(width), read->GetWidth());
    EXPECT_EQ(uint32_t(height), read->GetHeight());
    // A power of two has a single bit set, so n & (n - 1) is 0 for it: 4 & 3 gives 0, while 3 & 2
    // gives 2.
    EXPECT_EQ(0, width & (width - 1)) << width;
    EXPECT_EQ(0, height & (height - 1)) << height;
}

TEST_F(TextureTest, DestructionDeletesTheGLTexture)
{
    const int live = LiveResources();
    // Kept outside the block, as the name is still needed once the texture is gone.
    GLuint id = 0;
    {
        const Texture texture(Pattern(2, 2), kPlain);
        id = texture.GetID();
        EXPECT_TRUE(glIsTexture(id));
        EXPECT_EQ(live + 1, LiveResources());
    }
    EXPECT_FALSE(glIsTexture(id));
    EXPECT_EQ(live, LiveResources());
}

TEST_F(TextureTest, CopyTakesTheLowerLeftOfTheFrame)
{
    // Left half red, right half green, the bottom row blue.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits each clear to its rectangle. The blue row covers the bottom of both
    // halves and so has to be drawn last.
    const struct
    {
        int x, y, w, h;
        float r, g, b;
    } areas[] = {{0, 0, 32, 48, 1, 0, 0}, {32, 0, 32, 48, 0, 1, 0}, {0, 0, 64, 1, 0, 0, 1}};
    for (const auto& a : areas)
    {
        glScissor(a.x, a.y, a.w, a.h);
        glClearColor(a.r, a.g, a.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    // 40 pixels wide, so it reaches past the colour border at x = 32. The zeros make pixels that
    // Copy did not write recognisable.
    const rendering::ImageRGBA32Ptr blank(new rendering::ImageRGBA32(40, 4));
    for (Pixel& p : blank->GetPixels().GetData())
        p = Pixel(0, 0, 0, 0);
    // Copy() without a size fills the whole texture, 40 x 4, while Copy(2, 2) replaces only the
    // lower left square and leaves the rest.
    Texture whole(blank, kPlain);
    whole.Copy();
    Texture corner(blank, kPlain);
    corner.Copy(2, 2);
    EXPECT_EQ(0, Bound());

    const rendering::ImageRGBA32Ptr wholeRead = whole.Read(), cornerRead = corner.Read();
    // Row 0 is the bottom of the frame, hence blue at y = 0 and red or green above it. In the
    // corner texture (1, 1) is the last pixel copied, and its neighbours at x = 2 and y = 2 are
    // still zero.
    const struct
    {
        const rendering::ImageRGBA32Ptr& image;
        uint32_t x, y;
        Pixel expected;
    } probes[] = {
        {wholeRead, 0, 0, Pixel(0, 0, 255, 255)},  {wholeRead, 39, 0, Pixel(0, 0, 255, 255)},
        {wholeRead, 0, 3, Pixel(255, 0, 0, 255)},  {wholeRead, 31, 1, Pixel(255, 0, 0, 255)},
        {wholeRead, 32, 1, Pixel(0, 255, 0, 255)}, {cornerRead, 1, 1, Pixel(255, 0, 0, 255)},
        {cornerRead, 2, 1, Pixel(0, 0, 0, 0)},     {cornerRead, 0, 2, Pixel(0, 0, 0, 0)}};
    for (const auto& p : probes)
    {
        const Pixel& got = p.image->GetPixels()(p.x, p.y);
        EXPECT_EQ(renderingtest::PixelText(1, 1, {p.expected}),
                  renderingtest::PixelText(1, 1, {got}))
            << (p.image == wholeRead ? "whole" : "corner") << " (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(TextureTest, Force16BitUploadsColourFormatsIn16BitsAndKeepsTheRequest)
{
    rendering::g_textureSettings.force16BitTextures = true;
    const rendering::ImageRGBA32Ptr image = Pattern(4, 4);
    const struct
    {
        GLenum requested;
        bool mipmap;
        GLint uploaded;
        // Reckoned from the requested format, not the uploaded one: 4 x 4 RGBA gives 64 bytes
        // although 16-bit pixels would need 32, and 85 with mipmaps. Alpha has no 16-bit
        // substitute and is uploaded as asked.
        size_t bytes;
    } cases[] = {{GL_RGBA, false, GL_RGB5_A1, 64},
                 {GL_RGBA, true, GL_RGB5_A1, 85},
                 {GL_RGB, false, GL_RGB5, 48},
                 {GL_ALPHA, false, GL_ALPHA, 16},
                 {GL_ALPHA, true, GL_ALPHA, 21}};
    for (const auto& c : cases)
    {
        const std::string row = std::to_string(c.requested) + (c.mipmap ? " mipmapped" : "");
        // The calls are recorded and still reach the driver, which LevelFormat needs for its
        // answer.
        GLRecorder gl(true);
        const Texture texture(image, {c.requested, c.mipmap, {0, 0, 1, 1, 1}});
        // 3553 is GL_TEXTURE_2D, and the 0 after it is the level, which the mipmap call does not
        // take. Only the start of a call is compared, up to the size, so the remaining arguments
        // are left open.
        const std::string prefix = c.mipmap ? "Build2DMipmaps 3553 " : "TexImage2D 3553 0 ";
        const std::string upload = prefix + std::to_string(c.uploaded) + " 4 4";
        bool found = false;
        for (const std::string& call : gl.Calls())
            found |= call.compare(0, upload.size(), upload) == 0;
        EXPECT_TRUE(found) << row << ": no call " << upload;
        EXPECT_EQ(c.uploaded, LevelFormat(texture)) << row;
        EXPECT_EQ(c.requested, texture.GetImageType().internalFormat) << row;
        EXPECT_EQ(c.bytes, texture.MemoryUsage()) << row;
    }
}

TEST_F(TextureTest, SamplingSetsTheFiltersAndWrapModes)
{
    const struct
    {
        bool mipmap;
        // Ordered as the filter names are built, which is not the order of Texture::Sampling; the
        // loop rearranges them. The third row, nearest within a level and linear between levels,
        // gives GL_NEAREST_MIPMAP_LINEAR.
        uint32_t minLinear, mipmapLinear, magLinear, clampS, clampT;
        GLint minFilter, magFilter, wrapS, wrapT;
    } cases[] = {
        {true, 0, 0, 0, 0, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT},
        {true, 1, 0, 1, 0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REPEAT},
        {true, 0, 1, 0, 1, 0, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT},
        {true, 1, 1, 1, 0, 1, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE},
        // Any non-zero word is true, and without mipmaps the level filter has no effect.
        {false, 7, 1, 1, 2, 3, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {false, 0, 1, 0, 0, 0, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT},
    };
    ASSERT_TRUE(GLEW_ARB_texture_border_clamp) << "the edge clamp needs the border clamp extension";
    const rendering::ImageRGBA32Ptr image = Pattern(4, 4);
    // Made once and changed by each row without mipmaps, so values left from the row before would
    // show.
    Texture reused(image, kPlain);
    for (const auto& c : cases)
    {
        const Texture::Sampling sampling = {c.clampS, c.clampT, c.minLinear, c.magLinear,
                                            c.mipmapLinear};
        const std::string row = "mipmap " + std::to_string(c.mipmap) + " min " +
                                std::to_string(c.minLinear) + " level " +
                                std::to_string(c.mipmapLinear);
        const Texture texture(image, {GL_RGBA, c.mipmap, sampling});
        EXPECT_EQ(c.minFilter, Parameter(texture, GL_TEXTURE_MIN_FILTER)) << row;
        EXPECT_EQ(c.magFilter, Parameter(texture, GL_TEXTURE_MAG_FILTER)) << row;
        EXPECT_EQ(c.wrapS, Parameter(texture, GL_TEXTURE_WRAP_S)) << row;
        EXPECT_EQ(c.wrapT, Parameter(texture, GL_TEXTURE_WRAP_T)) << row;
        if (c.mipmap)
            continue;
        // The same through SetSampling on one texture without mipmaps.
        reused.SetSampling(sampling);
        // The words are kept as given: a 7 stays a 7 although it only means true.
        EXPECT_TRUE(reused.GetImageType().sampling == sampling) << row;
        // Has to come before the calls to Parameter, which would hide a texture left bound by
        // SetSampling.
        EXPECT_EQ(0, Bound()) << row;
        EXPECT_EQ(c.minFilter, Parameter(reused, GL_TEXTURE_MIN_FILTER)) << row;
        EXPECT_EQ(c.wrapS, Parameter(reused, GL_TEXTURE_WRAP_S)) << row;
        EXPECT_EQ(c.wrapT, Parameter(reused, GL_TEXTURE_WRAP_T)) << row;
    }
}

TEST_F(TextureTest, OnlyDepthFormatsGetTheCompareParameters)
{
    const rendering::ImageFloatPtr image(new rendering::ImageFloat(4, 4));
    const struct
    {
        GLenum format;
        GLint mode, compareMode;
        // Two filters and two wrap modes make 4; a depth format adds the depth mode, the compare
        // mode and the compare function, which makes 7. The count is needed because GL_LEQUAL is
        // also GL's initial compare function, so its value alone would not tell the formats apart.
        size_t parameterCalls;
    } cases[] = {{GL_DEPTH_COMPONENT24, GL_INTENSITY, GL_COMPARE_R_TO_TEXTURE, 7},
                 {GL_DEPTH_COMPONENT, GL_INTENSITY, GL_COMPARE_R_TO_TEXTURE, 7},
                 {GL_ALPHA, GL_LUMINANCE, GL_NONE, 4}};
    for (const auto& c : cases)
    {
        GLRecorder gl(true);
        const Texture texture(image, {c.format, false, {0, 0, 1, 1, 1}});
        size_t parameterCalls = 0;
        // "TexParameteri" has 13 characters; the comparison yields 0 or 1, which is added up.
        for (const std::string& call : gl.Calls())
            parameterCalls += call.compare(0, 13, "TexParameteri") == 0;
        EXPECT_EQ(c.parameterCalls, parameterCalls) << c.format;
        EXPECT_EQ(c.mode, Parameter(texture, GL_DEPTH_TEXTURE_MODE)) << c.format;
        EXPECT_EQ(c.compareMode, Parameter(texture, GL_TEXTURE_COMPARE_MODE)) << c.format;
        EXPECT_EQ(GL_LEQUAL, Parameter(texture, GL_TEXTURE_COMPARE_FUNC)) << c.format;
    }
}

TEST_F(TextureTest, BindToAUnitNeedsMultitexturingAndLeavesTheUnitActive)
{
    ASSERT_TRUE(Texture::HasMultiTexturing());
    const Texture texture(Pattern(2, 2), kPlain);
    // Bind with a unit switches to that unit and stays there, so the binding read below is the one
    // of unit 1.
    texture.Bind(1);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GL_TEXTURE1_ARB, active);
    EXPECT_EQ(GLint(texture.GetID()), bound);
    // Unit 1 is cleared while it is still active, and only then is unit 0 selected again.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    GLRecorder gl;
    // HasMultiTexturing goes by this entry, so clearing it plays a driver without the extension.
    rendering::GL().ActiveTextureARB = nullptr;
    EXPECT_FALSE(Texture::HasMultiTexturing());
    const testsupport::LogCapture log;
    std::string failure = "no exception";
    try
    {
        texture.Bind(1);
    }
    catch (const BadDataException& e)
    {
        failure = e.what();
    }
    EXPECT_NE(std::string::npos, failure.find("\"HasMultiTexturing()\"")) << failure;
    // The refusal comes before any call, so neither the active unit nor its binding changes.
    EXPECT_TRUE(gl.Calls().empty());
}

// Stands in for a GL entry that fails, to see what the constructor does with the failure.
unsigned int s_generated = 0;

TEST_F(TextureTest, AFailingUploadIsNotedPassedOnAndFreesTheName)
{
    // A copy of the whole table, since GL() returns the table itself and the entries below are
    // overwritten.
    const rendering::GLFunctions saved = rendering::GL();
    rendering::GL().GenTextures = [](int count, unsigned int* ids)
    {
        glGenTextures(count, ids);
        // Remembers the name the constructor got, which cannot be asked of a texture whose
        // construction failed.
        s_generated = ids[0];
    };
    rendering::GL().TexImage2D =
        [](unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*)
    { throw std::length_error("upload"); };
    const int live = LiveResources();
    testsupport::LogCapture log;
    std::string failure = "no exception";
    try
    {
        // C++ runs no destructor for an object whose constructor throws, so the constructor itself
        // has to free the GL name before passing the exception on.
        const Texture texture(Pattern(2, 2), kPlain);
    }
    catch (const std::length_error& e)
    {
        failure = e.what();
    }
    // Restored before the checks, so a failing one cannot leave the throwing entry to later tests.
    rendering::GL() = saved;
    EXPECT_EQ("upload", failure);
    EXPECT_EQ(live, LiveResources());
    EXPECT_FALSE(glIsTexture(s_generated));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(logging::LOG_DETAIL, log.Entries()[0].level);
    const std::string& note = log.Entries()[0].text;
    const std::string signature = "rendering::Texture::Texture(rendering::AbstractImagePtr, const "
                                  "rendering::Texture::ImageType&)";
    EXPECT_EQ(0u, note.find("Exception passed on at ")) << note;
    EXPECT_NE(std::string::npos, note.find("Texture.cpp:")) << note;
    // The note ends with the constructor's full signature, so a changed parameter list has to be
    // followed here.
    EXPECT_EQ(note.size() - signature.size(), note.rfind(signature)) << note;
}

// The pointer is checked before a GL name is made, so there is nothing to free, and the count of
// live resources is back where it was.
TEST_F(TextureTest, ANullImageThrowsBeforeAnyGLCall)
{
    GLRecorder gl;
    const int live = LiveResources();
    testsupport::LogCapture log;
    std::string failure = "no exception";
    try
    {
        const Texture texture(rendering::AbstractImagePtr(), kPlain);
    }
    catch (const std::runtime_error& e)
    {
        failure = e.what();
    }
    EXPECT_EQ("Tried to dereference a NULL SharedPtr", failure);
    EXPECT_EQ(live, LiveResources());
    EXPECT_TRUE(gl.Calls().empty());
}

} // namespace
