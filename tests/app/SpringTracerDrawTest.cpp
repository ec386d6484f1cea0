#include "rendering/GLTestHelpers.h"

#include "DrawFrame.h"

#include "app/App.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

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

// Drawing in world units of one pixel from the lower-left corner, black behind, with the
// program's "line" shader and white pictures under the names springs, pens and laser pens draw.
class SpringTracerDrawTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        apptest::InstallShaders({"line"});
        apptest::InstallWhitePictures(WorkDir() + "data/textures/", {"spring", "spring_attachment",
                                                                     "tracer", "ring", "laserpen"});
        m_view.MapWorldToPixels(kWidth, kHeight);
        m_window.UsePixelProjection();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        glColor4f(1, 1, 1, 1);
        Clear();
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        TextureWorkDirTest::TearDown();
    }

    static void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Grey behind, so that added light and an entity's own colour both show.
    static void ClearGrey()
    {
        glClearColor(0.25f, 0.25f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static app::EntityDrawInfo Info(bool shaders)
    {
        app::EntityDrawInfo info;
        info.pixelSize = 1;
        info.useShaders = shaders;
        return info;
    }
    static physics::GeomPtr BoxAt(Vec2 center)
    {
        return physics::GeomPtr(new physics::Box(Vec2(2, 2), center));
    }
    // Draws and checks that the GL state came back as it was.
    static void DrawChecked(app::Entity& entity, const app::EntityDrawInfo& info,
                            const std::string& what)
    {
        const apptest::GLState before = apptest::GLState::Read();
        const Vec4 cached = rendering::Renderer::GetInstance()->GetColor();
        entity.Draw(info);
        EXPECT_EQ(before.Text(), apptest::GLState::Read().Text()) << what;
        EXPECT_EQ(cached, rendering::Renderer::GetInstance()->GetColor()) << what;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << what;
    }

    testsupport::LogCapture m_log;
    testsupport::CameraView m_view;
};

TEST_F(SpringTracerDrawTest, SpringsAndPensLeaveTheGLStateAsTheyFoundIt)
{
    const app::SpringEntityPtr spring(new app::SpringEntity(6));
    spring->m_geoms[0] = BoxAt(Vec2(8, 24));
    spring->m_geoms[1] = BoxAt(Vec2(56, 24));
    spring->m_worldPos[0] = Vec2(8, 24);
    spring->m_worldPos[1] = Vec2(56, 24);
    spring->Reconnect();
    Vec4 green(0, 1, 0, 1);
    spring->SetColor(green);

    const app::TracerEntityPtr pen(new app::TracerEntity(8));
    pen->SetGeom(BoxAt(Vec2(32, 10)), Vec2(0, 0));
    pen->SetColor(green);
    pen->m_lastStepTime = 1;
    for (int i = 0; i < 10; ++i)
        pen->m_trail.push_back({0.1 * i, Vec2(4 + 5.0f * i, 40), Vec2(0, 1)});

    for (const bool shaders : {true, false})
        for (const bool selected : {false, true})
            for (app::Entity* entity :
                 {static_cast<app::Entity*>(spring.Get()), static_cast<app::Entity*>(pen.Get())})
            {
                const std::string what = std::string(shaders ? "shaders" : "fixed pipeline") +
                                         (selected ? ", selected " : ", ") +
                                         entity->GetReflectedName();
                entity->m_selected = selected;
                Clear();
                DrawChecked(*entity, Info(shaders), what);
                const Frame frame = Frame::Read();
                const int y = entity == spring.Get() ? 24 : 10;
                EXPECT_GT(frame.pixels[size_t((y * kWidth + 32) * 4 + 1)], 200) << what;
            }
}

// A red ribbon along y = 24 whose newest point is at the right: the red read back falls from
// right to left as the points age, and nothing lies left of the first faded point.
TEST_F(SpringTracerDrawTest, TheRibbonFadesAlongTheTrail)
{
    const app::TracerEntityPtr pen(new app::TracerEntity(10));
    pen->SetGeom(BoxAt(Vec2(56, 42)), Vec2(0, 0));
    Vec4 red(1, 0, 0, 1);
    pen->SetColor(red);
    pen->m_lastStepTime = 1.5;
    // x from 8 to 60, ages from 1.3 s to 0 at fadeTime 1.5; before them the first faded
    // point, at x = 4, and one older still.
    pen->m_trail.push_back({-0.2, Vec2(0, 24), Vec2(0, 1)});
    pen->m_trail.push_back({-0.1, Vec2(4, 24), Vec2(0, 1)});
    for (int i = 0; i <= 13; ++i)
        pen->m_trail.push_back({0.2 + 0.1 * i, Vec2(8 + 4.0f * i, 24), Vec2(0, 1)});
    for (const bool shaders : {true, false})
    {
        SCOPED_TRACE(shaders ? "shaders" : "fixed pipeline");
        Clear();
        pen->Draw(Info(shaders));
        const Frame frame = Frame::Read();
        int previous = 256;
        for (int x : {58, 48, 36, 24, 12})
        {
            EXPECT_LT(frame.Red(x, 24), previous) << "at x " << x;
            previous = frame.Red(x, 24);
        }
        EXPECT_GT(frame.Red(58, 24), 200);
        // Alpha 1 - age / 1.5: 0.6 at x = 36, 0.6 s old.
        EXPECT_NEAR(255 * 0.6, frame.Red(36, 24), 12);
        EXPECT_EQ(0, frame.Red(2, 24)) << "beyond the first faded point";
        EXPECT_EQ(0, frame.Red(36, 32)) << "outside the ribbon";
    }
}

// A dark red pen of size 16 at (12, 24) facing +x: its body from x = 4 to 20, its beam from
// x = 20 on, 1.6 wide (a laser width of 0.2 per half length), fading over 40 units. The beam
// adds pure red at the colour's value to the grey; the body is the pen's own colour; the blending,
// the colour, the matrix and the texture come back as they were.
TEST_F(SpringTracerDrawTest, ThePenDrawsItsBodyAndAnAddedBeamAndRestoresTheState)
{
    const physics::GeomPtr carrier(new physics::Box(Vec2(2, 2), Vec2(12, 24)));
    const app::LaserPenEntityPtr pen(new app::LaserPenEntity(16));
    pen->SetGeom(carrier, Vec2(0, 0));
    Vec4 darkRed(0.5f, 0, 0, 1);
    pen->SetColor(darkRed);
    pen->m_fadeDist = 40;
    app::App::GetInstance()->GetSceneDrawer().Update();
    for (const bool shaders : {true, false})
        for (const bool selected : {false, true})
        {
            const std::string what = std::string(shaders ? "shaders" : "fixed pipeline") +
                                     (selected ? ", selected" : "");
            pen->m_selected = selected;
            ClearGrey();
            const apptest::GLState before = apptest::GLState::Read();
            GLint source = 0, destination = 0;
            glGetIntegerv(GL_BLEND_SRC, &source);
            glGetIntegerv(GL_BLEND_DST, &destination);
            const Vec4 cached = rendering::Renderer::GetInstance()->GetColor();
            pen->Draw(Info(shaders));
            EXPECT_EQ(before.Text(), apptest::GLState::Read().Text()) << what;
            EXPECT_EQ(cached, rendering::Renderer::GetInstance()->GetColor()) << what;
            GLint sourceAfter = 0, destinationAfter = 0;
            glGetIntegerv(GL_BLEND_SRC, &sourceAfter);
            glGetIntegerv(GL_BLEND_DST, &destinationAfter);
            EXPECT_EQ(source, sourceAfter) << what;
            EXPECT_EQ(destination, destinationAfter) << what;
            EXPECT_TRUE(glIsEnabled(GL_BLEND)) << what;
            EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << what;

            const Frame frame = Frame::Read();
            EXPECT_EQ("128 0 0", frame.Text(12, 24)) << what << ": the body in the pen's colour";
            // Alpha (1 - 4 / 40) 0.5 of full red on top of the grey's 64, added; the shader
            // softens the edges of a beam this narrow.
            EXPECT_NEAR(64 + 255 * 0.45, frame.Red(24, 24), shaders ? 40 : 12)
                << what << ": the beam";
            EXPECT_EQ(64, frame.At(24, 24)[1]) << what << ": light is added to what lies below";
            EXPECT_GT(frame.Red(36, 24), frame.Red(56, 24)) << what << ": the beam fades";
            EXPECT_EQ(64, frame.Red(36, 30)) << what << ": nothing beside the beam";
            EXPECT_EQ(64, frame.Red(1, 24)) << what << ": nothing behind the pen";
            // The outline 1.6 wide, up to 1.6 off the body: from y = 28 to 29.6.
            EXPECT_EQ(selected, frame.At(12, 29)[1] > 100) << what << ": the selection outline";
        }
}

// A hidden pen draws nothing at all.
TEST_F(SpringTracerDrawTest, APenTheLayerFilterHidesDrawsNothing)
{
    const physics::GeomPtr carrier(new physics::Box(Vec2(2, 2), Vec2(12, 24)));
    carrier->SetCollideSet(2);
    const app::LaserPenEntityPtr pen(new app::LaserPenEntity(16));
    pen->SetGeom(carrier, Vec2(0, 0));
    Vec4 red(1, 0, 0, 1);
    pen->SetColor(red);
    app::Scene& scene = *app::Scene::GetInstance();
    const app::LayerFilter shown = scene.m_filter;
    scene.m_filter.mask = 1;
    ClearGrey();
    pen->Draw(Info(false));
    scene.m_filter = shown;
    const Frame frame = Frame::Read();
    EXPECT_EQ(64, frame.Red(12, 24));
    EXPECT_EQ(64, frame.Red(30, 24));
}

} // namespace
