#include <GL/glew.h>

#include "DrawFrame.h"

#include "app/App.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "rendering/GL.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "threads/Mutex.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

// The loading notice drawn into a real GL window.
namespace
{

using apptest::Frame;
using apptest::kFrameHeight;
using apptest::kFrameWidth;
using util::String;

// The GUI ten times the window's pixels, so that the 64-unit first line fits.
core::WindowParams TenfoldWindow()
{
    core::WindowParams params;
    params.resolution = math::Vec2i(10 * kFrameWidth, 10 * kFrameHeight);
    return params;
}

class ThrowingLook : public gui::LookAndFeel
{
public:
    gui::TextStyle GetTextStyle() const override { throw std::runtime_error("no style"); }
};

class ShellNoticeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kFrameWidth, kFrameHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        m_oldWorkDir = util::FileSystem::GetInstance()->GetWorkDir();
        // The committed fonts.
        util::FileSystem::GetInstance()->SetWorkDir(String(VEXO_SOURCE_DIR) + "/");
        gui::SetWindowParamsSource(&TenfoldWindow);
        gui::LookAndFeel::s_instance = nullptr;
        gui::GUI::GetInstance();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        gui::LookAndFeel::s_instance = nullptr;
        gui::SetWindowParamsSource(nullptr);
        util::FileSystem::GetInstance()->SetWorkDir(m_oldWorkDir);
    }

    static int Depth(GLenum which)
    {
        int depth = 0;
        glGetIntegerv(which, &depth);
        return depth;
    }
    // Whether another thread can take the drawing lock within a second.
    static bool LockIsFree()
    {
        auto taken = std::make_shared<std::atomic<bool>>(false);
        std::thread(
            [taken]
            {
                threads::Mutex& lock = rendering::Renderer::GetInstance()->GetDrawingLock();
                lock.LockMutex();
                lock.UnlockMutex();
                *taken = true;
            })
            .detach();
        for (int i = 0; i < 1000 && !*taken; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return *taken;
    }

    testsupport::GLWindow m_window;
    String m_oldWorkDir;
    testsupport::LogCapture m_log;
};

// The scene shows at a quarter behind the notice; the lines are white in the middle.
TEST_F(ShellNoticeTest, DimsTheFrameAndWritesTheLinesInWhiteInTheMiddle)
{
    app::App::GetInstance()->GetGUI().ShowLoadingMessage();
    const Frame frame = Frame::Read();
    for (const auto& corner : {std::pair{0, 0}, std::pair{kFrameWidth - 1, kFrameHeight - 1},
                               std::pair{0, kFrameHeight - 1}})
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(64, frame.At(corner.first, corner.second)[channel], 2)
                << corner.first << " " << corner.second;
    int brightest = 0;
    for (int y = kFrameHeight / 2 - 3; y <= kFrameHeight / 2 + 3; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            brightest = std::max(brightest, int(frame.At(x, y)[1]));
    // At a tenth of the GUI's size the strokes cover only parts of pixels: well above the
    // dimmed scene, short of pure white.
    EXPECT_GT(brightest, 160);
    EXPECT_FALSE(m_log.Contains("Loading message failed"));
    EXPECT_TRUE(LockIsFree());
}

// A throw while the text is drawn is reported; colour, GL stacks and the lock come back.
TEST_F(ShellNoticeTest, AFailureLeavesTheStateAsItWas)
{
    gui::LookAndFeel::s_instance = util::SharedPtr<gui::LookAndFeel>(new ThrowingLook);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(math::TVector4<float>(0.5f, 0.25f, 1, 1));
    const int modelview = Depth(GL_MODELVIEW_STACK_DEPTH);
    const int projection = Depth(GL_PROJECTION_STACK_DEPTH);
    const int attributes = Depth(GL_ATTRIB_STACK_DEPTH);
    app::App::GetInstance()->GetGUI().ShowLoadingMessage();
    EXPECT_TRUE(m_log.Contains("Loading message failed"));
    EXPECT_EQ(modelview, Depth(GL_MODELVIEW_STACK_DEPTH));
    EXPECT_EQ(projection, Depth(GL_PROJECTION_STACK_DEPTH));
    EXPECT_EQ(attributes, Depth(GL_ATTRIB_STACK_DEPTH));
    EXPECT_EQ((math::TVector4<float>(0.5f, 0.25f, 1, 1)), renderer.GetColor());
    EXPECT_TRUE(LockIsFree());
    // The dimming was drawn before the throw.
    EXPECT_NEAR(64, Frame::Read().At(0, 0)[0], 2);
}

} // namespace
