/*
 * Checks on real pixels that the boolean tool's preview reaches a drawn frame only while that tool
 * is the selected one. The fixture opens a GL window and makes the scene plain, with a black sky,
 * no shaders and no scale indicator, then resets what it changed, because these settings sit in
 * singletons that outlive the test. The test gives the tool a shape, moves the pointer, updates
 * the tools once and reads the red channel at chosen world points.
 */
#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneDrawFixture.h"
#include "app/scene/Background.h"
#include "app/scene/ExtraDraw.h"
#include "app/tools/CSGTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "input/Events.h"
#include "input/Input.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using apptest::Frame;
using math::Vec2;
using math::Vec4;

// The scene drawn on black into a 64 x 48 window in which world (x, y) is the pixel (x, y).
class CSGToolDrawTest : public apptest::SceneDrawTest
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_window.Open(apptest::kFrameWidth, apptest::kFrameHeight))
            << m_window.Failure();
        rendering::SetGLLoaded();
        rendering::TextureManager::GetInstance();
        rendering::ShaderManager::s_shadersOn = false;
        apptest::UseView(m_view, apptest::kFrameWidth, apptest::kFrameHeight);
        m_app.SetHovered(false);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        Set("drawScaleIndicator", "false");
        Set(m_app.GetBackground(), "skyColor", "[0, 0, 0, 1]");
    }
    void TearDown() override
    {
        app::Tools& tools = *app::Tools::GetInstance();
        tools.SelectTool(tools.GetSketchTool());
        m_app.FindVariable("drawScaleIndicator")->ResetToDefault();
        m_app.GetBackground().FindVariable("skyColor")->ResetToDefault();
        m_scene.GetCamera().Reset();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        rendering::ShaderManager::s_shadersOn = true;
    }

    void Point(const Vec2& world) const
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(
            math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), world), Vec2()));
    }
    int RedAt(const Vec2& world)
    {
        // Drawn anew on every call, so the value reflects the tool selected at that moment.
        Drawer().Draw(false);
        return Frame::Read().Red(int(world.x), int(world.y));
    }

    testsupport::LogCapture m_log;
};

// A red box 10 x 10 as the shape, carried to the pointer at (40, 20): drawn half transparent
// there while the boolean tool is active, and not at all after another tool is selected.
TEST_F(CSGToolDrawTest, ThePreviewShowsOnlyWhileTheToolIsActive)
{
    app::Tools& tools = *app::Tools::GetInstance();
    const util::SharedPtr<app::CSGTool> tool = tools.GetCSGTool();
    const util::SharedPtr<app::BoxEntity> box = MakeBox(Vec2(10, 10), Vec2(10, 10));
    Vec4 red(1, 0, 0, 1);
    box->SetColor(red);
    Set(*box, "drawBorder", "false");
    tool->MakeExtraDraw(MakeGroup({box}));
    Point(Vec2(40, 20));
    tools.SelectTool(app::ToolPtr(tool));
    // The update carries the shape to the pointer; until then it lies where its source does, at
    // (10, 10).
    tools.Update(0.02f);
    const int shown = RedAt(Vec2(40, 20));
    // Full red at an alpha of 0.5 over black is 0.5 * 255 = 127.5; the 2 leaves room for rounding.
    EXPECT_NEAR(128, shown, 2);
    EXPECT_EQ(0, RedAt(Vec2(10, 10))) << "not where the source lay";
    // The shape reaches 5 units from (40, 20), so it ends at y = 25.
    EXPECT_EQ(0, RedAt(Vec2(40, 30))) << "beside the shape";
    tools.SelectTool(tools.GetSketchTool());
    EXPECT_EQ(0, RedAt(Vec2(40, 20)));
    tools.SelectTool(app::ToolPtr(tool));
    // No update in between: selecting the tool is enough to bring the preview back unchanged.
    EXPECT_EQ(shown, RedAt(Vec2(40, 20)));
}

} // namespace
