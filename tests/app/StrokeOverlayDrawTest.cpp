/*
 * Draws the polygon, cut and sketch tools' overlays into a GL frame and reads pixels back to check
 * where and in which colour a stroke shows. The fixture makes world units equal pixels and blends
 * onto black, so a line's alpha can be read from its brightness. Each test feeds a tool drag
 * events, places the pointer through the shared Input object, calls Draw and probes points on and
 * off the expected lines. The shader switch, the camera and the pointer are shared between tests,
 * so TearDown puts them back.
 */
#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneDrawFixture.h"
#include "app/entities/DrawInfo.h"
#include "app/tools/CutTool.h"
#include "app/tools/PolyTool.h"
#include "app/tools/SketchTool.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix4.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{

using apptest::Frame;
using math::Vec2;
using math::Vec4;

const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

// World (x, y) is the read-back pixel (x, y), on black, with the standard blend.
class StrokeOverlayDrawTest : public apptest::SceneDrawTest
{
protected:
    // The order matters: the window must be open before the first GL call, and UseView has to set
    // the view before the camera's matrix is multiplied onto it. If the window cannot open, the
    // assertion leaves SetUp and the test body is not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        rendering::TextureManager::GetInstance();
        // A static switch: it would stay off for later tests if TearDown did not turn it back on.
        rendering::ShaderManager::s_shadersOn = false;
        apptest::UseView(m_view, kWidth, kHeight);
        // The camera's world frame, as the scene drawer sets it before a tool's overlay.
        math::glMultMatrix(math::ToMat4(m_scene.GetCamera().GetWorldToGUI()));
        // The scene drawer's "lineWidth" for lines without the shader.
        glLineWidth(3);
        glEnable(GL_BLEND);
        // On black this leaves colour times alpha, so full green at alpha 0.5 reads back as about
        // 128.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        glLineWidth(1);
        glLoadIdentity();
        m_scene.GetCamera().Reset();
        rendering::ShaderManager::s_shadersOn = true;
        // The live segment is drawn to the position Input holds, so a pointer left behind would
        // show up in the next test's overlay.
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(0, 0), Vec2(0, 0)));
    }

    Vec2 ToGUI(const Vec2& world) const
    {
        return math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), world);
    }
    input::DragEvent Drag(const Vec2& world) const
    {
        return input::DragEvent(ToGUI(world), Vec2(0, 0), ToGUI(world), input::Key::MOUSE_LEFT);
    }

    testsupport::LogCapture m_log;
};

// From (10, 10) to (30, 10), the pointer at (30, 30): the stroke and the live segment up to
// the pointer in the frame's contrast colour, the polygon tool opaque, the cut tool at the
// alpha it found; nothing else, and the renderer's colour as it was.
TEST_F(StrokeOverlayDrawTest, TheStrokeAndTheLiveSegmentShowInTheContrastColour)
{
    // The expected green is 255 times the line's alpha: 1 for the polygon tool, and the tint's 0.5
    // for the cut tool, which gives 127.5.
    const struct
    {
        const char* name;
        std::function<app::ToolPtr()> make;
        int green;
    } rows[] = {
        {"polygon", [] { return app::ToolPtr(new app::PolyTool); }, 255},
        {"cut", [] { return app::ToolPtr(new app::CutTool); }, 128},
    };
    // Red is absent from the contrast colour, so a line drawn in the renderer's old colour would
    // show in the red channel.
    const Vec4 tint(1, 0, 0, 0.5f);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const app::ToolPtr tool = row.make();
        glClear(GL_COLOR_BUFFER_BIT);
        app::DrawInfo info;
        info.contrastColor = math::Vec3(0, 1, 0);
        renderer.SetColor(tint);
        tool->Draw(info);
        const Frame empty = Frame::Read();
        // Bytes come four to a pixel, so starting at 1 visits the green channel alone, the one the
        // contrast colour would light.
        for (size_t i = 1; i < empty.pixels.size(); i += 4)
            ASSERT_EQ(0, empty.pixels[i]) << "drawn without a stroke";

        tool->OnDragStart(Drag(Vec2(10, 10)));
        tool->OnDrag(Drag(Vec2(30, 10)));
        // The pointer moves without a drag event, so the stroke still ends at (30, 10) and only
        // the live segment reaches up to (30, 30).
        input::Input::GetInstance()->OnMouseMove(
            input::MouseMoveEvent(ToGUI(Vec2(30, 30)), Vec2(0, 0)));
        tool->Draw(info);
        EXPECT_TRUE(renderer.GetColor() == tint);
        const Frame frame = Frame::Read();
        for (const Vec2& lit : {Vec2(15, 10), Vec2(25, 10), Vec2(30, 20), Vec2(30, 28)})
        {
            const std::string where =
                std::to_string(int(lit.x)) + ", " + std::to_string(int(lit.y));
            const unsigned char* pixel = frame.At(int(lit.x), int(lit.y));
            EXPECT_EQ(0, pixel[0]) << where;
            EXPECT_LE(std::abs(row.green - pixel[1]), 3) << where << ": " << int(pixel[1]);
        }
        // Before the start, on the diagonal from the start to the pointer, past the pointer, and
        // away from both lines: a closing line or an overlong segment would light one of the first
        // three.
        for (const Vec2& dark : {Vec2(5, 10), Vec2(20, 20), Vec2(30, 36), Vec2(20, 40)})
            EXPECT_EQ("0 0 0", frame.Text(int(dark.x), int(dark.y))) << dark.x << ", " << dark.y;
        tool->Cancel();
    }
}

// A stroke along y = 10 that meant nothing, seen at several ages, and a live stroke along
// y = 30 with the pointer at (30, 40): the previous stroke red at alpha 1 - 0.5 age, gone at
// two seconds; the live stroke light green up to the pointer.
TEST_F(StrokeOverlayDrawTest, TheSketchToolsPreviousStrokeFadesAndTheLiveOneIsLightGreen)
{
    // The clock moves only when the test sets it, so the stroke has exactly the age a row asks
    // for.
    testsupport::FakeClock clock(5000);
    app::SketchTool tool;
    tool.OnDragStart(Drag(Vec2(10, 10)));
    tool.OnDrag(Drag(Vec2(20, 10)));
    tool.OnDragEnd(Drag(Vec2(30, 10)));
    ASSERT_EQ(3u, tool.GetLastStroke().size());
    const struct
    {
        const char* name;
        uint32_t age;
        // One second leaves half of 255, which is 127.5, and one and a half leave a quarter,
        // 63.75; hence the small tolerance below.
        int red;
    } rows[] = {
        {"new", 0, 255},
        {"one second old", 1000, 128},
        {"one and a half seconds old", 1500, 64},
        {"two seconds old", 2000, 0},
    };
    const Vec4 tint(0, 0, 1, 0.5f);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const app::DrawInfo info;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        clock.Set(5000 + row.age);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.SetColor(tint);
        tool.Draw(info);
        EXPECT_TRUE(renderer.GetColor() == tint);
        const Frame frame = Frame::Read();
        for (const int x : {15, 25})
        {
            const unsigned char* pixel = frame.At(x, 10);
            EXPECT_LE(std::abs(row.red - pixel[0]), 2) << x << ": " << int(pixel[0]);
            EXPECT_EQ(0, pixel[1] + pixel[2]) << x;
        }
        EXPECT_EQ("0 0 0", frame.Text(20, 20));
    }

    // Back to the moment the first stroke ended: it is at full red again while the new stroke is
    // drawn, which the check at (20, 10) relies on.
    clock.Set(5000);
    tool.OnDragStart(Drag(Vec2(10, 30)));
    tool.OnDrag(Drag(Vec2(30, 30)));
    input::Input::GetInstance()->OnMouseMove(
        input::MouseMoveEvent(ToGUI(Vec2(30, 40)), Vec2(0, 0)));
    glClear(GL_COLOR_BUFFER_BIT);
    tool.Draw(info);
    const Frame frame = Frame::Read();
    for (const Vec2& lit : {Vec2(15, 30), Vec2(25, 30), Vec2(30, 35)})
    {
        const unsigned char* pixel = frame.At(int(lit.x), int(lit.y));
        const std::string where = std::to_string(int(lit.x)) + ", " + std::to_string(int(lit.y));
        EXPECT_LE(std::abs(217 - pixel[0]), 2) << where << ": " << int(pixel[0]);
        EXPECT_EQ(255, pixel[1]) << where;
        EXPECT_LE(std::abs(217 - pixel[2]), 2) << where << ": " << int(pixel[2]);
    }
    EXPECT_EQ(255, frame.At(20, 10)[0]) << "the previous stroke under it";
    EXPECT_EQ("0 0 0", frame.Text(20, 20));
    tool.Cancel();
}

} // namespace
