#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneDrawFixture.h"
#include "app/App.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/SceneDrawer.h"
#include "physics/water/WaterSettings.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "rendering/Shader.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "script/Parser.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/Profiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using apptest::CountCalls;
using math::Vec2;
using math::Vec4;

const int kWidth = 64;
const int kHeight = 48;
// Pixels per metre: the water's radius of 5 cm is four pixels.
const float kZoom = 80;

// One of the three looks of the water without shaders, by "metaWater" and "gpuWater"; the
// soft discs fade between the particles and where a later disc's rim covers an earlier
// disc's centre, the two contoured looks fill their water evenly.
struct Look
{
    const char* name;
    const char* metaWater;
    const char* gpuWater;
    int leastGreenInside;
};
const Look kLooks[] = {
    {"soft discs", "false", "true", 60},
    {"software metaballs", "true", "false", 250},
    {"the field texture", "true", "true", 250},
};

// World (x, y) is the read-back pixel (80 x, 80 y); black sky, opaque green water.
class WaterDrawTest : public apptest::SceneDrawTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        rendering::TextureManager::GetInstance();
        rendering::ShaderManager::s_shadersOn = false;
        apptest::UseView(m_view, kWidth, kHeight, kZoom);
        m_app.SetHovered(false);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        Set(m_app.GetBackground(), "skyColor", "[0, 0, 0, 1]");
        Set("drawScaleIndicator", "false");
        Set("waterColor", "[0, 1, 0, 1]");
    }
    void TearDown() override
    {
        for (const char* name : {"drawScaleIndicator", "waterColor", "metaWater", "gpuWater"})
            m_app.FindVariable(name)->ResetToDefault();
        m_app.GetBackground().FindVariable("skyColor")->ResetToDefault();
        Drawer().DisengagePreviews();
        m_sim.ClearParticles();
        m_scene.GetCamera().Reset();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        rendering::ShaderManager::s_shadersOn = true;
    }

    void Use(const Look& look)
    {
        Set("metaWater", look.metaWater);
        Set("gpuWater", look.gpuWater);
    }

    // A block of n x n particles a radius apart from the corner on.
    std::vector<physics::ParticlePtr> AddBlock(Vec2 corner, int n)
    {
        const float r = physics::g_waterSettings.radius;
        std::vector<physics::ParticlePtr> block;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                block.push_back(MakeParticle(corner + Vec2(float(i) * r, float(j) * r)));
                m_sim.AddParticle(block.back());
            }
        return block;
    }

    // The frame read back, from the lower-left corner.
    static std::vector<unsigned char> Draw()
    {
        Drawer().Draw(false);
        std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static int Channel(const std::vector<unsigned char>& pixels, int x, int y, int c)
    {
        return pixels[size_t(y * kWidth + x) * 4 + c];
    }
    static int Red(const std::vector<unsigned char>& pixels, int x, int y)
    {
        return Channel(pixels, x, y, 0);
    }
    static int Green(const std::vector<unsigned char>& pixels, int x, int y)
    {
        return Channel(pixels, x, y, 1);
    }

    testsupport::LogCapture m_log;
};

// The block spans the pixels 12 to 48 across and 8 to 44 up.
TEST_F(WaterDrawTest, EveryLookFillsTheBlockAndNothingFarOutside)
{
    AddBlock(Vec2(0.15f, 0.1f), 10);
    for (const Look& look : kLooks)
    {
        Use(look);
        const std::vector<unsigned char> frame = Draw();
        for (const auto& [x, y] : {std::pair(30, 26), std::pair(16, 12), std::pair(44, 40)})
        {
            EXPECT_GE(Green(frame, x, y), look.leastGreenInside)
                << look.name << " inside at " << x << ", " << y;
            EXPECT_EQ(0, Red(frame, x, y)) << look.name << " inside at " << x << ", " << y;
        }
        for (const auto& [x, y] : {std::pair(62, 2), std::pair(62, 46), std::pair(1, 24)})
            EXPECT_EQ(0, Green(frame, x, y)) << look.name << " outside at " << x << ", " << y;
    }
}

// One particle at pixel (32, 24): its water reaches 5.5 pixels out, a ring lies between 6.4
// and 8 pixels, the outline of the selected water on the water's edge; all white on green.
TEST_F(WaterDrawTest, SelectedWaterIsRingedOrOutlined)
{
    const physics::ParticlePtr particle = AddBlock(Vec2(0.4f, 0.3f), 1).front();
    for (const bool selected : {false, true})
    {
        if (selected)
            m_scene.m_selection->AddParticle(particle);
        for (const Look& look : kLooks)
        {
            Use(look);
            const std::vector<unsigned char> frame = Draw();
            int red = 0;
            for (int x = 36; x <= 40; ++x)
                red = std::max(red, Red(frame, x, 24));
            if (selected)
                EXPECT_GT(red, 40) << look.name;
            else
                EXPECT_EQ(0, red) << look.name;
            EXPECT_GE(Green(frame, 32, 24), look.leastGreenInside)
                << look.name << (selected ? ", selected" : "");
        }
    }
}

// The copies of a clone being dragged show their water at the offset, the sources theirs.
TEST_F(WaterDrawTest, TheClonePreviewsWaterIsDrawnAtTheOffset)
{
    const app::GroupPtr group(new app::Group("clone"));
    for (const physics::ParticlePtr& particle : AddBlock(Vec2(0.1f, 0.1f), 3))
        group->AddParticle(particle);
    for (const Look& look : kLooks)
    {
        Use(look);
        Drawer().DisengagePreviews();
        const std::vector<unsigned char> before = Draw();
        EXPECT_GE(Green(before, 12, 12), look.leastGreenInside) << look.name;
        EXPECT_EQ(0, Green(before, 44, 28)) << look.name;
        Drawer().m_clonePreview = app::ClonePreview{group, {}, Vec2(0.4f, 0.2f)};
        const std::vector<unsigned char> during = Draw();
        EXPECT_GE(Green(during, 12, 12), look.leastGreenInside) << look.name;
        EXPECT_GE(Green(during, 44, 28), look.leastGreenInside) << look.name;
    }
}

// A translucent body that water cannot pass blanks the field beneath it; the blue box's own
// colour covers half of what lies under it.
TEST_F(WaterDrawTest, TranslucentBodiesThatStopWaterBlankTheFieldUnderThem)
{
    Use(kLooks[2]);
    AddBlock(Vec2(0.15f, 0.1f), 10);
    const struct
    {
        const char* name;
        const char* collideWater;
        int greenUnder;
    } rows[] = {
        {"colliding with water", "true", 0},
        {"letting water through", "false", 128},
    };
    for (const auto& row : rows)
    {
        const auto box = MakeBox(Vec2(0.375f, 0.325f), Vec2(0.1f, 0.1f));
        Set(*box, "color", "[0, 0, 1, 0.5]");
        Set(*box, "collideWater", row.collideWater);
        m_scene.AddEntity(box);
        const std::vector<unsigned char> frame = Draw();
        EXPECT_NEAR(row.greenUnder, Green(frame, 30, 26), 3) << row.name;
        EXPECT_GE(Green(frame, 16, 12), 250) << row.name << " beside the box";
        m_scene.RemoveEntity(box);
    }
}

// Translucent water on the field texture needs the blend colour: core since OpenGL 1.4, before
// that the imaging subset. Without either the water is opaque and the warning comes once.
TEST_F(WaterDrawTest, TranslucentWaterNeedsOpenGL14OrTheImagingSubset)
{
    Use(kLooks[2]);
    AddBlock(Vec2(0.15f, 0.1f), 10);
    static bool s_imaging = false;
    static const char* s_version = nullptr;
    const std::vector<std::string> translucent = {"BlendColor 1 1 1 0.5", "BlendColor 1 1 1 1"};
    const struct
    {
        const char* name;
        const char* version;
        bool imaging;
        const char* color;
        int green;
        bool blends;
        int warnings;
    } rows[] = {
        {"translucent on 1.3 with imaging", "1.3", true, "[0, 1, 0, 0.5]", 128, true, 0},
        {"opaque on 1.3 with imaging", "1.3", true, "[0, 1, 0, 1]", 255, false, 0},
        {"translucent on 1.4 without imaging", "1.4 Mesa", false, "[0, 1, 0, 0.5]", 128, true, 0},
        {"translucent on a compatibility context without imaging",
         "4.5 (Compatibility Profile) Mesa 23.2.1", false, "[0, 1, 0, 0.5]", 128, true, 0},
        {"translucent on 1.3 without imaging", "1.3", false, "[0, 1, 0, 0.5]", 255, false, 1},
        {"translucent without a version text or imaging", nullptr, false, "[0, 1, 0, 0.5]", 255,
         false, 0},
    };
    for (const auto& row : rows)
    {
        m_log.Clear();
        Set("waterColor", row.color);
        s_imaging = row.imaging;
        s_version = row.version;
        const renderingtest::GLRecorder recorder(true);
        rendering::GL().IsSupported = [](const char* name)
        { return s_imaging && std::string(name) == "GL_ARB_imaging"; };
        rendering::GL().GetString = [](unsigned int name)
        {
            return name == GL_VERSION ? reinterpret_cast<const unsigned char*>(s_version)
                                      : rendering::DefaultGL().GetString(name);
        };
        Draw();
        const std::vector<unsigned char> frame = Draw();
        std::vector<std::string> blendColors;
        for (const std::string& call : recorder.Calls())
            if (call.compare(0, 10, "BlendColor") == 0)
                blendColors.push_back(call);
        std::vector<std::string> twice;
        if (row.blends)
            for (int frames = 0; frames < 2; ++frames)
                twice.insert(twice.end(), translucent.begin(), translucent.end());
        EXPECT_EQ(twice, blendColors) << row.name;
        EXPECT_NEAR(row.green, Green(frame, 30, 26), 3) << row.name;
        int warnings = 0;
        for (const util::String& text : m_log.Texts())
            warnings += text.find("Water transparency not supported") != util::String::npos;
        EXPECT_EQ(row.warnings, warnings) << row.name;
    }
}

// On the driver under test (Mesa lists no imaging subset) translucent water lets what lies
// behind it show: a red sky half through green water, and no warning.
TEST_F(WaterDrawTest, TranslucentWaterShowsWhatLiesBehindIt)
{
    Use(kLooks[2]);
    AddBlock(Vec2(0.15f, 0.1f), 10);
    Set(m_app.GetBackground(), "skyColor", "[1, 0, 0, 1]");
    Set("waterColor", "[0, 1, 0, 0.5]");
    Draw();
    const std::vector<unsigned char> frame = Draw();
    EXPECT_NEAR(128, Red(frame, 30, 26), 3);
    EXPECT_NEAR(128, Green(frame, 30, 26), 3);
    EXPECT_EQ(255, Red(frame, 2, 2)) << "the sky beside the water";
    EXPECT_EQ(0, Green(frame, 2, 2)) << "the sky beside the water";
    for (const util::String& text : m_log.Texts())
        EXPECT_EQ(util::String::npos, text.find("Water transparency not supported")) << text;
}

TEST_F(WaterDrawTest, ASceneWithoutWaterRunsNoWaterScope)
{
    const util::Profiler& profiler = *util::Profiler::GetInstance();
    const char* const scopes[] = {"Water", "DrawMetaTex", "Software meta water", "Selected water"};
    for (const Look& look : kLooks)
    {
        Use(look);
        std::vector<int> before;
        for (const char* scope : scopes)
            before.push_back(CountCalls(profiler.GetRoot(), scope));
        Draw();
        for (size_t i = 0; i < std::size(scopes); ++i)
            EXPECT_EQ(before[i], CountCalls(profiler.GetRoot(), scopes[i]))
                << look.name << ": " << scopes[i];
        AddBlock(Vec2(0.3f, 0.3f), 1);
        Draw();
        EXPECT_EQ(before[0] + 1, CountCalls(profiler.GetRoot(), "Water")) << look.name;
        m_sim.ClearParticles();
    }
}

// The laser pens ask many times a frame; the contour is found once between two updates.
TEST_F(WaterDrawTest, TheSurfaceIsFoundOnceBetweenTwoUpdates)
{
    Drawer().Update();
    EXPECT_TRUE(Drawer().GetWaterSurface().empty());
    const std::vector<physics::ParticlePtr> block = AddBlock(Vec2(0.15f, 0.1f), 3);
    Drawer().Update();
    const math::Vec2List first = Drawer().GetWaterSurface();
    ASSERT_FALSE(first.empty());
    const float firstRight =
        std::max_element(first.begin(), first.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; })->x;
    for (const physics::ParticlePtr& particle : block)
        particle->m_pos += Vec2(0.2f, 0);
    const math::Vec2List& again = Drawer().GetWaterSurface();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin(), again.end()));
    Drawer().Update();
    const math::Vec2List& moved = Drawer().GetWaterSurface();
    const float movedRight =
        std::max_element(moved.begin(), moved.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; })->x;
    EXPECT_NEAR(firstRight + 0.2f, movedRight, 0.01f);
}

} // namespace

// The program's "water" pair colours the field: the selected share tinted, the rest in the
// water colour, and no rings.
TEST_F(WaterDrawTest, TheWaterShaderTintsTheSelectedShare)
{
    const rendering::ShaderHandle shipped = Drawer().m_waterShader;
    Drawer().m_waterShader = rendering::ShaderHandle(new util::Mentor<rendering::Shader>(
        []
        {
            const util::String dir = VEXO_SOURCE_DIR "/data/shaders/default/water";
            return new rendering::Shader(testsupport::ReadDiskFile(dir + ".vert"),
                                         testsupport::ReadDiskFile(dir + ".frag"), "water");
        }));
    rendering::ShaderManager::s_shadersOn = true;
    Use(kLooks[2]);
    // A block over the pixels 8 to 28 both ways, and a selected cluster over 40 to 48 across
    // and 24 to 32 up.
    AddBlock(Vec2(0.1f, 0.1f), 6);
    for (const physics::ParticlePtr& particle : AddBlock(Vec2(0.5f, 0.3f), 3))
        m_scene.m_selection->AddParticle(particle);
    const util::Profiler::Node* root = util::Profiler::GetInstance()->GetRoot();
    const int rings = CountCalls(root, "Selected water");
    const std::vector<unsigned char> frame = Draw();
    Drawer().m_waterShader = shipped;
    EXPECT_EQ(rings, CountCalls(root, "Selected water")) << "no rings";
    EXPECT_GE(Green(frame, 44, 28), 250);
    EXPECT_GE(Red(frame, 44, 28), 100) << "the selected water";
    EXPECT_GE(Green(frame, 18, 18), 250);
    EXPECT_EQ(0, Red(frame, 18, 18)) << "the unselected water";
    EXPECT_EQ(0, Green(frame, 62, 46)) << "outside";
}
