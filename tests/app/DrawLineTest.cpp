#include "rendering/GLTestHelpers.h"

#include "DrawFrame.h"

#include "app/App.h"
#include "app/entities/DrawLine.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "app/undo/Undoer.h"
#include "rendering/Renderer.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/ShaderManager.h"
#include "script/Parser.h"
#include "support/Contours.h"
#include "support/FailureText.h"
#include "support/LogCapture.h"
#include "util/Profiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec2List;
using rendering::ShaderManager;
using testsupport::Contour;
using util::String;

using apptest::Frame;

const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

// A vertex of the strip as the GL table saw it, with the texture coordinate given before it.
struct StripVertex
{
    Vec2 position;
    Vec2 texture;
};

// Drawing in a window with one unit a pixel from the lower-left corner, white on black with
// the standard blend, in a work directory that holds the program's "line" shader.
class DrawLineTest : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        apptest::InstallShaders({"line"});
        m_window.UsePixelProjection();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        WorkDirTest::TearDown();
    }

    // The vertices of the drawing's strips, while the calls still reach GL.
    static std::vector<StripVertex> Record(const std::function<void()>& draw)
    {
        renderingtest::GLRecorder recorder(true);
        draw();
        std::vector<StripVertex> vertices;
        Vec2 texture(NAN, NAN);
        for (const std::string& call : recorder.Calls())
        {
            std::istringstream words(call);
            std::string name;
            Vec2 value;
            words >> name >> value.x >> value.y;
            if (name == "TexCoord2f")
                texture = value;
            else if (name == "Vertex2f")
                vertices.push_back({value, texture});
        }
        return vertices;
    }

    static std::vector<std::string> BeginCalls(const std::function<void()>& draw)
    {
        renderingtest::GLRecorder recorder(true);
        draw();
        std::vector<std::string> begins;
        for (const std::string& call : recorder.Calls())
            if (call.rfind("Begin", 0) == 0)
                begins.push_back(call);
        return begins;
    }

    static int DrawLineCalls()
    {
        for (const util::Profiler::Node* node : util::Profiler::GetInstance()->GetRoot()->children)
            if (String(node->name) == "DrawLine")
                return node->calls;
        return 0;
    }

    testsupport::GLWindow m_window;
};

std::string Text(const Vec2& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

// What a drawing helper must leave as it found it.
struct GLState
{
    int program;
    int attribDepth;
    float color[4];
    float lineWidth;
    bool blend;

    static GLState Read()
    {
        GLState state;
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &state.attribDepth);
        glGetFloatv(GL_CURRENT_COLOR, state.color);
        glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
        state.blend = glIsEnabled(GL_BLEND);
        return state;
    }
    std::string Text() const
    {
        std::ostringstream text;
        text << "program " << program << ", attribute depth " << attribDepth << ", colour "
             << color[0] << " " << color[1] << " " << color[2] << " " << color[3] << ", line width "
             << lineWidth << ", blend " << blend;
        return text.str();
    }
};

// Nothing reaches GL, not even the profiler, for fewer than two points, whatever the path.
TEST_F(DrawLineTest, FewerThanTwoPointsDrawNothing)
{
    const int callsBefore = DrawLineCalls();
    for (const bool shaders : {true, false})
        for (const Vec2List& points : {Vec2List(), Contour({Vec2(20, 20)})})
            for (const bool closed : {false, true})
            {
                ShaderManager::s_shadersOn = shaders;
                EXPECT_TRUE(BeginCalls([&] { app::DrawLine(points, closed, true, 1, 9); }).empty())
                    << points.size() << " points, shaders " << shaders << ", closed " << closed;
            }
    EXPECT_EQ(callsBefore, DrawLineCalls());
    const Frame frame = Frame::Read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(0, frame.Red(x, y)) << x << ", " << y;
}

// The strip is one pixel wider than the line, and the shader shades its outer half pixels at
// half cover: a line three pixels wide covers four rows, the outer two half.
TEST_F(DrawLineTest, AStraightLineCoversItsWidthAndOnePixelMore)
{
    const struct
    {
        const char* name;
        // World units a pixel, set as a scale of the modelview matrix.
        float pixelSize;
        Vec2 from, to;
        float width;
        bool vertical;
    } rows[] = {
        {"horizontal", 1, Vec2(8, 20), Vec2(56, 20), 3, false},
        {"vertical", 1, Vec2(20, 8), Vec2(20, 40), 3, true},
        {"backwards", 1, Vec2(56, 20), Vec2(8, 20), 3, false},
        {"half a unit a pixel", 0.5f, Vec2(4, 10), Vec2(28, 10), 1.5f, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        glClear(GL_COLOR_BUFFER_BIT);
        const int callsBefore = DrawLineCalls();
        glPushMatrix();
        glScalef(1 / row.pixelSize, 1 / row.pixelSize, 1);
        app::DrawLine(Contour({row.from, row.to}), false, false, row.pixelSize, row.width);
        glPopMatrix();
        EXPECT_EQ(callsBefore + 1, DrawLineCalls());
        const Frame frame = Frame::Read();
        // Along the line pixels 8 to 55 (20 to 39 upright), across it 18 to 21.
        const int along = row.vertical ? 32 : 48;
        for (int a = 7; a <= 8 + along; ++a)
            for (int across = 17; across <= 22; ++across)
            {
                const int value = row.vertical ? frame.Red(across, a) : frame.Red(a, across);
                const bool onLine = a >= 8 && a < 8 + along;
                const std::string where =
                    std::to_string(a) + " along, " + std::to_string(across) + " across";
                if (!onLine || across == 17 || across == 22)
                    EXPECT_EQ(0, value) << where;
                else if (across == 18 || across == 21)
                    EXPECT_NEAR(128, value, 8) << where;
                else
                    EXPECT_EQ(255, value) << where;
            }
    }
}

// A joint at a turn meets both edges at half the strip width: a miter of h / cos(turn / 2)
// from the corner, or a bevel of six vertices once that reaches beyond one strip width
// (turns of more than 120 degrees). Straight on and turning back need neither.
TEST_F(DrawLineTest, ATurnGetsAMiterUpTo120DegreesAndABevelBeyond)
{
    const Vec2 corner(32, 24);
    const float width = 11;
    const float strip = 12, h = 6;
    const struct
    {
        const char* name;
        float turnDegrees;
        bool bevel;
    } rows[] = {
        {"straight on", 0, false},
        {"a quarter turn left", 90, false},
        {"a quarter turn right", -90, false},
        {"115 degrees left", 115, false},
        {"125 degrees left", 125, true},
        {"150 degrees left", 150, true},
        {"150 degrees right", -150, true},
        {"turning back", 180, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const float turn = row.turnDegrees * float(M_PI) / 180;
        const Vec2 out =
            row.turnDegrees == 180 ? Vec2(-1, 0) : Vec2(std::cos(turn), std::sin(turn));
        const Vec2List points = Contour({corner - Vec2(20, 0), corner, corner + 20 * out});
        const std::vector<StripVertex> vertices =
            Record([&] { app::DrawLine(points, false, false, 1, width); });
        ASSERT_EQ(row.bevel ? 10u : 6u, vertices.size());
        const std::vector<StripVertex> joint(vertices.begin() + 2, vertices.end() - 2);
        // Across the strip from 0 on the right edge to the strip width on the left.
        const std::vector<float> across = row.bevel
                                              ? std::vector<float>{0, strip, strip, 0, 0, strip}
                                              : std::vector<float>{0, strip};
        const float reach =
            row.bevel || row.turnDegrees == 180 ? h : h / std::cos(std::fabs(turn) / 2);
        for (size_t i = 0; i < joint.size(); ++i)
        {
            EXPECT_EQ(across[i], joint[i].texture.x) << "vertex " << i;
            EXPECT_EQ(strip, joint[i].texture.y) << "vertex " << i;
            EXPECT_NEAR(reach, (joint[i].position - corner).Length(), 1e-3f)
                << "vertex " << i << " at " << Text(joint[i].position);
        }
        // The miter's two points lie on the bisector, on either side of the corner.
        if (!row.bevel)
        {
            EXPECT_NEAR(0, (joint[0].position + joint[1].position - 2 * corner).Length(), 1e-3f);
        }
    }
}

// What the two joints look like: the outer corner of a quarter turn is filled to its point,
// that of a sharp turn is cut off at the corner.
TEST_F(DrawLineTest, TheMiterFillsTheOuterCornerAndTheBevelCutsIt)
{
    const struct
    {
        const char* name;
        Vec2 next;
        // A pixel well inside the wedge that a miter would fill beyond both edges.
        int wedgeX, wedgeY;
        bool filled;
    } rows[] = {
        {"a quarter turn", Vec2(40, 40), 44, 6, true},
        {"150 degrees", Vec2(40 - 17.32f, 20), 46, 11, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        glClear(GL_COLOR_BUFFER_BIT);
        app::DrawLine(Contour({Vec2(10, 10), Vec2(40, 10), row.next}), false, false, 1, 11);
        const Frame frame = Frame::Read();
        EXPECT_EQ(255, frame.Red(20, 10)) << "on the first edge";
        EXPECT_EQ(row.filled ? 255 : 0, frame.Red(row.wedgeX, row.wedgeY));
    }
}

// A closed line wraps its neighbours around and repeats its first joint to close the strip;
// a doubled two-point line folds back on itself.
TEST_F(DrawLineTest, AClosedLineEndsWithItsFirstJointAgain)
{
    const Vec2List square = Contour({Vec2(16, 8), Vec2(48, 8), Vec2(48, 40), Vec2(16, 40)});
    const std::vector<StripVertex> vertices =
        Record([&] { app::DrawLine(square, true, false, 1, 11); });
    ASSERT_EQ(10u, vertices.size());
    // The first point's joint meets the last edge: a miter at the lower-left corner.
    EXPECT_EQ(Text(Vec2(10, 2)), Text(vertices[0].position));
    EXPECT_EQ(Text(Vec2(22, 14)), Text(vertices[1].position));
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Text(vertices[i].position), Text(vertices[8 + i].position)) << i;
        EXPECT_EQ(Text(vertices[i].texture), Text(vertices[8 + i].texture)) << i;
    }
    const Frame frame = Frame::Read();
    for (const auto& [x, y] : {std::pair{12, 3}, {51, 3}, {51, 44}, {12, 44}})
        EXPECT_EQ(255, frame.Red(x, y)) << "corner " << x << ", " << y;
    EXPECT_EQ(0, frame.Red(32, 24)) << "the middle";

    const std::vector<StripVertex> doubled = Record(
        [&] {
            app::DrawLine(Contour({Vec2(8, 20), Vec2(56, 20)}), true, false, 1, 3);
        });
    ASSERT_EQ(6u, doubled.size());
    EXPECT_EQ(Text(Vec2(8, 22)), Text(doubled[0].position));
    EXPECT_EQ(Text(Vec2(56, 18)), Text(doubled[2].position));
}

// Without a usable "line" shader the line is a plain line strip, or with the inside flag a
// band of the full width on the left of the direction of travel, inside a counter-clockwise
// contour.
TEST_F(DrawLineTest, WithoutTheShaderItDrawsPlainGL)
{
    const Vec2List square = Contour({Vec2(10, 10), Vec2(40, 10), Vec2(40, 40), Vec2(10, 40)});
    const struct
    {
        const char* name;
        bool shaders;
        bool shaderFiles;
        bool closed;
        bool inside;
        std::vector<Vec2> vertices;
    } rows[] = {
        {"shaders off, open",
         false,
         true,
         false,
         false,
         {square[0], square[1], square[2], square[3]}},
        {"shaders off, closed",
         false,
         true,
         true,
         false,
         {square[0], square[1], square[2], square[3], square[0]}},
        {"no line shader, open",
         true,
         false,
         false,
         false,
         {square[0], square[1], square[2], square[3]}},
        {"shaders off, inside",
         false,
         true,
         true,
         true,
         {square[0], Vec2(12.828427f, 12.828427f), square[1], Vec2(37.171573f, 12.828427f),
          square[2], Vec2(37.171573f, 37.171573f), square[3], Vec2(12.828427f, 37.171573f),
          square[0], Vec2(12.828427f, 12.828427f)}},
        {"no line shader, inside, open",
         true,
         false,
         false,
         true,
         {square[0], Vec2(10, 14), square[1], Vec2(37.171573f, 12.828427f), square[2],
          Vec2(37.171573f, 37.171573f), square[3], Vec2(10, 36)}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = row.shaders;
        if (!row.shaderFiles)
            Files()->Remove(ShaderManager::GetShaderDir() + "line.frag");
        testsupport::LogCapture log;
        const auto draw = [&] { app::DrawLine(square, row.closed, row.inside, 1, 4); };
        EXPECT_EQ(std::vector<std::string>{row.inside ? "Begin 5" : "Begin 3"}, BeginCalls(draw));
        const std::vector<StripVertex> drawn = Record(draw);
        ASSERT_EQ(row.vertices.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_NEAR(0, (row.vertices[i] - drawn[i].position).Length(), 1e-4f)
                << "vertex " << i << " at " << Text(drawn[i].position);
            EXPECT_TRUE(std::isnan(drawn[i].texture.x)) << "vertex " << i;
        }
    }
}

// The inside band of a counter-clockwise square lies within the square.
TEST_F(DrawLineTest, TheInsideBandLiesInsideACounterClockwiseContour)
{
    ShaderManager::s_shadersOn = false;
    app::DrawLine(Contour({Vec2(10, 10), Vec2(40, 10), Vec2(40, 40), Vec2(10, 40)}), true, true, 1,
                  4);
    const Frame frame = Frame::Read();
    const struct
    {
        const char* name;
        int x, y;
        bool covered;
    } rows[] = {
        {"inside the left edge", 12, 25, true},   {"outside the left edge", 8, 25, false},
        {"inside the top edge", 25, 38, true},    {"outside the top edge", 25, 41, false},
        {"inside the right edge", 38, 25, true},  {"outside the right edge", 41, 25, false},
        {"inside the bottom edge", 25, 11, true}, {"the middle", 25, 25, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.covered ? 255 : 0, frame.Red(row.x, row.y)) << row.name;
}

// The GL state the caller set up is there again afterwards: the bound shader, the current
// colour, the attribute stack, the line width.
TEST_F(DrawLineTest, TheCallersGLStateIsKept)
{
    const rendering::Shader outer("#version 120\nvoid main() { gl_Position = ftransform(); }\n",
                                  "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n",
                                  "outer");
    const struct
    {
        const char* name;
        bool shaders;
        bool inside;
    } rows[] = {
        {"the shaded strip", true, false},
        {"the plain strip", false, false},
        {"the inside band", false, true},
    };
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(math::Vec4(0.25f, 0.5f, 0.75f, 1));
    glLineWidth(2);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ShaderManager::s_shadersOn = row.shaders;
        outer.Bind();
        const GLState before = GLState::Read();
        const math::Vec4 cached = renderer.GetColor();
        app::DrawLine(Contour({Vec2(10, 10), Vec2(40, 10), Vec2(40, 40)}), false, row.inside, 1, 3);
        EXPECT_EQ(before.Text(), GLState::Read().Text());
        EXPECT_TRUE(renderer.GetColor() == cached);
        EXPECT_EQ(int(outer.GetProgram()), before.program);
        outer.Unbind();
        EXPECT_EQ(0, GLState::Read().program);
    }
    glLineWidth(1);
}

// The world's lines under the scene camera at half a metre a pixel, with "lineWidth" at its
// 3 pixels.
class DrawLineInWorldTest : public DrawLineTest
{
protected:
    static constexpr float kPixelSize = 0.5f;

    void SetUp() override
    {
        DrawLineTest::SetUp();
        m_view.SetWindow(kWidth, kHeight);
        m_view.ShowInPixels(math::Mat3(1 / kPixelSize, 0, 0, 0, -1 / kPixelSize, 0, 0, 0, 1));
        glScalef(1 / kPixelSize, 1 / kPixelSize, 1);
    }
    void TearDown() override
    {
        // The undo service watches this application's "maxUndo".
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
        // The application's console took the parser's errors.
        script::Parser::GetInstance()->SetErrorOutput(
            [](const String& text) { logging::Log(logging::LOG_WARNING, text); });
        DrawLineTest::TearDown();
    }

    static int ScopeCalls(const char* name)
    {
        for (const util::Profiler::Node* node : util::Profiler::GetInstance()->GetRoot()->children)
            if (String(node->name) == name)
                return node->calls;
        return 0;
    }

    // The application's GUI looks for fonts and images that no test provides.
    testsupport::LogCapture m_log;
    testsupport::CameraView m_view;
};

// Three pixels and the strip's one more: four rows, the outer two at half cover, and the
// shader told the camera's pixel size.
TEST_F(DrawLineInWorldTest, AWorldLineIsLineWidthPixelsWideAtTheCamerasPixelSize)
{
    EXPECT_EQ(kPixelSize, app::App::GetInstance()->GetPixelSize());
    app::DrawLineInWorld(Contour({Vec2(4, 10), Vec2(28, 10)}), false, false);
    const Frame frame = Frame::Read();
    for (int across = 16; across <= 23; ++across)
    {
        const int value = frame.Red(32, across);
        if (across < 18 || across > 21)
            EXPECT_EQ(0, value) << across;
        else if (across == 18 || across == 21)
            EXPECT_NEAR(128, value, 8) << across;
        else
            EXPECT_EQ(255, value) << across;
    }
    const util::SharedPtr<rendering::Shader> shader =
        rendering::UsableShader(ShaderManager::GetInstance()->GetShader("line"));
    ASSERT_TRUE(shader);
    float pixelSize = 0;
    glGetUniformfv(shader->GetProgram(), shader->GetUniformLocation("PixelSize"), &pixelSize);
    EXPECT_EQ(kPixelSize, pixelSize);
}

// The tools' lines: open or closed, and the inside lines a band of "lineWidth" pixels inside
// each contour, under a profiler scope of their own.
TEST_F(DrawLineInWorldTest, TheWrappersChooseClosedAndInside)
{
    ShaderManager::s_shadersOn = false;
    const Vec2List square = Contour({Vec2(5, 5), Vec2(20, 5), Vec2(20, 20), Vec2(5, 20)});
    const Vec2List inner = Contour({Vec2(10, 10), Vec2(15, 10), Vec2(15, 15), Vec2(10, 15)});
    const struct
    {
        const char* name;
        std::function<void()> draw;
        std::vector<std::string> begins;
        size_t vertices;
        int insideScopes;
    } rows[] = {
        {"open", [&] { app::DrawOpenLine(square); }, {"Begin 3"}, 4, 0},
        {"closed", [&] { app::DrawClosedLine(square); }, {"Begin 3"}, 5, 0},
        {"closed inside", [&] { app::DrawClosedInsideLine(square); }, {"Begin 5"}, 10, 1},
        {"every contour inside",
         [&] {
             app::DrawClosedInsideLines({square, inner});
         },
         {"Begin 5", "Begin 5"},
         20,
         2},
        {"in the world, open inside",
         [&] { app::DrawLineInWorld(square, false, true); },
         {"Begin 5"},
         8,
         0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int scopesBefore = ScopeCalls("DrawClosedInsideLine");
        EXPECT_EQ(row.begins, BeginCalls(row.draw));
        EXPECT_EQ(scopesBefore + row.insideScopes, ScopeCalls("DrawClosedInsideLine"));
        const std::vector<StripVertex> drawn = Record(row.draw);
        ASSERT_EQ(row.vertices, drawn.size());
        if (row.begins[0] == "Begin 5")
        {
            EXPECT_NEAR(3 * kPixelSize, (drawn[1].position - drawn[0].position).Length(), 1e-5f)
                << "the band's width at the first corner's chord";
        }
    }
}

} // namespace
