#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Image.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "support/CameraView.h"
#include "support/GLWindow.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using app::Background;
using math::Vec2;
using math::Vec4;
using util::String;

// A work directory of its own whose background folder holds what a test puts there, and
// the committed "blank" picture in its texture folder.
class BackgroundTest : public apptest::SceneTest
{
protected:
    BackgroundTest() : m_workDir(Files().GetWorkDir())
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        SetWorkDir(m_scratch.Path() + "/");
        Files().CreateDirectories(Files().GetDataTextureDir());
        Files().WriteTextFile(
            Files().GetDataTextureDir() + "blank.png",
            testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/textures/blank.png")));
    }
    ~BackgroundTest() override
    {
        util::Random::s_nextSeed = m_savedSeed;
        m_sim.m_time = 0;
        m_sim.m_running = false;
        SetWorkDir(m_workDir);
    }

    static util::FileSystem& Files() { return *util::FileSystem::GetInstance(); }
    static void SetWorkDir(const String& dir)
    {
        testing::internal::CaptureStdout();
        try
        {
            Files().SetWorkDir(dir);
        }
        catch (...)
        {
            // Or gtest's own report of the failure would be swallowed too.
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
    }
    static String BackgroundDir() { return Files().GetDataTextureDir() + "background/"; }

    // A picture of side x side pixels of one colour in the background folder.
    static void AddPicture(const String& name, uint32_t side,
                           rendering::ImageRGBA32::Pixel colour = {255, 255, 255, 255})
    {
        const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(side, side));
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                image->GetPixels()(x, y) = colour;
        Files().CreateDirectories(BackgroundDir());
        rendering::PNGManager::GetInstance()->SaveImage(image, true, BackgroundDir() + name);
    }

    // The sides of the textures the handles hold, in order; 0 for none.
    static std::vector<uint32_t> TextureSides(const Background& background)
    {
        std::vector<uint32_t> sides;
        for (const rendering::TextureProxy& handle : background.GetTextures())
        {
            const rendering::TexturePtr texture = rendering::UsableTexture(handle);
            sides.push_back(texture ? texture->GetWidth() : 0);
        }
        return sides;
    }

    testsupport::ScratchDir m_scratch;
    String m_workDir;
    const int m_savedSeed = util::Random::s_nextSeed;
};

// A seeded field: 2500 clouds smallest first, each texture used in turn.
TEST_F(BackgroundTest, TheFieldHoldsTwentyFiveHundredCloudsSmallestFirst)
{
    for (uint32_t side : {2, 3, 5})
        AddPicture("cloud" + std::to_string(side) + ".png", side);
    util::Random::s_nextSeed = 93;
    Background background;
    background.GenerateClouds();

    const Vec2 field = background.GetFieldSize();
    EXPECT_NEAR(1950.4762f, field.x, 1e-3f);
    EXPECT_NEAR(1219.0476f, field.y, 1e-3f);
    const std::vector<Background::Cloud>& clouds = background.GetClouds();
    ASSERT_EQ(2500u, clouds.size());
    std::map<int, int> uses;
    for (size_t i = 0; i < clouds.size(); ++i)
    {
        const Background::Cloud& cloud = clouds[i];
        SCOPED_TRACE("cloud " + std::to_string(i));
        EXPECT_GE(cloud.size, 5);
        EXPECT_LT(cloud.size, 15);
        const float factor = cloud.velocity.x / cloud.size;
        EXPECT_GE(factor, 0.1f - 1e-6f);
        EXPECT_LE(factor, 0.2f + 1e-6f);
        EXPECT_EQ(0, cloud.velocity.y);
        EXPECT_TRUE(cloud.position.x >= 0 && cloud.position.x <= field.x) << cloud.position.x;
        EXPECT_TRUE(cloud.position.y >= 0 && cloud.position.y <= field.y) << cloud.position.y;
        if (i > 0)
        {
            EXPECT_LE(clouds[i - 1].size, cloud.size);
        }
        ++uses[cloud.textureIndex];
    }
    EXPECT_EQ((std::map<int, int>{{0, 834}, {1, 833}, {2, 833}}), uses);

    // The same seed makes the same field.
    util::Random::s_nextSeed = 93;
    Background again;
    again.GenerateClouds();
    EXPECT_EQ(clouds.front().position, again.GetClouds().front().position);
}

// Pictures with the four endings in any case are used; other files, and pictures that fail
// to load, are not; without any the clouds take "blank".
TEST_F(BackgroundTest, TheCloudPicturesAreTheImagesOfTheBackgroundFolder)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, uint32_t>> pictures;
        std::vector<const char*> others;
        std::vector<uint32_t> sides;
    } rows[] = {
        {"no folder", {}, {}, {16}},
        {"three images", {{"a.png", 2}, {"b.tga.png", 3}, {"c.bmp.png", 5}}, {}, {2, 3, 5}},
        {"endings in any case",
         {{"upper.PNG", 2}, {"mixed.Jpg", 3}, {"gif.gif", 4}, {"text.txt", 6}},
         {"broken.png"},
         {2, 3}},
        {"only a broken picture", {}, {"broken.png"}, {16}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const testsupport::ScratchDir work;
        SetWorkDir(work.Path() + "/");
        Files().CreateDirectories(Files().GetDataTextureDir());
        Files().WriteTextFile(
            Files().GetDataTextureDir() + "blank.png",
            testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/textures/blank.png")));
        for (const auto& [name, side] : row.pictures)
            AddPicture(name, side);
        if (!row.others.empty())
            Files().CreateDirectories(BackgroundDir());
        for (const char* name : row.others)
            Files().WriteTextFile(BackgroundDir() + name, "no picture");
        Background background;
        background.SetCloudCount(12);
        background.GenerateClouds();
        std::vector<uint32_t> sides = TextureSides(background);
        std::sort(sides.begin(), sides.end());
        EXPECT_EQ(row.sides, sides);
        SetWorkDir(m_scratch.Path() + "/");
    }
}

// Clouds move by the simulated time alone, and only while it runs forward by at most a
// second; with "drawClouds" off none are made.
TEST_F(BackgroundTest, CloudsDriftWithTheRunningSimulation)
{
    const struct
    {
        const char* name;
        bool running;
        double from;
        double to;
        float moved;
    } rows[] = {
        {"running", true, 3, 3.02, 0.03f},      {"paused", false, 3, 3.02, 0},
        {"time reset", true, 3, 0, 0},          {"a jump of more than a second", true, 3, 4.5, 0},
        {"exactly a second", true, 3, 4, 1.5f}, {"no time", true, 3, 3, 0},
    };
    for (const auto& row : rows)
    {
        Background background;
        background.SetCloudCount(1);
        m_sim.m_time = row.from;
        background.Update(0);
        background.EditClouds()[0] = Background::Cloud{10, Vec2(1, 2), Vec2(1.5f, 0), 0};
        m_sim.m_running = row.running;
        m_sim.m_time = row.to;
        background.Update(0.5f);
        const Vec2 position = background.GetClouds()[0].position;
        EXPECT_NEAR(1 + row.moved, position.x, 1e-5f) << row.name;
        EXPECT_EQ(2, position.y) << row.name;
    }

    Background off;
    off.FindVariable("drawClouds")->SetValue(script::ToObject(false));
    m_sim.m_running = true;
    m_sim.m_time = 0.5;
    off.Update(0.02f);
    EXPECT_TRUE(off.GetClouds().empty());
    EXPECT_TRUE(off.GetTextures().empty());
}

// The calls of a drawing in a 64 x 48 application, with the GL entries recorded.
class BackgroundCallsTest : public BackgroundTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        m_view.SetWindow(kWidth, kHeight);
        Generate(4);
    }
    void TearDown() override { m_recorder.reset(); }

    // A new field whose textures are loaded before the recording starts.
    void Generate(size_t count)
    {
        m_recorder.reset();
        m_background->SetCloudCount(count);
        m_background->GenerateClouds();
        for (const rendering::TextureProxy& handle : m_background->GetTextures())
            handle->Load();
        m_recorder.reset(new renderingtest::GLRecorder);
    }
    int Count(const std::string& prefix) const
    {
        const std::vector<std::string>& calls = m_recorder->Calls();
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call)
                                 { return call.compare(0, prefix.size(), prefix) == 0; }));
    }
    std::string Last(const std::string& prefix) const
    {
        const std::vector<std::string>& calls = m_recorder->Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->compare(0, prefix.size(), prefix) == 0)
                return *it;
        return "";
    }
    void Draw() { m_background->Draw(Vec2(kWidth, kHeight)); }
    // The world point at the middle of the application, through the cloud layer.
    static Vec2 LayerCentre()
    {
        const app::Camera& camera = app::Scene::GetInstance()->GetCamera();
        return math::TransformPointAffine(math::Inverted(camera.GetWorldToGUI()),
                                          Vec2(kWidth / 2, kHeight / 2));
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    // The textures load in a context before the recording starts.
    testsupport::GLWindow m_window;
    testsupport::CameraView m_view;
    const util::SharedPtr<Background> m_background{new Background};
    std::unique_ptr<renderingtest::GLRecorder> m_recorder;
};

// Every push popped, the colour and the binding put back, with and without clouds.
TEST_F(BackgroundCallsTest, TheSkyIsOneQuadAndEveryStackIsBalanced)
{
    const Vec4 kept(0.5f, 0.25f, 0, 1);
    for (const bool clouds : {false, true})
    {
        SCOPED_TRACE(clouds ? "clouds" : "no clouds");
        m_background->FindVariable("drawClouds")->SetValue(script::ToObject(clouds));
        rendering::Renderer::GetInstance()->SetColor(kept);
        m_recorder->Clear();
        Draw();
        if (!clouds)
        {
            EXPECT_EQ(1, Count("Begin"));
        }
        EXPECT_EQ(1, Count("PushAttrib 1048575"));
        EXPECT_EQ(1, Count("PopAttrib"));
        EXPECT_EQ(1, Count("PushMatrix"));
        EXPECT_EQ(1, Count("PopMatrix"));
        EXPECT_EQ(clouds ? 1 : 0, Count("MultMatrixf"));
        EXPECT_EQ(kept, rendering::Renderer::GetInstance()->GetColor());
        EXPECT_EQ("PopMatrix", m_recorder->Calls().back());
        if (clouds)
        {
            EXPECT_EQ("BindTexture 3553 0", Last("BindTexture"));
        }
    }
}

// Clouds within the visible box's full size of its centre, plus half their own, are drawn,
// each with a bind of its own; the others are left out.
TEST_F(BackgroundCallsTest, OnlyCloudsNearTheViewAreDrawn)
{
    const math::BoundingBox2 box = app::Scene::GetInstance()->GetCamera().GetVisibleBox();
    const Vec2 middle = (box.min + box.max) / 2;
    const Vec2 extent = box.max - box.min;
    std::vector<Background::Cloud>& clouds = m_background->EditClouds();
    // Clouds as small as these stay put in the wrap: the field is far larger than the view.
    clouds = {
        {1, middle, Vec2(0, 0), 0},
        {1, middle + Vec2(extent.x + 0.49f, 0), Vec2(0, 0), 0},
        {1, middle + Vec2(0, -extent.y - 0.49f), Vec2(0, 0), 0},
        {1, middle + Vec2(extent.x + 0.51f, 0), Vec2(0, 0), 0},
        {1, middle + Vec2(0, extent.y + 0.51f), Vec2(0, 0), 0},
    };
    Draw();
    EXPECT_EQ(1 + 3, Count("Begin"));
    EXPECT_EQ(3 + 1, Count("BindTexture"));
}

// After a far jump of the view each cloud comes back by at most one field length per axis
// and frame, until the field is centred on the view again.
TEST_F(BackgroundCallsTest, TheFieldCatchesUpWithAFarJumpOneLengthAFrame)
{
    Generate(200);
    const Vec2 field = m_background->GetFieldSize();
    app::Camera& camera = app::Scene::GetInstance()->GetCamera();
    camera.SetPan(Vec2(5.5f * field.x, -3.5f * field.y));
    testsupport::CameraView::Settle();
    const Vec2 centre = LayerCentre();
    for (int frame = 0; frame < 8; ++frame)
    {
        const std::vector<Background::Cloud> before = m_background->GetClouds();
        Draw();
        for (size_t i = 0; i < before.size(); ++i)
        {
            const Vec2 step = m_background->GetClouds()[i].position - before[i].position;
            for (const float moved : {std::abs(step.x / field.x), std::abs(step.y / field.y)})
                ASSERT_TRUE(moved < 1e-3f || std::abs(moved - 1) < 1e-3f)
                    << "frame " << frame << ", cloud " << i << ": " << moved;
        }
    }
    for (const Background::Cloud& cloud : m_background->GetClouds())
    {
        EXPECT_LE(std::abs(cloud.position.x - centre.x), field.x / 2 + 1e-2f);
        EXPECT_LE(std::abs(cloud.position.y - centre.y), field.y / 2 + 1e-2f);
    }
}

// The frame read back from a window.
class BackgroundPixelsTest : public BackgroundTest
{
protected:
    // One GUI unit a pixel over the whole window, y downward.
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kFrame.x, kFrame.y)) << m_window.Failure();
        rendering::SetGLLoaded();
        rendering::ShaderManager::s_shadersOn = false;
        m_view.SetWindow(kFrame.x, kFrame.y);
        m_view.SetAppArea(Vec2(float(kFrame.x), float(kFrame.y)));
        m_window.UseGUIProjection();
        // The scene drawing turns texturing on: what an earlier test left bound would tint
        // the sky.
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        app::App::GetInstance()
            ->FindVariable("drawScaleIndicator")
            ->SetValue(script::ToObject(false));
    }
    void TearDown() override
    {
        app::App::GetInstance()->FindVariable("drawScaleIndicator")->ResetToDefault();
        Sky().FindVariable("cloudOpacity")->ResetToDefault();
        Sky().EditClouds().clear();
        rendering::ShaderManager::s_shadersOn = true;
        // A frame leaves depth writes off, which the next test's clear would obey.
        glDepthMask(GL_TRUE);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static Background& Sky() { return app::App::GetInstance()->GetBackground(); }

    const math::Vec2i kFrame{apptest::kFrameWidth, apptest::kFrameHeight};
    testsupport::GLWindow m_window;
    testsupport::CameraView m_view;
};

TEST_F(BackgroundPixelsTest, AnEmptySceneShowsTheSkyAndAnOpaqueCloudItsSquare)
{
    AddPicture("red.png", 4, {255, 0, 0, 255});
    Sky().GenerateClouds();
    app::Camera& camera = app::Scene::GetInstance()->GetCamera();
    camera.SetZoom(150);
    testsupport::CameraView::Settle();
    const Vec2 middle(kFrame.x / 2, kFrame.y / 2);
    const Vec2 centre = math::TransformPointAffine(math::Inverted(camera.GetWorldToGUI()), middle);
    // 0.2 cloud units: 0.2 x 150 x 0.7 = 21 GUI units, a pixel each.
    const float side = 0.2f;
    const struct
    {
        const char* name;
        float opacity;
        bool cloud;
    } rows[] = {{"no cloud", 1, false}, {"transparent", 0, true}, {"opaque", 1, true}};
    for (const auto& row : rows)
    {
        Sky().FindVariable("cloudOpacity")->SetValue(script::ToObject(row.opacity));
        Sky().EditClouds().clear();
        if (row.cloud)
            Sky().EditClouds().push_back(Background::Cloud{side, centre, Vec2(0, 0), 0});
        app::App::GetInstance()->GetSceneDrawer().Draw(false);
        const apptest::Frame frame = apptest::Frame::Read();
        const bool red = row.cloud && row.opacity > 0;
        for (int y = 0; y < kFrame.y; ++y)
            for (int x = 0; x < kFrame.x; ++x)
            {
                const float dx = std::abs(x + 0.5f - middle.x), dy = std::abs(y + 0.5f - middle.y);
                if (dx > 9.5f && dx < 11.5f)
                    continue;
                if (dy > 9.5f && dy < 11.5f)
                    continue;
                const bool inside = dx < 10.5f && dy < 10.5f;
                // The sky's red, 0.3 x 255 = 76.5, is a tie the GL may round either way.
                const int expected[3] = {red && inside ? 255 : 77, red && inside ? 0 : 102,
                                         red && inside ? 0 : 255};
                for (int channel = 0; channel < 3; ++channel)
                    ASSERT_LE(std::abs(expected[channel] - frame.At(x, y)[channel]),
                              channel == 0 && !(red && inside) ? 1 : 0)
                        << row.name << " at " << x << ", " << y << ": " << frame.Text(x, y);
            }
    }
}

} // namespace
