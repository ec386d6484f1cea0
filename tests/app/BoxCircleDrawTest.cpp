#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/CircleDrawing.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/scene/Camera.h"
#include "gui/LookAndFeel.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureFixture.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "util/Profiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using rendering::ShaderManager;
using util::String;

using apptest::Frame;
using apptest::GLState;
const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

// Drawing in a 64 x 48 window where the camera and the projection agree: world units are
// pixels times the scale, (0, 0) at the lower-left corner. The work directory holds the
// program's shaders and a 2 x 2 picture of four colours.
class BoxCircleDrawTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        Files()->CreateDirectories(ShaderManager::GetShaderDir());
        for (const char* name : {"line", "box", "boxTextured", "circle", "circleTextured"})
            for (const char* ending : {".vert", ".frag"})
                Files()->WriteTextFile(
                    ShaderManager::GetShaderDir() + name + ending,
                    testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/shaders/default/") +
                                              name + ending));
        apptest::InstallFont();
        gui::LookAndFeel::s_instance = nullptr;
        Files()->CreateDirectories(WorkDir() + "data/textures");
        rendering::PNGManager::GetInstance()->SaveImage(FourColours(), true,
                                                        WorkDir() + "data/textures/four.png");
        app::s_circleTexture.Reset(nullptr);
        app::s_cakeTexture.Reset(nullptr);
        app::CircleEntity::CreateTextures();
        UseScale(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LESS);
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        glColor4f(1, 1, 1, 1);
        Clear();
    }
    void TearDown() override
    {
        // Each shader has every uniform its entity sets.
        for (const String& text : m_log.Texts())
            EXPECT_EQ(String::npos, text.find("not found in shader")) << text;
        glDisable(GL_BLEND);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        app::s_circleTexture.Reset(nullptr);
        app::s_cakeTexture.Reset(nullptr);
        App()->FindVariable("borderWidth")->ResetToDefault();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        gui::LookAndFeel::s_instance = nullptr;
        TextureWorkDirTest::TearDown();
    }

    static app::App* App() { return app::App::GetInstance(); }

    // Pixels per world unit, for the camera and the modelview alike; the camera sees the
    // window unless the application's area is given larger (in pixels).
    void UseScale(float scale, Vec2 view = Vec2(kWidth, kHeight))
    {
        m_view.MapWorldToPixels(kWidth, kHeight, scale);
        m_view.SetAppArea(view);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(scale, scale, 1);
    }
    static void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static Frame Read() { return Frame::Read(); }
    // The border width in pixels at a scale of one.
    static void SetBorderPixels(float pixels)
    {
        App()
            ->FindVariable("borderWidth")
            ->SetValue(script::ToObject(pixels / App()->GetCentimeter()));
    }
    static void Assign(app::Entity& entity, const String& name, const String& code)
    {
        entity.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    static app::EntityDrawInfo Info(bool shaders, float pixelSize = 1)
    {
        app::EntityDrawInfo info;
        info.useShaders = shaders;
        info.pixelSize = pixelSize;
        return info;
    }
    // Red, green, blue and white from the lower left, row by row.
    static rendering::ImageRGBA32Ptr FourColours()
    {
        rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(2, 2));
        image->GetPixels()(0, 0) = rendering::ImageRGBA32::Pixel(255, 0, 0, 255);
        image->GetPixels()(1, 0) = rendering::ImageRGBA32::Pixel(0, 255, 0, 255);
        image->GetPixels()(0, 1) = rendering::ImageRGBA32::Pixel(0, 0, 255, 255);
        image->GetPixels()(1, 1) = rendering::ImageRGBA32::Pixel(255, 255, 255, 255);
        return image;
    }
    // Draws and checks that the GL state came back as it was.
    static void DrawChecked(app::Entity& entity, const app::EntityDrawInfo& info,
                            const std::string& what)
    {
        const GLState before = GLState::Read();
        const math::Vec4 cached = rendering::Renderer::GetInstance()->GetColor();
        entity.Draw(info);
        const GLState after = GLState::Read();
        EXPECT_EQ(before.Text(), after.Text()) << what;
        EXPECT_EQ(cached, rendering::Renderer::GetInstance()->GetColor()) << what;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << what;
    }
    static int ProfilerCalls(const char* name)
    {
        return apptest::CountCalls(util::Profiler::GetInstance()->GetRoot(), name);
    }
    static util::SharedPtr<app::BoxEntity> MakeBox(Vec2 center, Vec2 size, math::Vec4 color,
                                                   bool border)
    {
        const util::SharedPtr<app::BoxEntity> box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, center))));
        box->SetColor(color);
        Assign(*box, "drawBorder", border ? "true" : "false");
        return box;
    }
    static util::SharedPtr<app::CircleEntity> MakeCircle(Vec2 center, float radius,
                                                         math::Vec4 color, bool border)
    {
        const util::SharedPtr<app::CircleEntity> circle(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(radius, center))));
        circle->SetColor(color);
        Assign(*circle, "drawBorder", border ? "true" : "false");
        return circle;
    }

    testsupport::LogCapture m_log;
    testsupport::CameraView m_view;
};

// The values a drawn border pixel of a red entity may have: half its red, opaque.
bool IsBorderRed(const Frame& frame, int x, int y)
{
    return frame.Red(x, y) > 110 && frame.Red(x, y) < 145;
}

// A three-pixel border is three pixels wide on the shader path and on the fixed pipeline.
TEST_F(BoxCircleDrawTest, ABorderedBoxShowsThreeBorderPixels)
{
    SetBorderPixels(3);
    for (const bool shaders : {true, false})
    {
        SCOPED_TRACE(shaders ? "shader" : "fixed pipeline");
        Clear();
        const auto box = MakeBox(Vec2(32, 24), Vec2(20, 16), math::Vec4(1, 0, 0, 1), true);
        DrawChecked(*box, Info(shaders), "bordered box");
        const Frame frame = Read();
        EXPECT_EQ(0, frame.Red(21, 24));
        EXPECT_EQ(0, frame.Red(42, 24));
        for (const int x : {22, 23, 24, 39, 40, 41})
            EXPECT_TRUE(IsBorderRed(frame, x, 24)) << x << ": " << frame.Text(x, 24);
        for (const int x : {25, 32, 38})
            EXPECT_EQ(255, frame.Red(x, 24)) << x;
        for (const int y : {16, 17, 18, 29, 30, 31})
            EXPECT_TRUE(IsBorderRed(frame, 32, y)) << y << ": " << frame.Text(32, y);
        EXPECT_EQ(255, frame.Red(32, 19));
    }
}

// No visible fill, no border, no text and no ruler: not a single GL call, nothing drawn.
TEST_F(BoxCircleDrawTest, AnInvisibleEntityDrawsNothing)
{
    const util::SharedPtr<app::Entity> entities[] = {
        MakeBox(Vec2(32, 24), Vec2(20, 16), math::Vec4(1, 0, 0, 0), false),
        MakeCircle(Vec2(32, 24), 10, math::Vec4(1, 0, 0, 0), false),
    };
    for (const util::SharedPtr<app::Entity>& entity : entities)
        for (const bool shaders : {true, false})
        {
            renderingtest::GLRecorder recorder(true);
            entity->Draw(Info(shaders));
            EXPECT_TRUE(recorder.Calls().empty())
                << entity->GetReflectedName() << ", shaders " << shaders << ": "
                << testing::PrintToString(recorder.Calls());
        }
    const Frame frame = Read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(0, frame.Red(x, y)) << x << ", " << y;
}

// A box no wider or no higher than two borders is border all over.
TEST_F(BoxCircleDrawTest, ABoxOfAtMostTwoBordersIsAllBorder)
{
    SetBorderPixels(3);
    const struct
    {
        const char* name;
        Vec2 size;
    } rows[] = {{"six pixels wide", Vec2(6, 20)}, {"six pixels high", Vec2(20, 6)}};
    for (const auto& row : rows)
        for (const bool shaders : {true, false})
        {
            SCOPED_TRACE(std::string(row.name) + (shaders ? ", shader" : ", fixed pipeline"));
            Clear();
            const auto box = MakeBox(Vec2(32, 24), row.size, math::Vec4(1, 0, 0, 1), true);
            DrawChecked(*box, Info(shaders), row.name);
            const Frame frame = Read();
            const int x0 = 32 - int(row.size.x) / 2, y0 = 24 - int(row.size.y) / 2;
            for (int y = y0; y < y0 + int(row.size.y); ++y)
                for (int x = x0; x < x0 + int(row.size.x); ++x)
                    ASSERT_TRUE(IsBorderRed(frame, x, y))
                        << x << ", " << y << ": " << frame.Text(x, y);
        }
}

// Text shows even on a box whose body is invisible: the body's quad is drawn, the glyphs in
// "textColor" hang from its top edge.
TEST_F(BoxCircleDrawTest, TextShowsOnAnInvisibleBox)
{
    for (const bool shaders : {true, false})
    {
        SCOPED_TRACE(shaders ? "shader" : "fixed pipeline");
        Clear();
        const auto box = MakeBox(Vec2(32, 24), Vec2(60, 40), math::Vec4(1, 0, 0, 0), false);
        Assign(*box, "text", "\"WWWW\"");
        Assign(*box, "textScale", "12");
        Assign(*box, "textColor", "[0, 1, 0, 1]");
        DrawChecked(*box, Info(shaders), "text");
        const Frame frame = Read();
        int inked = 0, elsewhere = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const bool lit = frame.At(x, y)[1] > 128 && frame.Red(x, y) == 0;
                (y >= 32 && y < 44 && x >= 2 ? inked : elsewhere) += lit;
                EXPECT_EQ(0, frame.Red(x, y)) << x << ", " << y;
            }
        EXPECT_GT(inked, 20) << "glyph pixels in the top line";
        EXPECT_EQ(0, elsewhere) << "nothing below the first line";
    }
}

// On the fixed pipeline a textured, bordered box is the texture over the whole box and then
// its outline by the line routine, never the frame strip.
TEST_F(BoxCircleDrawTest, ATexturedBorderedBoxGetsAnOutlineNotAFrame)
{
    SetBorderPixels(3);
    const auto box = MakeBox(Vec2(32.5f, 24.5f), Vec2(20, 20), math::Vec4(1, 1, 1, 1), true);
    Assign(*box, "texture", "\"four.png\"");
    box->FitTexture();
    ShaderManager::s_shadersOn = false;
    const int linesBefore = ProfilerCalls("DrawLine");
    renderingtest::GLRecorder recorder(true);
    DrawChecked(*box, Info(false), "textured bordered box");
    EXPECT_EQ(linesBefore + 1, ProfilerCalls("DrawLine"));
    int quads = 0, strips = 0;
    for (const std::string& call : recorder.Calls())
    {
        quads += call == "Begin " + std::to_string(GL_QUADS);
        strips += call == "Begin " + std::to_string(GL_TRIANGLE_STRIP);
    }
    EXPECT_EQ(1, quads) << "one quad for the whole box";
    EXPECT_EQ(1, strips) << "the outline's band, no frame";
    const Frame frame = Read();
    EXPECT_EQ("255 0 0", frame.Text(27, 19)) << "the texture inside the outline";
}

// With the circle textures, a border at least as wide as the radius leaves the disc in the
// border colour: the inner square of radius <= 0 is not drawn.
TEST_F(BoxCircleDrawTest, ABorderWiderThanTheRadiusLeavesABorderColouredDisc)
{
    SetBorderPixels(12);
    for (const bool drawCake : {true, false})
    {
        SCOPED_TRACE(drawCake ? "with the cake" : "without the cake");
        Clear();
        const auto circle = MakeCircle(Vec2(32, 24), 10, math::Vec4(1, 0, 0, 1), true);
        Assign(*circle, "drawCake", drawCake ? "true" : "false");
        DrawChecked(*circle, Info(true), "bordered circle");
        const Frame frame = Read();
        for (const Vec2 p : {Vec2(32, 24), Vec2(38, 24), Vec2(26, 24), Vec2(32, 30)})
            EXPECT_TRUE(IsBorderRed(frame, int(p.x), int(p.y)))
                << p.x << ", " << p.y << ": " << frame.Text(int(p.x), int(p.y));
        EXPECT_EQ(0, frame.Red(32, 40));
    }
}

// The fitted texture covers the box once: each quarter shows its own texel.
TEST_F(BoxCircleDrawTest, AFittedTextureMapsTheImageOnce)
{
    const struct
    {
        int x;
        int y;
        const char* color;
    } texels[] = {
        {27, 19, "255 0 0"}, {37, 19, "0 255 0"}, {27, 29, "0 0 255"}, {37, 29, "255 255 255"}};
    for (const bool shaders : {true, false})
    {
        SCOPED_TRACE(shaders ? "shader" : "fixed pipeline");
        Clear();
        const auto box = MakeBox(Vec2(32.5f, 24.5f), Vec2(20, 20), math::Vec4(0, 0, 0, 1), false);
        Assign(*box, "texture", "\"four.png\"");
        box->FitTexture();
        ASSERT_EQ(math::Vec4(1, 1, 1, 1), box->GetColor());
        DrawChecked(*box, Info(shaders), "textured box");
        const Frame frame = Read();
        for (const auto& texel : texels)
            EXPECT_EQ(texel.color, frame.Text(texel.x, texel.y)) << texel.x << ", " << texel.y;
        EXPECT_EQ("0 0 0", frame.Text(20, 24)) << "nothing beside the box";
    }
}

// A fitted texture on a circle shows each texel in its quarter, by the shader and by the fans;
// the texture switches the cake off.
TEST_F(BoxCircleDrawTest, ATexturedCircleShowsItsFittedImage)
{
    const struct
    {
        int x;
        int y;
        const char* color;
    } texels[] = {
        {24, 16, "255 0 0"}, {40, 16, "0 255 0"}, {24, 32, "0 0 255"}, {40, 32, "255 255 255"}};
    for (const bool shaders : {true, false})
    {
        SCOPED_TRACE(shaders ? "shader" : "triangle fans");
        Clear();
        const auto circle = MakeCircle(Vec2(32.5f, 24.5f), 16, math::Vec4(0, 0, 0, 1), false);
        Assign(*circle, "texture", "\"four.png\"");
        circle->FitTexture();
        DrawChecked(*circle, Info(shaders), "textured circle");
        const Frame frame = Read();
        for (const auto& texel : texels)
            EXPECT_EQ(texel.color, frame.Text(texel.x, texel.y)) << texel.x << ", " << texel.y;
        EXPECT_EQ("0 0 0", frame.Text(2, 2)) << "nothing outside the disc";
    }
}

// The wedge shows the border colour on the local +x axis, whichever way the circle is drawn,
// and turns with the circle.
TEST_F(BoxCircleDrawTest, TheCakeWedgeSitsOnLocalXAndTurnsWithTheBody)
{
    int depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    const struct
    {
        const char* name;
        bool shaders;
        float alpha;
        bool circleTextures;
    } rows[] = {
        {"the circle textures", true, 1, true},
        {"the shader", true, 0.999f, true},
        {"triangle fans", false, 1, false},
    };
    for (const auto& row : rows)
    {
        if (!row.circleTextures)
        {
            app::s_circleTexture.Reset(nullptr);
            app::s_cakeTexture.Reset(nullptr);
        }
        if (row.name == std::string("triangle fans") && depthBits == 0)
        {
            ADD_FAILURE() << "no depth buffer for the fans";
            continue;
        }
        for (const float angle : {0.0f, float(M_PI / 2)})
        {
            SCOPED_TRACE(std::string(row.name) + ", angle " + std::to_string(angle));
            Clear();
            const auto circle = MakeCircle(Vec2(32, 24), 18, math::Vec4(0, 1, 0, row.alpha), false);
            circle->GetGeom()->SetAngle(angle);
            DrawChecked(*circle, Info(row.shaders), row.name);
            const Frame frame = Read();
            const bool turned = angle != 0;
            const int wedgeX = turned ? 32 : 44, wedgeY = turned ? 36 : 24;
            const int bodyX = turned ? 44 : 32, bodyY = turned ? 24 : 36;
            const int wedgeGreen = frame.At(wedgeX, wedgeY)[1];
            EXPECT_TRUE(wedgeGreen > 110 && wedgeGreen < 145) << frame.Text(wedgeX, wedgeY);
            EXPECT_GT(frame.At(bodyX, bodyY)[1], 250) << frame.Text(bodyX, bodyY);
            EXPECT_GT(frame.At(32 - 12, 24)[1], 250) << "the opposite side";
            EXPECT_EQ("0 0 0", frame.Text(32, 44)) << "outside the disc";
        }
    }
}

// The ruler of a box lower than a quarter unit: ticks hang from the top edge every tenth of
// the unit, the long one as long as the box is high, the others half that.
TEST_F(BoxCircleDrawTest, ARulerOnALowBoxHasTicksAsLongAsTheBoxIsHigh)
{
    // 200 pixels a metre: three screen centimetres are half a metre, the unit 1 m.
    UseScale(200, Vec2(1e5f, 1e5f));
    ShaderManager::s_shadersOn = false;
    const auto box = MakeBox(Vec2(1, 0), Vec2(2, 0.1f), math::Vec4(0, 0, 1, 1), false);
    Assign(*box, "ruler", "true");
    renderingtest::GLRecorder recorder(true);
    box->Draw(Info(false, 1.0f / 200));
    std::vector<std::pair<Vec2, Vec2>> ticks;
    const std::vector<std::string>& calls = recorder.Calls();
    const auto vertex = [](const std::string& call)
    {
        std::istringstream words(call);
        std::string name;
        Vec2 v;
        words >> name >> v.x >> v.y;
        return v;
    };
    for (size_t i = 0; i + 2 < calls.size(); ++i)
        if (calls[i] == "Begin " + std::to_string(GL_LINE_STRIP))
            ticks.push_back({vertex(calls[i + 1]), vertex(calls[i + 2])});
    ASSERT_EQ(19u, ticks.size());
    for (size_t k = 0; k < ticks.size(); ++k)
    {
        const int i = int(k) + 1;
        const float length = i == 10 ? 0.1f : 0.05f;
        EXPECT_NEAR(float(i) * 0.1f - 1, ticks[k].first.x, 1e-6) << "tick " << i;
        EXPECT_NEAR(0.05f, ticks[k].first.y, 1e-6) << "tick " << i;
        EXPECT_EQ(ticks[k].first.x, ticks[k].second.x) << "tick " << i;
        EXPECT_NEAR(0.05f - length, ticks[k].second.y, 1e-6) << "tick " << i;
    }
}

// A 1 km ruled ground seen at 200 pixels a metre: only the ticks in view are emitted, and the
// picture is the one of the whole ruler.
TEST_F(BoxCircleDrawTest, ARulerEmitsOnlyTheTicksInViewAndLooksTheSame)
{
    const float scale = 200;
    const auto ground = MakeBox(Vec2(0.16f, 0), Vec2(1000, 0.4f), math::Vec4(0, 0, 1, 1), false);
    Assign(*ground, "ruler", "true");
    for (const bool shaders : {true, false})
    {
        SCOPED_TRACE(shaders ? "shader" : "fixed pipeline");
        ShaderManager::s_shadersOn = shaders;
        // The camera alone decides what is clipped: the modelview stays.
        const auto draw = [&](Vec2 view, float left)
        {
            UseScale(scale, view);
            m_view.ShowInPixels(math::Mat3(scale, 0, -left * scale, 0, -scale, kHeight, 0, 0, 1));
            Clear();
            const int before = ProfilerCalls("DrawLine");
            ground->Draw(Info(shaders, 1 / scale));
            return std::make_pair(ProfilerCalls("DrawLine") - before, Read());
        };
        const auto whole = draw(Vec2(1e6f, 1e6f), -600);
        const auto clipped = draw(Vec2(kWidth, kHeight), 0);
        EXPECT_EQ(9999, whole.first);
        EXPECT_LE(clipped.first, 6);
        EXPECT_GE(clipped.first, 1);
        ASSERT_EQ(whole.second.pixels.size(), clipped.second.pixels.size());
        int differing = 0;
        for (size_t i = 0; i < whole.second.pixels.size(); ++i)
            differing += whole.second.pixels[i] != clipped.second.pixels[i];
        EXPECT_EQ(0, differing);
    }
}

std::string MatrixText(const math::Mat3& m)
{
    std::ostringstream text;
    for (float value : m.m)
        text << value << " ";
    return text.str();
}

// Fitting maps the image once onto a box and its shorter side across a circle's diameter; a
// second fit changes nothing, and without a usable texture only the colour changes.
TEST_F(BoxCircleDrawTest, FittingATextureSetsTheTextureMatrix)
{
    rendering::ImageRGBA32Ptr wide(new rendering::ImageRGBA32(4, 2));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            wide->GetPixels()(x, y) = rendering::ImageRGBA32::Pixel(255, 255, 255, 255);
    rendering::PNGManager::GetInstance()->SaveImage(wide, true,
                                                    WorkDir() + "data/textures/wide.png");
    const auto box = MakeBox(Vec2(3, 4), Vec2(2, 1), math::Vec4(1, 0, 0, 0.5f), false);
    const auto circle = MakeCircle(Vec2(3, 4), 2, math::Vec4(1, 0, 0, 0.5f), false);
    const struct
    {
        const char* name;
        app::GeomEntity* entity;
        const char* texture;
        math::Mat3 matrix;
    } rows[] = {
        {"a 2 x 1 box", box.Get(), "four.png", math::Mat3(0.5f, 0, 0.5f, 0, 1, 0.5f, 0, 0, 1)},
        {"a 2:1 texture on a circle of radius 2", circle.Get(), "wide.png",
         math::Mat3(0.125f, 0, 0.5f, 0, 0.25f, 0.5f, 0, 0, 1)},
        {"a texture that does not load", box.Get(), "missing.png", math::Mat3()},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.entity->FindVariable("textureMatrix")->SetValue(script::ToObject(math::Mat3()));
        Assign(*row.entity, "texture", String("\"") + row.texture + "\"");
        for (int fit = 0; fit < 2; ++fit)
        {
            row.entity->FitTexture();
            EXPECT_EQ(math::Vec4(1, 1, 1, 0.5f), row.entity->GetColor());
            EXPECT_EQ(MatrixText(row.matrix),
                      MatrixText(script::ObjectToValue<math::Mat3>(
                          row.entity->FindVariable("textureMatrix")->GetValue())))
                << "fit " << fit;
        }
    }
    // The diameter spans the middle half of the texture's width and its whole height.
    const math::Mat3 m = rows[1].matrix;
    EXPECT_FLOAT_EQ(0.25f, math::TransformPointAffine(m, Vec2(-2, 0)).x);
    EXPECT_FLOAT_EQ(0.75f, math::TransformPointAffine(m, Vec2(2, 0)).x);
    EXPECT_FLOAT_EQ(0, math::TransformPointAffine(m, Vec2(0, -2)).y);
    EXPECT_FLOAT_EQ(1, math::TransformPointAffine(m, Vec2(0, 2)).y);
}

} // namespace
