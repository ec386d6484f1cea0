#include <GL/glew.h>

#include "SubsystemFixture.h"
#include "SwapInterval.h"

#include "input/Events.h"
#include "os/OS.h"
#include "rendering/Texture.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/SDLVideo.h"
#include "util/Mentor.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

// Real windows on the X display (Xvfb under ./test), made by the runtime core through SDL,
// GLEW and Mesa.
namespace
{

using core::Subsystem;
using core::WindowParams;
using coretest::String;
using coretest::StringList;
using math::Vec2i;
using rendering::Texture;

class RealWindowTest : public coretest::SubsystemTest
{
protected:
    void SetUp() override
    {
        SubsystemTest::SetUp();
        ASSERT_TRUE(testsupport::InitSDLVideo()) << SDL_GetError();
        // SDL stays started for the rest of the process, as in the GL tests: after SDL_Quit
        // the next start would load the GL driver anew.
        m_calls = core::GetVideoCalls();
        m_calls.quit = [] {};
        core::SetVideoCalls(&m_calls);
    }
    void TearDown() override
    {
        SubsystemTest::TearDown();
        core::SetVideoCalls(nullptr);
    }

    static Subsystem& Window(int width, int height)
    {
        WindowParams params;
        params.resolution = Vec2i(width, height);
        testsupport::LogCapture quiet;
        System().CreateWindow(params);
        // Mesa's software rasteriser takes a new window's size at the first swap, which the
        // loading message and every frame make.
        SDL_GL_SwapBuffers();
        return System();
    }

    // The size of an X window as the server reports it.
    static Vec2i ServerSize(const util::StringList& which)
    {
        util::StringList arguments = {"xwininfo"};
        arguments.insert(arguments.end(), which.begin(), which.end());
        const testsupport::ProgramResult result = testsupport::RunProgram(arguments);
        return Vec2i(Field(result.output, "Width: "), Field(result.output, "Height: "));
    }
    // The number after the label, -1 without one.
    static int Field(const String& text, const String& label)
    {
        const size_t at = text.find(label);
        return at == String::npos ? -1 : std::atoi(text.c_str() + at + label.size());
    }
    static Vec2i WindowSize() { return ServerSize({"-id", std::to_string(os::GetWindowHandle())}); }

    static void ClearTo(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static std::array<int, 3> PixelAt(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    core::VideoCalls m_calls;
};

// 4 x 2 texels, each of its own colour.
rendering::ImageRGBA32Ptr Pattern()
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(4, 2));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image->GetPixels()(x, y) =
                rendering::ImageRGBA32::Pixel(60 * x, 200 * y, 17 + 40 * x + y, 255);
    return image;
}

TEST_F(RealWindowTest, TheWindowHasTheAskedSizeAndDraws)
{
    // The desktop can be read only before the process's first window.
    int known[2];
    if (os::GetDesktopSize(known))
    {
        const Vec2i desktop = ServerSize({"-root"});
        Window(5000, 5000);
        EXPECT_EQ(desktop, WindowSize());
        EXPECT_EQ(desktop, System().GetCurrentParams().resolution);
    }

    Window(320, 200);
    EXPECT_EQ(Vec2i(320, 200), WindowSize());
    EXPECT_TRUE(rendering::IsGLLoaded());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(320, viewport[2]);
    EXPECT_EQ(200, viewport[3]);
    ClearTo(0, 1, 0);
    EXPECT_EQ((std::array<int, 3>{0, 255, 0}), PixelAt(319, 199));
}

// The resize unloads the texture from the old context and loads it into the new one, where
// it draws as before.
TEST_F(RealWindowTest, AReCreationKeepsATexturesPixels)
{
    Window(64, 48);
    const Texture::ImageType nearest = {GL_RGBA, false, {1, 1, 0, 0, 0}};
    const util::SharedPtr<util::Mentor<Texture>> texture(
        new util::Mentor<Texture>([nearest] { return new Texture(Pattern(), nearest); }));
    texture->Load();
    const rendering::ImageRGBA32Ptr before = texture->m_resource->Read();

    SDL_Event resize{};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 80;
    resize.resize.h = 60;
    {
        testsupport::LogCapture quiet;
        System().OnInputEvent(input::InputEvent(resize));
        SDL_GL_SwapBuffers();
    }
    EXPECT_EQ(Vec2i(80, 60), WindowSize());
    ASSERT_TRUE(texture->m_resource);
    const rendering::ImageRGBA32Ptr after = texture->m_resource->Read();
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_TRUE(before->GetPixels()(x, y) == after->GetPixels()(x, y)) << x << "," << y;

    // Ten pixels a texel; the first texture row lies at the top.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 80, 0, 60, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ClearTo(0, 0, 0);
    glEnable(GL_TEXTURE_2D);
    texture->m_resource->Bind();
    rendering::Renderer::GetInstance()->SetColor(math::TVector4<float>(1, 1, 1, 1));
    glColor4f(1, 1, 1, 1);
    rendering::Renderer::GetInstance()->DrawTexturedRect(0, 0, 40, 20, 1, 1);
    glDisable(GL_TEXTURE_2D);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const auto& texel = before->GetPixels()(x, y);
            EXPECT_EQ((std::array<int, 3>{texel.x, texel.y, texel.z}),
                      PixelAt(5 + 10 * x, 15 - 10 * y))
                << x << "," << y;
        }
}

TEST_F(RealWindowTest, ScreenshotWritesAPNGOfTheWindowsSize)
{
    Window(96, 64);
    ClearTo(1, 0, 0);
    Run("System.screenshot");

    const String folder = WorkDir() + "screenshots/";
    StringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(1u, names.size());
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%y%m%d", std::localtime(&now));
    EXPECT_EQ("vexo_" + String(date) + "_0000.png", names[0]);

    const String path = folder + names[0];
    EXPECT_EQ(0, testsupport::RunProgram({"pngcheck", "-q", path}).exitCode);
    SDL_Surface* image = IMG_Load(path.c_str());
    ASSERT_TRUE(image) << IMG_GetError();
    EXPECT_EQ(96, image->w);
    EXPECT_EQ(64, image->h);
    Uint8 r = 0, g = 0, b = 0;
    SDL_LockSurface(image);
    const Uint8* pixel = static_cast<const Uint8*>(image->pixels) + 10 * image->pitch +
                         20 * image->format->BytesPerPixel;
    Uint32 value = 0;
    std::memcpy(&value, pixel, image->format->BytesPerPixel);
    SDL_UnlockSurface(image);
    SDL_GetRGB(value, image->format, &r, &g, &b);
    SDL_FreeSurface(image);
    EXPECT_EQ((std::array<int, 3>{255, 0, 0}), (std::array<int, 3>{r, g, b}));
}

// The stored flag reaches the first window, and a change reaches the driver at once.
TEST_F(RealWindowTest, TheSwapSettingReachesTheDriver)
{
    Window(64, 48);
    if (!coretest::DriverKeepsSwapInterval())
        GTEST_SKIP() << "the driver keeps no swap interval";
    System().SetVSync(true);
    Window(64, 48);
    EXPECT_EQ(1, coretest::CurrentSwapInterval());
    EXPECT_TRUE(System().GetVSync());
    Run("System.vSync = false");
    EXPECT_EQ(0, coretest::CurrentSwapInterval());
    Window(64, 48);
    EXPECT_EQ(0, coretest::CurrentSwapInterval());
}

// The real loop on SDL's clock: never faster than the cap, and asleep for most of it.
TEST_F(RealWindowTest, TheLoopHoldsItsFrameRateAndSleeps)
{
    Window(64, 48);
    Run("System.maxFPS = 50");
    int frames = 0;
    System().SetEntityEvents(
        [&frames]
        {
            if (++frames > 50)
                System().Exit();
        });
    testsupport::LogCapture quiet;
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    System().Run();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    System().SetEntityEvents(nullptr);
    // 50 whole frames of 20 ms lie between the first frame's start and the last check.
    EXPECT_GT(wall, 0.9);
    EXPECT_LT(cpu, 0.6 * wall) << "cpu " << cpu << " s, wall " << wall << " s";
}

} // namespace
