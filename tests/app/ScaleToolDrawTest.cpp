#include <GL/glew.h>

#include "DrawFrame.h"
#include "PublishedSceneObjects.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/JointDrawing.h"
#include "app/scene/Background.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/ScaleTool.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix4.h"
#include "physics/body/Box.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureFixture.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using apptest::Frame;
using apptest::GLState;
using math::Vec2;
using math::Vec4;
using util::String;

// The scale tool over black in a 64 x 48 window, world (x, y) on pixel (x, y); the work
// directory holds the committed ring. Box edges lie on pixel centres.
class ScaleToolDrawTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        Files()->CreateDirectories(WorkDir() + "data/textures");
        const String ring = "data/textures/ring.png";
        Files()->WriteTextFile(WorkDir() + ring,
                               testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/") + ring));
        app::s_ringTexture.Reset(nullptr);
        rendering::ShaderManager::s_shadersOn = false;
        apptest::UseView(m_view, apptest::kFrameWidth, apptest::kFrameHeight);
        m_app.SetHovered(false);
        Set(m_app, "drawScaleIndicator", "false");
        Set(m_app.GetBackground(), "skyColor", "[0, 0, 0, 1]");
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
    }
    void TearDown() override
    {
        m_tool->Cancel();
        glDisable(GL_BLEND);
        app::s_ringTexture.Reset(nullptr);
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        m_app.FindVariable("drawScaleIndicator")->ResetToDefault();
        m_app.GetBackground().FindVariable("skyColor")->ResetToDefault();
        m_scene.GetCamera().Reset();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        rendering::ShaderManager::s_shadersOn = true;
        TextureWorkDirTest::TearDown();
    }

    static void Set(script::Reflected& object, const char* name, const char* code)
    {
        object.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    // A selected box of the colour, without its border.
    util::SharedPtr<app::BoxEntity> SelectedBox(const Vec2& centre, const Vec2& size, Vec4 color)
    {
        const util::SharedPtr<app::BoxEntity> box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, centre))));
        box->SetColor(color);
        Set(*box, "drawBorder", "false");
        m_scene.AddEntity(box);
        m_scene.m_selection->Add(box);
        return box;
    }
    Vec2 ToGUI(const Vec2& world) const
    {
        return math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), world);
    }
    // The pointer there, and a frame of the tool.
    void PointAt(const Vec2& world)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(ToGUI(world), Vec2()));
        m_tool->Update(0.02f);
    }
    // The tool's overlay alone on black, checked to leave the GL state as it found it.
    Frame DrawTool()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const GLState before = GLState::Read();
        const Vec4 cached = rendering::Renderer::GetInstance()->GetColor();
        glPushMatrix();
        math::glMultMatrix(math::ToMat4(m_scene.GetCamera().GetWorldToGUI()));
        m_tool->Draw(app::DrawInfo());
        glPopMatrix();
        EXPECT_EQ(before.Text(), GLState::Read().Text());
        EXPECT_EQ(cached, rendering::Renderer::GetInstance()->GetColor());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return Frame::Read();
    }
    static std::string At(const Frame& frame, int x, int y)
    {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + frame.Text(x, y);
    }

    app::App& m_app = *app::App::GetInstance();
    app::Scene& m_scene = *app::Scene::GetInstance();
    testsupport::CameraView m_view;
    testsupport::LogCapture m_log;
    // The snapshots write the settings of the objects scene text names.
    apptest::PublishedSceneObjects m_published;
    const util::SharedPtr<app::ScaleTool> m_tool{new app::ScaleTool};
};

// A 40 x 40 box from (12.5, 4.5) to (52.5, 44.5). A band of half-bright contrast colour runs
// along its edges; the handles are rings, clear in the middle, half bright, and opaque green
// under the pointer, where the pivot guide runs through the opposite handle in red.
TEST_F(ScaleToolDrawTest, TheBoxHasItsBandAndRingsGreenUnderThePointer)
{
    SelectedBox(Vec2(32.5f, 24.5f), Vec2(40, 40), Vec4(1, 0, 0, 1));
    PointAt(Vec2(32.5f, 24.5f));
    Frame frame = DrawTool();
    EXPECT_NEAR(128, frame.Red(12, 14), 3) << At(frame, 12, 14) << ": the band";
    EXPECT_EQ(frame.Red(12, 14), frame.At(12, 14)[1]) << "grey";
    EXPECT_EQ(0, frame.Red(16, 14)) << "inside the band";
    EXPECT_EQ(0, frame.Red(8, 14)) << "outside it";
    EXPECT_EQ(0, frame.Red(55, 24)) << At(frame, 55, 24) << ": the ring's clear middle";
    EXPECT_GT(frame.Red(60, 24), 40) << At(frame, 60, 24) << ": the east ring";
    EXPECT_EQ(frame.Red(60, 24), frame.At(60, 24)[1]) << At(frame, 60, 24) << ": grey";

    PointAt(Vec2(52.5f, 24.5f));
    frame = DrawTool();
    const unsigned char* east = frame.At(60, 24);
    EXPECT_EQ(0, east[0]) << At(frame, 60, 24) << ": green under the pointer";
    EXPECT_GT(east[1], 80) << At(frame, 60, 24);
    const unsigned char* west = frame.At(4, 24);
    EXPECT_GT(west[0], 40) << At(frame, 4, 24) << ": the west ring stays grey";
    EXPECT_EQ(west[0], west[1]) << At(frame, 4, 24);
    const unsigned char* guide = frame.At(12, 14);
    EXPECT_GT(int(guide[0]), int(guide[1]) + 50) << At(frame, 12, 14) << ": the red guide";
    EXPECT_EQ(0, frame.Red(32, 14)) << "no guide across";
}

// Dragged by the east handle 20 to the right, a 20 x 10 red box from (6.5, 19.5) to
// (26.5, 29.5) shows twice as wide in the scene while it stays put; the release scales it.
TEST_F(ScaleToolDrawTest, ThePreviewShowsTheScaleWhileTheEntitiesStayPut)
{
    const auto box = SelectedBox(Vec2(16.5f, 24.5f), Vec2(20, 10), Vec4(1, 0, 0, 1));
    const auto redAt = [this](int x, int y)
    {
        m_app.GetSceneDrawer().Draw(false);
        return Frame::Read().Red(x, y);
    };
    PointAt(Vec2(26.5f, 24.5f));
    EXPECT_EQ(0, redAt(40, 24)) << "nothing there before the drag";
    EXPECT_GT(redAt(16, 24), 200) << "the box";
    const input::DragEvent start(ToGUI(Vec2(26.5f, 24.5f)), Vec2(0, 0), ToGUI(Vec2(26.5f, 24.5f)),
                                 input::Key::MOUSE_LEFT);
    m_tool->OnDragStart(start);
    ASSERT_TRUE(start.handled);
    PointAt(Vec2(46.5f, 24.5f));
    EXPECT_GT(redAt(40, 24), 200) << "the preview reaches the pointer";
    EXPECT_GT(redAt(16, 24), 200);
    EXPECT_EQ(0, redAt(50, 24)) << "and no further";
    EXPECT_NEAR(26.5f, box->CalcAABB().max.x, 1e-4f) << "the entity stays put";
    const input::DragEvent end(ToGUI(Vec2(26.5f, 24.5f)), Vec2(0, 0), ToGUI(Vec2(46.5f, 24.5f)),
                               input::Key::MOUSE_LEFT);
    m_tool->OnDragEnd(end);
    EXPECT_NEAR(46.5f, m_scene.m_selection->CalcAABB().max.x, 1e-3f);
    EXPECT_GT(redAt(40, 24), 200) << "scaled";
}

} // namespace
