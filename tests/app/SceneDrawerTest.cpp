#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneDrawFixture.h"
#include "app/App.h"
#include "app/AppGUI.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/ExtraDraw.h"
#include "app/scene/SceneDrawer.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/KeyEvent.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "script/Parser.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "util/Exception.h"
#include "util/Profiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using apptest::RecordingEntity;
using math::Vec2;
using math::Vec4;
using util::String;

const int kWidth = 64;
const int kHeight = 48;
const int kCtrlKey = 306;

// Fills its box with its colour and keeps what the drawer told it; throws when told to.
class QuadEntity : public RecordingEntity
{
public:
    void Draw(const app::EntityDrawInfo& info) override
    {
        ++draws;
        modes.push_back(info.mode);
        drawnSelected = m_selected;
        drawnHighlighted = m_highlighted;
        if (throws)
            throw BadDataException("a drawing that fails");
        rendering::Renderer::GetInstance()->SetColor(GetColor());
        rendering::GLFunctions& gl = rendering::GL();
        gl.Begin(GL_QUADS);
        gl.Vertex2f(box.min.x, box.min.y);
        gl.Vertex2f(box.max.x, box.min.y);
        gl.Vertex2f(box.max.x, box.max.y);
        gl.Vertex2f(box.min.x, box.max.y);
        gl.End();
    }
    bool HitTest(const Vec2& point) const override
    {
        return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }

    int draws = 0;
    std::vector<int> modes;
    bool drawnSelected = false;
    bool drawnHighlighted = false;
    bool throws = false;
};

using QuadPtr = util::SharedPtr<QuadEntity>;

// Draws one batch of lines as its overlay and counts its overlays.
class LineTool : public app::Tool
{
public:
    void Draw(const app::DrawInfo&) override
    {
        ++draws;
        drawnColor = rendering::Renderer::GetInstance()->GetColor();
        rendering::GL().Begin(GL_LINES);
        rendering::GL().End();
    }
    util::String GetName() const override { return "line"; }
    int draws = 0;
    Vec4 drawnColor;
};

// The tool selected while it lives.
class SelectedTool
{
public:
    SelectedTool() : tool(new LineTool) { app::Tools::GetInstance()->SelectTool(tool); }
    ~SelectedTool()
    {
        app::Tools& tools = *app::Tools::GetInstance();
        tools.SelectTool(tools.GetSketchTool());
    }
    SelectedTool(const SelectedTool&) = delete;
    SelectedTool& operator=(const SelectedTool&) = delete;

    const util::SharedPtr<LineTool> tool;
};

// An RGBA frame read back from the lower-left corner.
struct Pixels
{
    int width = 0;
    std::vector<unsigned char> data;

    static Pixels Read(int width, int height)
    {
        Pixels pixels;
        pixels.width = width;
        pixels.data.resize(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data.data());
        return pixels;
    }
    const unsigned char* At(int x, int y) const { return &data[(size_t(y) * width + x) * 4]; }
    std::string Text(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }
    // A grey of that level, give or take the rounding of one blend.
    bool IsGrey(int x, int y, int level) const
    {
        const unsigned char* p = At(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - level) > 2)
                return false;
        return true;
    }
};

// Whether the pixel holds the colour, give or take a step of rounding.
bool Shows(const Pixels& pixels, int x, int y, const Vec4& color)
{
    const unsigned char* p = pixels.At(x, y);
    const float rgb[3] = {color.x, color.y, color.z};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(rgb[c] * 255 + 0.5f)) > 1)
            return false;
    return true;
}

// A window in which world (x, y) is the pixel (x, y) of the read-back, the application covers
// the window and the camera sees it all. The camera's least zoom is above a pixel a world
// unit: a GUI unit is half a pixel.
class SceneDrawerTest : public apptest::SceneDrawTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        // The scale's label falls back to the default texture where the test has no fonts.
        rendering::TextureManager::GetInstance();
        rendering::ShaderManager::s_shadersOn = false;
        UseView(kWidth, kHeight);
        m_app.SetHovered(false);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        // The scale's bar would cross the pictures; the tests that look for it switch it on.
        Set("drawScaleIndicator", "false");
    }
    void TearDown() override
    {
        for (const char* name :
             {"fadeColor", "fadeScale", "fadeTranslate", "fadeRotate", "drawScaleIndicator"})
            m_app.FindVariable(name)->ResetToDefault();
        Background().FindVariable("skyColor")->ResetToDefault();
        Drawer().m_extraDraw = util::SharedPtr<app::ExtraDraw>();
        m_app.SetHovered(false);
        m_sim.m_running = false;
        m_scene.GetCamera().Reset();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        rendering::ShaderManager::s_shadersOn = true;
    }

    // The application's area, the camera's view and the projection, width x height pixels.
    void UseView(int width, int height, float zoom = 1)
    {
        apptest::UseView(m_view, width, height, zoom);
    }

    static app::Background& Background() { return app::App::GetInstance()->GetBackground(); }

    // A quad of the colour over the box from min to max, in the scene.
    QuadPtr AddQuad(Vec2 min, Vec2 max, Vec4 color, bool inScene = true)
    {
        const QuadPtr quad(new QuadEntity);
        quad->box = math::BoundingBox2(min, max);
        quad->SetColor(color);
        if (inScene)
            m_scene.AddEntity(quad);
        return quad;
    }

    // The log's lines on transforms that cannot be drawn through.
    int Reports() const
    {
        int count = 0;
        for (const String& text : m_log.Texts())
            count += text.find("without an inverse") != String::npos;
        return count;
    }

    static void MovePointer(Vec2 position)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(position, Vec2(0, 0)));
    }

    testsupport::LogCapture m_log;
};

const Vec4 kRed(1, 0, 0, 1);
const Vec4 kGreen(0, 1, 0, 1);

TEST_F(SceneDrawerTest, AnEmptySceneIsSkyEverywhere)
{
    Set(Background(), "skyColor", "[0.2, 0.6, 0.4, 1]");
    Drawer().Draw(false);
    const Pixels frame = Pixels::Read(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_TRUE(Shows(frame, x, y, Vec4(0.2f, 0.6f, 0.4f, 1)))
                << x << ", " << y << ": " << frame.Text(x, y);
}

// A red box of 16 x 16 pixels at the centre: its pixels and no others.
TEST_F(SceneDrawerTest, ABoxCoversItsPixels)
{
    const util::SharedPtr<app::BoxEntity> box = MakeBox(Vec2(32, 24), Vec2(16, 16));
    Vec4 red = kRed;
    box->SetColor(red);
    box->FindVariable("drawBorder")->SetValue(script::Parser::GetInstance()->ExecuteCode("false"));
    m_scene.AddEntity(box);
    Drawer().Draw(false);
    const Pixels frame = Pixels::Read(kWidth, kHeight);
    const Vec4 sky = Background().GetSkyColor();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= 24 && x < 40 && y >= 16 && y < 32;
            ASSERT_TRUE(Shows(frame, x, y, inside ? kRed : sky))
                << x << ", " << y << ": " << frame.Text(x, y);
        }
}

// A red box without a border that counts its drawings.
class CountingBox : public app::BoxEntity
{
public:
    explicit CountingBox(Vec2 center)
        : BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(Vec2(16, 16), center)))
    {
        Vec4 red(1, 0, 0, 1);
        SetColor(red);
        FindVariable("drawBorder")->SetValue(script::Parser::GetInstance()->ExecuteCode("false"));
    }
    void Draw(const app::EntityDrawInfo& info) override
    {
        modes.push_back(info.mode);
        BoxEntity::Draw(info);
    }
    std::vector<int> modes;
};

// Out of view or on a hidden layer an entity is not drawn, unless the transform preview
// shows its group; the preview draws it through its transform.
TEST_F(SceneDrawerTest, CullingKeepsWhatTheViewShowsAndThePreviewsGroup)
{
    const struct
    {
        const char* name;
        Vec2 center;
        bool hiddenLayers;
        bool inPreview;
        bool drawn;
    } rows[] = {
        {"in view", Vec2(16, 16), false, false, true},
        {"touching the view's edge", Vec2(-8, 16), false, false, true},
        {"out of view", Vec2(200, 200), false, false, false},
        {"on a hidden layer", Vec2(16, 16), true, false, false},
        {"out of view in the preview", Vec2(200, 200), false, true, true},
        {"on a hidden layer in the preview", Vec2(16, 16), true, true, true},
    };
    for (const auto& row : rows)
    {
        const util::SharedPtr<CountingBox> box(new CountingBox(row.center));
        m_scene.AddEntity(box);
        if (row.hiddenLayers)
            m_scene.m_filter = app::LayerFilter{0, false};
        // The preview moves the box's centre to the view's.
        const Vec2 shift = Vec2(32, 24) - row.center;
        if (row.inPreview)
            Drawer().m_transformPreview = app::SceneDrawer::TransformPreview{
                MakeGroup({box}), math::Mat3(1, 0, shift.x, 0, 1, shift.y, 0, 0, 1)};
        Drawer().Draw(false);
        const Pixels frame = Pixels::Read(kWidth, kHeight);
        const std::vector<int> modes =
            row.drawn ? std::vector<int>{row.inPreview ? 1 : 0} : std::vector<int>();
        EXPECT_EQ(modes, box->modes) << row.name;
        // The drawer hands it over; a box on a hidden layer then hides itself.
        if (row.inPreview && !row.hiddenLayers)
        {
            EXPECT_TRUE(Shows(frame, 32, 24, kRed)) << row.name << ": " << frame.Text(32, 24);
        }
        EXPECT_TRUE(Drawer().m_visibleEntities.empty()) << row.name;
        Drawer().DisengagePreviews();
        m_scene.m_filter = app::LayerFilter();
        m_scene.RemoveEntity(box);
    }
}

TEST_F(SceneDrawerTest, ALaterEntityCoversAnEarlierOne)
{
    AddQuad(Vec2(8, 8), Vec2(40, 40), kRed);
    AddQuad(Vec2(24, 8), Vec2(56, 40), kGreen);
    Drawer().Draw(false);
    const Pixels frame = Pixels::Read(kWidth, kHeight);
    EXPECT_TRUE(Shows(frame, 16, 24, kRed)) << frame.Text(16, 24);
    EXPECT_TRUE(Shows(frame, 32, 24, kGreen)) << frame.Text(32, 24);
    EXPECT_TRUE(Shows(frame, 48, 24, kGreen)) << frame.Text(48, 24);
}

// A bordered circle without shaders draws its fill and then its border disc at one depth,
// the border only where the fill left the depth buffer: every frame must start from a
// cleared depth buffer, or the circle goes in the next frame.
TEST_F(SceneDrawerTest, EveryFrameClearsTheDepthBuffer)
{
    const util::SharedPtr<app::CircleEntity> circle = MakeCircle(Vec2(32, 24), 16);
    Vec4 red = kRed;
    circle->SetColor(red);
    circle->FindVariable("drawCake")->SetValue(script::Parser::GetInstance()->ExecuteCode("false"));
    m_scene.AddEntity(circle);
    for (int frame = 0; frame < 3; ++frame)
    {
        Drawer().Draw(false);
        const Pixels pixels = Pixels::Read(kWidth, kHeight);
        EXPECT_TRUE(Shows(pixels, 32, 24, kRed))
            << "frame " << frame << ": " << pixels.Text(32, 24);
    }
}

// The pointer on a selected entity that is also the source of a clone being dragged.
TEST_F(SceneDrawerTest, HighlightAndSelectionFollowThePointerTheSimulationAndTheClone)
{
    const struct
    {
        const char* name;
        bool pointerOverApp;
        bool running;
        bool cloning;
        bool ctrl;
        bool highlightedBefore;
        bool selected;
        bool highlighted;
    } rows[] = {
        {"stopped, the pointer on it", true, false, false, false, false, true, true},
        {"running, the pointer on it", true, true, false, false, true, true, false},
        {"the pointer over a window keeps a highlight", false, false, false, false, true, true,
         true},
        {"the pointer over a window keeps none", false, false, false, false, false, true, false},
        {"running, the pointer over a window", false, true, false, false, true, true, true},
        {"cloned without Ctrl", true, false, true, false, false, false, true},
        {"cloned with Ctrl", true, false, true, true, false, true, true},
    };
    const QuadPtr source = AddQuad(Vec2(8, 8), Vec2(24, 24), kRed);
    m_scene.m_selection->Add(source);
    MovePointer(math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), Vec2(16, 16)));
    for (const auto& row : rows)
    {
        m_app.SetHovered(row.pointerOverApp);
        m_sim.m_running = row.running;
        source->m_highlighted = row.highlightedBefore;
        const QuadPtr copy = AddQuad(Vec2(8, 8), Vec2(24, 24), kGreen, false);
        if (row.cloning)
            Drawer().m_clonePreview =
                app::SceneDrawer::ClonePreview{MakeGroup({source}), {copy}, Vec2(30, 0)};
        const QuadPtr extra = AddQuad(Vec2(40, 8), Vec2(56, 24), kGreen, false);
        extra->m_selected = true;
        Drawer().m_extraDraw.Reset(new app::ExtraDraw);
        Drawer().m_extraDraw->m_entities.push_back(extra);
        input::KeyEvent press(kCtrlKey, 0, true, Vec2());
        input::KeyEvent release(kCtrlKey, 0, false, Vec2());
        if (row.ctrl)
            input::Input::GetInstance()->FireKeyEvent(press);
        Drawer().Draw(false);
        if (row.ctrl)
            input::Input::GetInstance()->FireKeyEvent(release);
        EXPECT_EQ(row.selected, source->drawnSelected) << row.name;
        EXPECT_EQ(row.highlighted, source->drawnHighlighted) << row.name;
        EXPECT_EQ(std::vector<int>{3}, extra->modes) << row.name;
        EXPECT_FALSE(extra->drawnSelected) << row.name;
        EXPECT_EQ(row.cloning ? std::vector<int>{2} : std::vector<int>(), copy->modes) << row.name;
        EXPECT_EQ(row.cloning, copy->drawnSelected) << row.name;
        Drawer().DisengagePreviews();
    }
}

// The calls of a frame in a fake 64 x 48 viewport, without a window.
class SceneDrawerCallsTest : public SceneDrawerTest
{
protected:
    void SetUp() override
    {
        SceneDrawerTest::SetUp();
        // Its texture is made anew for the fake viewport, and goes with the fakes.
        Drawer().m_fadeTexture->Unload();
        m_recorder.reset(new renderingtest::GLRecorder);
        rendering::GL().GetIntegerv = [](unsigned int name, int* values)
        {
            if (name != GL_VIEWPORT)
                return;
            const int viewport[4] = {0, 0, kWidth, kHeight};
            std::copy(viewport, viewport + 4, values);
        };
    }
    void TearDown() override
    {
        Drawer().m_fadeTexture->Unload();
        m_recorder.reset();
        SceneDrawerTest::TearDown();
    }

    // The calls of the frame's steps, in order.
    std::vector<std::string> Steps() const
    {
        static const char* const kSteps[] = {
            "Clear",       "DepthMask", "PushAttrib",       "PopAttrib",  "PushMatrix",
            "PopMatrix",   "Enable",    "Disable",          "BlendFunc",  "DepthFunc",
            "MultMatrixf", "LineWidth", "PointSize",        "Translatef", "Rotatef",
            "Scalef",      "Begin",     "CopyTexSubImage2D"};
        std::vector<std::string> steps;
        for (const std::string& call : m_recorder->Calls())
            for (const char* step : kSteps)
                if (call.compare(0, call.find(' '), step) == 0)
                    steps.push_back(call);
        return steps;
    }
    int Count(const std::string& prefix) const
    {
        const std::vector<std::string>& calls = m_recorder->Calls();
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call)
                                 { return call.compare(0, prefix.size(), prefix) == 0; }));
    }

    static std::string Call(const char* name, std::initializer_list<unsigned int> arguments)
    {
        std::string text = name;
        for (unsigned int argument : arguments)
            text += " " + std::to_string(argument);
        return text;
    }
    static std::string Number(float value) { return renderingtest::GLRecorder::Number(value); }

    std::unique_ptr<renderingtest::GLRecorder> m_recorder;
};

// Two entities: each one depth step of 1 / (2 + 5) above the last, the sky and the entities
// blended, the tool's overlay in an attribute scope of its own, every push popped.
TEST_F(SceneDrawerCallsTest, AFrameRunsItsStepsInOrder)
{
    AddQuad(Vec2(8, 8), Vec2(24, 24), kRed);
    AddQuad(Vec2(30, 8), Vec2(40, 24), kGreen);
    const SelectedTool selected;
    Set("drawScaleIndicator", "false");
    rendering::Renderer::GetInstance()->SetColor(kRed);
    Drawer().Draw(false);
    EXPECT_EQ(1, selected.tool->draws);
    EXPECT_EQ(Vec4(1, 1, 1, 1), selected.tool->drawnColor);
    EXPECT_EQ(kRed, rendering::Renderer::GetInstance()->GetColor());
    const std::string step = "Translatef 0 0 " + Number(1.0f / 7);
    const std::string blend = Call("BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // Every group, as GL's own header has it (GLEW's differs).
    const std::string all = "PushAttrib 4294967295";
    const std::string quad = Call("Begin", {GL_QUADS});
    const std::vector<std::string> expected = {
        "DepthMask 1",
        Call("Clear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}),
        "DepthMask 0",
        all,
        "PushMatrix",
        Call("Enable", {GL_TEXTURE_2D}),
        Call("Enable", {GL_BLEND}),
        "BlendFunc 1 1",
        Call("Enable", {GL_BLEND}),
        blend,
        "PushMatrix", // the background
        "PushAttrib 1048575",
        quad, // the sky
        Call("Enable", {GL_BLEND}),
        blend,
        "MultMatrixf *", // the clouds' layer, none made yet
        Call("Enable", {GL_TEXTURE_2D}),
        Call("Disable", {GL_BLEND}),
        "PopAttrib",
        "PopMatrix",
        "DepthMask 1",
        "MultMatrixf *",
        "LineWidth 3",
        "PointSize 3",
        Call("Enable", {GL_BLEND}),
        blend,
        Call("Disable", {GL_DEPTH_TEST}),
        Call("DepthFunc", {GL_LESS}),
        step,
        quad,
        step,
        quad,
        step,
        Call("Disable", {GL_DEPTH_TEST}),
        all,
        Call("Begin", {GL_LINES}), // the tool's overlay
        "PopAttrib",
        "PopMatrix",
        "PopAttrib",
    };
    EXPECT_EQ(expected, Steps());
}

// The fade quad needs a colour; the capture also a frame on screen.
TEST_F(SceneDrawerCallsTest, TheFadeTrailIsDrawnAndCapturedOnlyWhenItHasAColour)
{
    const struct
    {
        const char* name;
        const char* fadeColor;
        bool thumbnail;
        int quads;
        int captures;
    } rows[] = {
        {"black", "[0, 0, 0]", false, 0, 0},
        {"black thumbnail", "[0, 0, 0]", true, 0, 0},
        {"coloured", "[0.5, 0, 0]", false, 1, 1},
        {"coloured thumbnail", "[0, 0, 0.5]", true, 1, 0},
    };
    for (const auto& row : rows)
    {
        Set("fadeColor", row.fadeColor);
        m_recorder->Clear();
        Drawer().Draw(row.thumbnail);
        EXPECT_EQ(row.quads, Count("Rotatef")) << row.name;
        EXPECT_EQ(row.captures, Count("CopyTexSubImage2D")) << row.name;
        if (row.captures)
        {
            EXPECT_EQ(1, Count(Call("CopyTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 0, 0}) + " " +
                               std::to_string(kWidth) + " " + std::to_string(kHeight)))
                << row.name;
        }
    }
}

// Scaled about the application's centre, after the turn and the shift: the texture's
// viewport part over the whole area, its top row at the top.
TEST_F(SceneDrawerCallsTest, TheFadeQuadMapsTheLastViewportOverTheArea)
{
    Set("fadeColor", "[1, 0.5, 0.25]");
    Set("fadeScale", "[0.5, 2]");
    Set("fadeTranslate", "[3, 4]");
    Set("fadeRotate", "10");
    Drawer().Draw(false);
    const std::vector<std::string>& calls = m_recorder->Calls();
    const auto rotate = std::find(calls.begin(), calls.end(), "Rotatef 10 0 0 1");
    ASSERT_NE(calls.end(), rotate);
    const std::string u = Number(float(kWidth) / 2048), v = Number(float(kHeight) / 2048);
    const std::string w = Number(m_app.GetSize().x), h = Number(m_app.GetSize().y);
    const std::string halfW = Number(m_app.GetSize().x / 2), halfH = Number(m_app.GetSize().y / 2);
    const std::vector<std::string> expected = {"Translatef 3 4 0",
                                               "Translatef " + halfW + " " + halfH + " 0",
                                               "Rotatef 10 0 0 1",
                                               "Scalef 0.5 2 1",
                                               "Translatef -" + halfW + " -" + halfH + " 0",
                                               Call("Begin", {GL_QUADS}),
                                               "TexCoord2f 0 " + v,
                                               "Vertex2f 0 0",
                                               "TexCoord2f 0 0",
                                               "Vertex2f 0 " + h,
                                               "TexCoord2f " + u + " 0",
                                               "Vertex2f " + w + " " + h,
                                               "TexCoord2f " + u + " " + v,
                                               "Vertex2f " + w + " 0",
                                               "End"};
    const auto first = rotate - 2;
    EXPECT_EQ(expected, std::vector<std::string>(first, first + long(expected.size())));
    EXPECT_EQ("Color4fv 1 0.5 0.25 1", *(first - 2));
}

// The bar ends 32 units from the area's lower right corner, 100 m long at this zoom less a
// line's width; a thumbnail has none.
TEST_F(SceneDrawerCallsTest, TheScaleIndicatorIsDrawnOnScreenOnly)
{
    const struct
    {
        const char* name;
        const char* drawScaleIndicator;
        bool thumbnail;
        int bars;
    } rows[] = {
        {"on screen", "true", false, 1},
        {"thumbnail", "true", true, 0},
        {"switched off", "false", false, 0},
    };
    for (const auto& row : rows)
    {
        Set("drawScaleIndicator", row.drawScaleIndicator);
        m_recorder->Clear();
        Drawer().Draw(row.thumbnail);
        EXPECT_EQ(row.bars, Count(Call("Begin", {GL_LINES}))) << row.name;
    }
    Set("drawScaleIndicator", "true");
    m_recorder->Clear();
    Drawer().Draw(false);
    const float px = m_app.GetPixelSize();
    ASSERT_GT(10 * m_app.GetCentimeter(), 100);
    ASSERT_LT(10 * m_app.GetCentimeter(), 1000);
    const math::Vec2 end = m_app.GetSize() - math::Vec2(32, 32);
    const float startX = end.x - (100 - 3 * px) / px;
    const std::vector<std::string>& calls = m_recorder->Calls();
    const auto bar = std::find(calls.begin(), calls.end(), Call("Begin", {GL_LINES}));
    ASSERT_NE(calls.end(), bar);
    EXPECT_EQ("Vertex2f " + Number(end.x) + " " + Number(end.y), bar[3]);
    EXPECT_EQ("Vertex2f " + Number(startX) + " " + Number(end.y), bar[4]);
    EXPECT_EQ("End", bar[7]);
}

// A viewport of 2560 x 1440 takes a texture of 4096 x 2048, whose viewport part the quad
// spans and the capture fills.
TEST_F(SceneDrawerCallsTest, AWideViewportHasItsWholeFrameKept)
{
    rendering::GL().GetIntegerv = [](unsigned int name, int* values)
    {
        if (name != GL_VIEWPORT)
            return;
        const int viewport[4] = {0, 0, 2560, 1440};
        std::copy(viewport, viewport + 4, values);
    };
    Set("fadeColor", "[1, 1, 1]");
    Drawer().Draw(false);
    const std::string u = Number(2560.0f / 4096), v = Number(1440.0f / 2048);
    EXPECT_EQ(1, Count("TexCoord2f 0 " + v));
    EXPECT_EQ(1, Count("TexCoord2f " + u + " " + v));
    EXPECT_EQ(1, Count(Call("TexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 4096, 2048})));
    EXPECT_EQ(1, Count(Call("CopyTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 0, 0, 2560, 1440})));
}

// A failing entity leaves the matrices, the attributes, the colour and the profiler as the
// frame found them.
TEST_F(SceneDrawerCallsTest, AFailingEntityLeavesEveryStackBalanced)
{
    AddQuad(Vec2(8, 8), Vec2(24, 24), kRed);
    AddQuad(Vec2(30, 8), Vec2(40, 24), kGreen)->throws = true;
    m_scene.m_selection->Add(m_scene.m_entityList.back());
    Drawer().m_transformPreview =
        app::SceneDrawer::TransformPreview{m_scene.m_selection, math::Mat3()};
    const Vec4 before(0.25f, 0.5f, 0.75f, 1);
    rendering::Renderer::GetInstance()->SetColor(before);
    EXPECT_THROW(Drawer().Draw(false), BadDataException);
    EXPECT_EQ(Count("PushMatrix"), Count("PopMatrix"));
    EXPECT_EQ(Count("PushAttrib"), Count("PopAttrib"));
    EXPECT_EQ(before, rendering::Renderer::GetInstance()->GetColor());
    EXPECT_EQ(util::Profiler::GetInstance()->GetRoot(),
              util::Profiler::GetInstance()->GetCurrent());
    EXPECT_TRUE(Drawer().m_visibleEntities.empty());
    Drawer().DisengagePreviews();
}

// A white square drawn once, over a half-transparent black sky: the next frame holds it
// again, shrunk towards the centre and dimmed by the sky drawn over it.
class FadeTest : public SceneDrawerTest
{
protected:
    void SetUp() override
    {
        SceneDrawerTest::SetUp();
        Set("fadeColor", "[1, 1, 1]");
        Set("fadeScale", "[0.95, 0.95]");
        Set(Background(), "skyColor", "[0, 0, 0, 0.5]");
    }

    // The frame with the square, then the frame after it, read back.
    Pixels TwoFrames(int width, int height, Vec2 min, Vec2 max)
    {
        UseView(width, height);
        // A trail of earlier tests' frames would show.
        Drawer().m_fadeTexture->ForceLoad();
        const QuadPtr square = AddQuad(min, max, Vec4(1, 1, 1, 1));
        Drawer().Draw(false);
        EXPECT_EQ("255 255 255", Pixels::Read(width, height).Text(int(min.x) + 2, int(min.y) + 2));
        m_scene.RemoveEntity(square);
        Drawer().Draw(false);
        return Pixels::Read(width, height);
    }
};

// The square spans x from 12 to 52; its copy 0.95 times as wide about x = 32 from 13 to 51.
TEST_F(FadeTest, TheLastFrameComesBackSmallerAndDimmer)
{
    const Pixels next = TwoFrames(kWidth, kHeight, Vec2(12, 4), Vec2(52, 44));
    const struct
    {
        int x;
        int grey;
    } rows[] = {{12, 0}, {14, 128}, {32, 128}, {50, 128}, {52, 0}};
    for (const auto& row : rows)
        EXPECT_TRUE(next.IsGrey(row.x, 24, row.grey))
            << "x = " << row.x << ": " << next.Text(row.x, 24);
}

// Wider than 2048 pixels: the copy of a square near the right edge lands where the scale
// about the centre puts it, from x = 2344 to 2439. The killer planes at x = 1000 and beyond
// would cover it: the scene is emptied of them first.
TEST_F(FadeTest, AViewportWiderThan2048PixelsKeepsItsTrail)
{
    if (!GLEW_ARB_framebuffer_object)
        GTEST_SKIP() << "no frame buffer objects";
    m_scene.RemoveAllEntities();
    const int width = 2560, height = 64;
    GLuint framebuffer = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    const Pixels next = TwoFrames(width, height, Vec2(2400, 8), Vec2(2500, 56));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &framebuffer);
    UseView(kWidth, kHeight);
    const struct
    {
        int x;
        int grey;
    } rows[] = {{2340, 0}, {2346, 128}, {2400, 128}, {2436, 128}, {2445, 0}, {2490, 0}};
    for (const auto& row : rows)
        EXPECT_TRUE(next.IsGrey(row.x, 32, row.grey))
            << "x = " << row.x << ": " << next.Text(row.x, 32);
}

// Counts its drawings: a window over the application.
class CountingComponent : public gui::Component
{
public:
    CountingComponent() : gui::Component(gui::LayoutPtr()) {}
    void DrawComp() override { ++draws; }
    int draws = 0;
};

// A preview scaled to nothing cannot be drawn through: its entities are left out while the
// rest of the frame and the windows over it are drawn, and the log says so once. Two pixels a
// world unit, so that the scale's bar is drawn in GUI units of a pixel.
TEST_F(SceneDrawerTest, APreviewScaledToNothingLeavesOnlyItsOwnEntitiesOut)
{
    UseView(kWidth, kHeight, 2);
    const QuadPtr scaled = AddQuad(Vec2(4, 4), Vec2(12, 12), kRed);
    const QuadPtr other = AddQuad(Vec2(20, 4), Vec2(28, 12), kGreen);
    const QuadPtr extra = AddQuad(Vec2(12, 15), Vec2(20, 20), kRed, false);
    const math::Mat3 nothing(0, 0, 0, 0, 0, 0, 0, 0, 1);
    Drawer().m_transformPreview = app::SceneDrawer::TransformPreview{MakeGroup({scaled}), nothing};
    Drawer().m_extraDraw.Reset(new app::ExtraDraw);
    Drawer().m_extraDraw->m_entities.push_back(extra);
    Drawer().m_extraDraw->m_transform = nothing;
    const util::SharedPtr<CountingComponent> window(new CountingComponent);
    m_app.AddChild(window);
    // The menu bar's panel would cover the small frame.
    m_app.GetGUI().RemoveChild(gui::ComponentPtr(m_app.GetGUI().GetMenuBar().Get()));
    const SelectedTool selected;
    Set("drawScaleIndicator", "true");
    m_log.Clear();
    for (int frame = 0; frame < 2; ++frame)
    {
        EXPECT_NO_THROW(m_app.Draw()) << "frame " << frame;
        const Pixels pixels = Pixels::Read(kWidth, kHeight);
        EXPECT_TRUE(Shows(pixels, 16, 16, Background().GetSkyColor())) << pixels.Text(16, 16);
        EXPECT_TRUE(Shows(pixels, 48, 16, kGreen)) << pixels.Text(48, 16);
        // The scale's bar, 32 units above the lower edge.
        EXPECT_TRUE(Shows(pixels, 10, 32, Vec4(1, 1, 1, 1))) << pixels.Text(10, 32);
    }
    EXPECT_EQ(0, scaled->draws);
    EXPECT_EQ(0, extra->draws);
    EXPECT_EQ(2, other->draws);
    EXPECT_EQ(2, window->draws);
    EXPECT_EQ(2, selected.tool->draws);
    EXPECT_EQ(2, Reports()) << "one line for each preview";
    // Drawable again, then scaled to nothing again: one line more.
    Drawer().m_transformPreview->transform = math::Mat3();
    m_app.Draw();
    EXPECT_EQ(1, scaled->draws);
    Drawer().m_transformPreview->transform = nothing;
    m_app.Draw();
    EXPECT_EQ(3, Reports());
    m_app.RemoveChild(window);
    Drawer().DisengagePreviews();
    m_app.GetGUI().AddChild(gui::ComponentPtr(m_app.GetGUI().GetMenuBar().Get()));
}

} // namespace
