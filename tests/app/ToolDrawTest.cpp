#include "rendering/GLTestHelpers.h"

#include "DrawFrame.h"
#include "PublishedSceneObjects.h"

#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "app/tools/BoxTool.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/DragTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/PlaneTool.h"
#include "app/tools/RotateTool.h"
#include "app/tools/SpringTool.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "physics/body/Box.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureFixture.h"
#include "script/Objects.h"
#include "support/CameraView.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using apptest::Frame;
using math::Vec2;
using math::Vec4;
using rendering::ShaderManager;
using util::String;

const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

// The tools' overlays in the 64 x 48 window, a world unit a pixel from the lower-left corner,
// on black, without shaders; a screen centimetre is 10 pixels. The work directory holds the
// program's fonts, arrow and pivot mark, and white pictures under the spring's names.
class ToolDrawTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = false;
        apptest::InstallFont();
        gui::LookAndFeel::s_instance = nullptr;
        const String textures = WorkDir() + "data/textures/";
        Files()->CreateDirectories(textures);
        for (const char* picture : {"arrow.png", "rotate_origo.png"})
            Files()->WriteTextFile(
                textures + picture,
                testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/textures/") + picture));
        apptest::InstallWhitePictures(textures, {"spring", "spring_attachment"});
        App().FindVariable("DPI")->SetValue(script::ToObject(25.4f));
        // As the scene drawer calls the tools: the GUI's projection times the camera's view.
        apptest::UseView(m_view, kWidth, kHeight);
        math::glMultMatrix(math::ToMat4(Camera().GetWorldToGUI()));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        Point(Vec2(0, 0));
        glDisable(GL_BLEND);
        App().FindVariable("DPI")->ResetToDefault();
        app::Scene::GetInstance()->GetCamera().Reset();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        gui::LookAndFeel::s_instance = nullptr;
        TextureWorkDirTest::TearDown();
    }

    static app::App& App() { return *app::App::GetInstance(); }
    // The GUI point over a world point.
    static Vec2 GUI(const Vec2& world)
    {
        return math::TransformPointAffine(Camera().GetWorldToGUI(), world);
    }
    static app::Camera& Camera() { return app::Scene::GetInstance()->GetCamera(); }
    static void Point(const Vec2& world)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(GUI(world), Vec2()));
    }
    static input::DragEvent Start(const Vec2& world)
    {
        return input::DragEvent(GUI(world), Vec2(), GUI(world), input::Key::MOUSE_LEFT);
    }
    // Draws and checks that the colour and the state came back as they were.
    static void DrawChecked(app::Tool& tool, const app::DrawInfo& info)
    {
        const apptest::GLState before = apptest::GLState::Read();
        const Vec4 colour = rendering::Renderer::GetInstance()->GetColor();
        tool.Draw(info);
        EXPECT_EQ(before.Text(), apptest::GLState::Read().Text());
        EXPECT_EQ(colour, rendering::Renderer::GetInstance()->GetColor());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    // Pixels of the rectangle whose red is above the level.
    static int CountRed(const Frame& frame, int x0, int y0, int x1, int y1, int level)
    {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                count += frame.Red(x, y) > level ? 1 : 0;
        return count;
    }

    testsupport::LogCapture m_log;
    testsupport::CameraView m_view;
};

// The outline from (10, 10) to the pointer at (40, 30) in the frame's contrast colour, at the
// renderer's alpha of one half.
TEST_F(ToolDrawTest, TheBoxOutlineRunsToThePointerInTheContrastColour)
{
    app::BoxTool tool;
    tool.OnDragStart(Start(Vec2(10, 10)));
    Point(Vec2(40, 30));
    rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 0.5f));
    app::DrawInfo info;
    info.contrastColor = math::Vec3(1, 1, 0);
    DrawChecked(tool, info);
    const Frame frame = Frame::Read();
    for (const Vec2& onEdge : {Vec2(10, 20), Vec2(40, 20), Vec2(25, 10), Vec2(25, 30)})
    {
        // A line on a pixel border lights the pixels on one side of it.
        std::string colours;
        for (int dy = -1; dy <= 0; ++dy)
            for (int dx = -1; dx <= 0; ++dx)
                colours += frame.Text(int(onEdge.x) + dx, int(onEdge.y) + dy) + ", ";
        EXPECT_TRUE(colours.find("128 128 0") != std::string::npos ||
                    colours.find("127 127 0") != std::string::npos)
            << onEdge.x << " " << onEdge.y << ": " << colours;
    }
    EXPECT_EQ("0 0 0", frame.Text(25, 20)) << "inside";
    EXPECT_EQ("0 0 0", frame.Text(12, 20)) << "inside by two pixels";
    EXPECT_EQ("0 0 0", frame.Text(50, 20)) << "beyond the pointer";
}

// The plane from (20, 8) up: its solid half below in blue, the white arrow 3 cm (30 pixels)
// up from the start, its shaft narrow below 46 % of it and its head wide above, and the
// label "0°" hanging below the start in the GUI's text style.
TEST_F(ToolDrawTest, ThePlanePreviewShowsTheArrowAlongTheNormalAndTheAngle)
{
    app::PlaneTool tool;
    tool.OnDragStart(Start(Vec2(20, 8)));
    tool.OnDrag(
        input::DragEvent(GUI(Vec2(20, 8)), Vec2(), GUI(Vec2(20, 20)), input::Key::MOUSE_LEFT));
    ASSERT_TRUE(tool.GetPreview());
    Vec4 blue(0, 0, 1, 1);
    tool.GetPreview()->SetColor(blue);
    DrawChecked(tool, app::DrawInfo());
    const Frame frame = Frame::Read();
    EXPECT_GT(frame.At(50, 2)[2], 200) << "the solid half";
    EXPECT_EQ(0, frame.Red(50, 2));
    EXPECT_GT(frame.Red(20, 14), 200) << "the shaft";
    EXPECT_LT(frame.Red(27, 14), 30) << "beside the shaft";
    EXPECT_GT(frame.Red(27, 27), 200) << "the head";
    EXPECT_GT(frame.Red(20, 35), 200) << "near the tip";
    EXPECT_LT(frame.Red(20, 40), 30) << "beyond the tip";
    EXPECT_LT(frame.Red(40, 27), 30) << "beside the head";
    EXPECT_GT(CountRed(frame, 20, 0, 44, 7, 128), 6) << "the label";
    EXPECT_EQ(0, CountRed(frame, 0, 0, 16, 7, 128)) << "left of the label";
}

// A preview from a box at (10, 24) to the pointer at (50, 24), in its colour; the box itself is
// not drawn here.
TEST_F(ToolDrawTest, TheSpringPreviewIsDrawnToThePointer)
{
    const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(4, 4), Vec2(10, 24)))));
    app::Scene::GetInstance()->AddEntity(box);
    app::SpringTool tool;
    tool.OnDragStart(Start(Vec2(10, 24)));
    Point(Vec2(50, 24));
    tool.Update(0.01f);
    ASSERT_TRUE(tool.GetPreview());
    Vec4 red(1, 0, 0, 1);
    tool.GetPreview()->SetColor(red);
    DrawChecked(tool, app::DrawInfo());
    const Frame frame = Frame::Read();
    EXPECT_GT(frame.Red(30, 24), 200);
    EXPECT_GT(frame.Red(48, 24), 200);
    EXPECT_LT(frame.Red(58, 24), 30) << "beyond the pointer";
    EXPECT_LT(frame.Red(30, 40), 30);
    tool.Cancel();
    EXPECT_FALSE(tool.GetPreview());
    app::Scene::GetInstance()->ClearScene();
}

// The brush of half a centimetre, 5 pixels, around the pointer at (30, 24) in the contrast
// colour at the alpha 0.9; nothing while the GUI hides its cursor.
TEST_F(ToolDrawTest, TheBrushOutlineCirclesThePointer)
{
    app::CSGBrushTool tool;
    Point(Vec2(30, 24));
    tool.Update(0.01f);
    app::DrawInfo info;
    info.contrastColor = math::Vec3(1, 1, 0);
    DrawChecked(tool, info);
    Frame frame = Frame::Read();
    for (const Vec2& onRing : {Vec2(35, 24), Vec2(25, 24), Vec2(30, 29), Vec2(30, 19)})
    {
        int lit = 0;
        for (int dy = -1; dy <= 0; ++dy)
            for (int dx = -1; dx <= 0; ++dx)
                lit = std::max(lit, frame.Red(int(onRing.x) + dx, int(onRing.y) + dy));
        EXPECT_NEAR(230, lit, 2) << onRing.x << " " << onRing.y;
    }
    EXPECT_EQ("0 0 0", frame.Text(30, 24)) << "the centre";
    EXPECT_EQ("0 0 0", frame.Text(33, 24)) << "inside";
    EXPECT_EQ("0 0 0", frame.Text(38, 24)) << "outside";

    const script::VariablePtr cursor = gui::GUI::GetInstance()->FindVariable("cursor");
    cursor->SetValue(script::ToObject(false));
    glClear(GL_COLOR_BUFFER_BIT);
    DrawChecked(tool, info);
    cursor->ResetToDefault();
    frame = Frame::Read();
    EXPECT_EQ(0, CountRed(frame, 0, 0, kWidth - 1, kHeight - 1, 0));
}

// A right drag on a box at the window's middle, armed 20 pixels to its left and turned a
// quarter counter-clockwise to 20 pixels below it, a screen centimetre being 30 pixels: the
// sector fills the lower-left quarter in half-transparent blue, the pivot mark (30 pixels wide)
// shows its head turned up with the rotation, and the label "90°" hangs right of the pivot in
// the frame's contrast colour.
TEST_F(ToolDrawTest, TheRotationShowsItsSectorPivotMarkAndAngle)
{
    const apptest::PublishedSceneObjects published;
    App().FindVariable("DPI")->SetValue(script::ToObject(76.2f));
    const Vec2 c(32, 24);
    const util::SharedPtr<app::BoxEntity> box(
        new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(Vec2(4, 4), c))));
    app::Scene::GetInstance()->AddEntity(box);
    app::RotateTool tool;
    const int right = input::Key::MOUSE_RIGHT;
    tool.OnDragStart(input::DragEvent(GUI(c), Vec2(), GUI(c), right));
    const Vec2 armed(12, 24);
    const Vec2 turned(32, 4);
    tool.OnDrag(input::DragEvent(GUI(c), GUI(armed) - GUI(c), GUI(armed), right));
    tool.OnDrag(input::DragEvent(GUI(c), GUI(turned) - GUI(armed), GUI(turned), right));
    ASSERT_TRUE(tool.GetIndicator());
    EXPECT_NEAR(math::kPi / 2, tool.GetIndicator()->angle, 1e-5f);
    Point(turned);
    app::DrawInfo info;
    info.contrastColor = math::Vec3(1, 0, 0);
    DrawChecked(tool, info);
    const Frame frame = Frame::Read();
    EXPECT_NEAR(128, frame.At(20, 10)[2], 3) << "the sector: " << frame.Text(20, 10);
    EXPECT_NEAR(64, frame.Red(20, 10), 3) << "the sector";
    EXPECT_EQ("0 0 0", frame.Text(50, 8)) << "right of the sector";
    EXPECT_EQ("0 0 0", frame.Text(14, 38)) << "above the sector";
    EXPECT_LT(frame.Red(32, 24), 90) << "the mark's dark middle";
    EXPECT_GT(frame.Red(30, 30), 140) << "the head, turned up";
    EXPECT_LT(frame.Red(30, 18), 90) << "no head below";
    int label = 0;
    for (int y = 12; y <= 23; ++y)
        for (int x = 33; x <= 46; ++x)
            label += frame.Red(x, y) > 100 && frame.At(x, y)[1] < 60 ? 1 : 0;
    EXPECT_GT(label, 6) << "the label";
    tool.Cancel();
    app::Scene::GetInstance()->ClearScene();
}

// The line from the grab point on a box at (10, 24.5) to the pointer at (50, 24.5), in the
// current colour.
TEST_F(ToolDrawTest, TheDragLineRunsFromTheGrabPointToThePointer)
{
    const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(4, 4), Vec2(10, 24.5f)))));
    app::Scene::GetInstance()->AddEntity(box);
    const apptest::PublishedSceneObjects published;
    app::DragTool tool;
    tool.OnDragStart(Start(Vec2(10, 24.5f)));
    ASSERT_TRUE(tool.GetHinge());
    Point(Vec2(50, 24.5f));
    tool.Update(0.01f);
    rendering::Renderer::GetInstance()->SetColor(Vec4(1, 0, 0, 1));
    DrawChecked(tool, app::DrawInfo());
    const Frame frame = Frame::Read();
    EXPECT_GT(frame.Red(12, 24), 200) << "near the grab point";
    EXPECT_GT(frame.Red(30, 24), 200);
    EXPECT_GT(frame.Red(48, 24), 200) << "near the pointer";
    EXPECT_LT(frame.Red(58, 24), 30) << "beyond the pointer";
    EXPECT_LT(frame.Red(30, 34), 30) << "beside the line";
    tool.Cancel();
    EXPECT_FALSE(tool.GetHinge());
    app::Scene::GetInstance()->ClearScene();
}

// A gear of 31 cogs of 3 pixels around (32, 24), its tip 15.5 and its root 14 pixels out,
// in the contrast colour; the label of its cogs hangs below and right of the centre.
TEST_F(ToolDrawTest, TheGearPreviewShowsItsOutlineAndItsCogCount)
{
    app::GearTool tool;
    tool.m_cogSize = 3;
    DrawChecked(tool, app::DrawInfo());
    EXPECT_EQ(0, CountRed(Frame::Read(), 0, 0, kWidth - 1, kHeight - 1, 30)) << "not dragging";
    tool.OnDragStart(Start(Vec2(32, 24)));
    Point(Vec2(47, 24));
    app::DrawInfo info;
    info.contrastColor = math::Vec3(1, 1, 0);
    DrawChecked(tool, info);
    const Frame frame = Frame::Read();
    int onRing = 0, yellow = 0, blue = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 24);
            const bool lit = frame.Red(x, y) > 100;
            if (r >= 13 && r <= 16.5f)
                onRing += lit ? 1 : 0;
            yellow += lit && frame.At(x, y)[1] > 100 ? 1 : 0;
            blue += frame.At(x, y)[2] > 30 ? 1 : 0;
        }
    EXPECT_GT(onRing, 80) << "the outline";
    EXPECT_GT(yellow, 80);
    EXPECT_EQ(0, blue);
    EXPECT_GT(CountRed(frame, 33, 17, 44, 23, 100), 6) << "the label";
    EXPECT_EQ(0, CountRed(frame, 24, 25, 30, 31, 100)) << "above and left of the centre";
    EXPECT_EQ(0, CountRed(frame, 0, 0, 9, 47, 100)) << "outside the gear";
    EXPECT_EQ("GearOuter = 31", app::GearTool::GetGearLabel(31, 0));
}

} // namespace
