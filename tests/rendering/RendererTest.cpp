/*
 * Checks what Renderer sends to OpenGL in two ways. The first group records the GL calls as lines
 * of text and compares them with expected lists, which pins down the exact vertices and their
 * order. The second group draws into a real window, reads the frame back and compares pixels,
 * which shows that those calls give the intended picture. Renderer is a shared instance that
 * remembers the last colour set through it, so both fixtures drop it after each test.
 */
#include "rendering/Renderer.h"
#include "GLTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using math::Vec4;
using rendering::Renderer;
using renderingtest::GLRecorder;
using Calls = std::vector<std::string>;

// Puts each call on its own line for failure messages; an empty list gives an empty text.
std::string Join(const Calls& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += "\n  " + call;
    return text;
}

// Formats a colour with the recorder's own number format, so it can be compared with recorded
// calls. Comparing text also lets a NaN component match itself, which a float comparison would
// not.
std::string ColourText(const Vec4& c)
{
    return GLRecorder::Number(c.x) + " " + GLRecorder::Number(c.y) + " " + GLRecorder::Number(c.z) +
           " " + GLRecorder::Number(c.w);
}

// The calls of a primitive: its mode, the given lines, the end.
Calls Primitive(unsigned int mode, const Calls& body)
{
    // The mode appears as its decimal value, so GL_TRIANGLE_STRIP gives "Begin 5" and GL_QUADS
    // "Begin 7".
    Calls calls{"Begin " + std::to_string(mode)};
    calls.insert(calls.end(), body.begin(), body.end());
    calls.push_back("End");
    return calls;
}

std::string Vertex(float x, float y)
{
    return "Vertex2f " + GLRecorder::Number(x) + " " + GLRecorder::Number(y);
}

class RendererTest : public testing::Test
{
protected:
    // The first test expects the colour to start as white, so a colour tracked in one test must
    // not carry over to the next.
    void TearDown() override { renderingtest::ForgetService<Renderer>(); }
};

TEST_F(RendererTest, SendsAColourToGLOnlyWhenItDiffers)
{
    // The recorder exists before the renderer is first asked for, so calls made while creating it
    // would be seen; none are expected.
    GLRecorder gl;
    Renderer* renderer = Renderer::GetInstance();
    EXPECT_EQ("1 1 1 1", ColourText(renderer->GetColor()));
    EXPECT_TRUE(gl.Calls().empty()) << Join(gl.Calls());

    const float nan = std::nanf("");
    // The steps form one sequence: each is judged against the colour left by the step before, so
    // they cannot be reordered freely. The same NaN colour is sent twice because NaN never equals
    // itself, and the step after it shows that the renderer recovers. Other steps change alpha
    // alone or blue alone.
    const struct
    {
        Vec4 colour;
        bool sent;
    } steps[] = {{Vec4(1, 1, 1, 1), false},          {Vec4(1, 1, 1, 0.5f), true},
                 {Vec4(1, 1, 1, 0.5f), false},       {Vec4(0.25f, 0.5f, 0.75f, 0.5f), true},
                 {Vec4(0.25f, 0.5f, 1, 0.5f), true}, {Vec4(nan, 0, 0, 1), true},
                 {Vec4(nan, 0, 0, 1), true},         {Vec4(1, 1, 1, 1), true},
                 {Vec4(1, 1, 1, 1), false}};
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i)
    {
        // Drops the calls of earlier steps, so that the comparison sees this step only.
        gl.Clear();
        renderer->SetColor(steps[i].colour);
        const Calls expected =
            steps[i].sent ? Calls{"Color4fv " + ColourText(steps[i].colour)} : Calls{};
        EXPECT_EQ(expected, gl.Calls()) << "step " << i << Join(gl.Calls());
        EXPECT_EQ(ColourText(steps[i].colour), ColourText(renderer->GetColor())) << "step " << i;
    }
}

TEST_F(RendererTest, OutlineIsOneTenVertexStripInsideTheRectangle)
{
    // Outer and inner corners alternate around the rectangle. From (2, 3) with size 10 x 6 the
    // outer corners are (2, 3), (12, 3), (12, 9) and (2, 9), and the inner ones lie 1 further in.
    // Repeating the first pair closes the ring, hence 4 * 2 + 2 = 10 vertices.
    const Calls band = {Vertex(2, 3),  Vertex(3, 4), Vertex(12, 3), Vertex(11, 4), Vertex(12, 9),
                        Vertex(11, 8), Vertex(2, 9), Vertex(3, 8),  Vertex(2, 3),  Vertex(3, 4)};
    // Without width every inner corner falls on its outer one.
    const Calls outline = {Vertex(2, 3),  Vertex(2, 3), Vertex(12, 3), Vertex(12, 3), Vertex(12, 9),
                           Vertex(12, 9), Vertex(2, 9), Vertex(2, 9),  Vertex(2, 3),  Vertex(2, 3)};
    const struct
    {
        const char* label;
        float w, h, lineWidth;
        const Calls& vertices;
    } cases[] = {{"positive size", 10, 6, 1, band},
                 {"negative width", -10, 6, 1, band},
                 {"negative size", -10, -6, 1, band},
                 {"line width 0", 10, 6, 0, outline}};
    for (const auto& c : cases)
    {
        GLRecorder gl;
        // The position is the same in each case and negative sizes must give the same vertices as
        // positive ones: a width of -10 still spans x from 2 to 12, not from -8 to 2.
        Renderer::GetInstance()->DrawRectOutline(2, 3, c.w, c.h, c.lineWidth);
        EXPECT_EQ(Primitive(GL_TRIANGLE_STRIP, c.vertices), gl.Calls())
            << c.label << Join(gl.Calls());
    }
}

TEST_F(RendererTest, TexturedRectIsOneQuadWithItsTextureCorners)
{
    GLRecorder gl;
    // The rectangle spans (1, 2) to (9, 6). The given v of 0.25 belongs to the bottom edge and 0
    // to the top, so the texture's first row comes out on top.
    Renderer::GetInstance()->DrawTexturedRect(1, 2, 8, 4, 0.5f, 0.25f);
    EXPECT_EQ(Primitive(GL_QUADS,
                        {"TexCoord2f 0 0.25", Vertex(1, 2), "TexCoord2f 0 0", Vertex(1, 6),
                         "TexCoord2f 0.5 0", Vertex(9, 6), "TexCoord2f 0.5 0.25", Vertex(9, 2)}),
              gl.Calls())
        << Join(gl.Calls());
}

// The same primitives drawn into a real frame buffer and read back.
class RendererDrawingTest : public renderingtest::GLWindowTest
{
protected:
    void TearDown() override { renderingtest::ForgetService<Renderer>(); }

    // The frame as bytes, bottom row first, each pixel "r,g,b" of 0..255.
    std::vector<unsigned char> ReadFrame() const
    {
        // With four bytes a pixel each row is a multiple of 4 long, so GL's default pack alignment
        // adds no padding and the index in PixelAt holds.
        std::vector<unsigned char> pixels(size_t(m_window.Width()) * m_window.Height() * 4);
        glReadPixels(0, 0, m_window.Width(), m_window.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        return pixels;
    }

    // Counts y from the bottom, as glReadPixels does, and leaves alpha out of the text.
    std::string PixelAt(const std::vector<unsigned char>& frame, int x, int y) const
    {
        const unsigned char* p = &frame[(size_t(y) * m_window.Width() + x) * 4];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    static void ClearToBlack()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(RendererDrawingTest, ColourSetDirectlyInGLIsNotTracked)
{
    Renderer* renderer = Renderer::GetInstance();
    // The calls have to take effect in GL as well as being recorded, since the current colour is
    // read back below.
    GLRecorder gl(true);
    renderer->SetColor(Vec4(1, 0, 0, 1));
    // Per-vertex colours of a primitive change GL's colour behind the renderer's back.
    glColor4f(0, 1, 0, 1);
    // Equal to the colour the renderer remembers, so nothing is sent and GL stays green. Code that
    // sets colours directly must allow for this.
    renderer->SetColor(Vec4(1, 0, 0, 1));
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ("0 1 0 1", ColourText(Vec4(current[0], current[1], current[2], current[3])));
    EXPECT_EQ("1 0 0 1", ColourText(renderer->GetColor()));

    // A colour that differs from the remembered one is sent, and GL and the renderer agree again.
    renderer->SetColor(Vec4(0, 0, 1, 1));
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ("0 0 1 1", ColourText(Vec4(current[0], current[1], current[2], current[3])));
    EXPECT_EQ((Calls{"Color4fv 1 0 0 1", "Color4fv 0 0 1 1"}), gl.Calls()) << Join(gl.Calls());
}

TEST_F(RendererDrawingTest, OutlineFillsTheBandInsideTheRectangle)
{
    // The rectangle from (10, 8) to (30, 20) with a band 2 wide; a pixel is lit when its
    // centre lies in the band.
    const struct
    {
        const char* label;
        float x, y, w, h, lineWidth;
    } cases[] = {{"positive size", 10, 8, 20, 12, 2},
                 {"negative width", 10, 8, -20, 12, 2},
                 {"negative size", 10, 8, -20, -12, 2},
                 {"line width 0", 10, 8, 20, 12, 0}};
    Renderer* renderer = Renderer::GetInstance();
    renderer->SetColor(Vec4(1, 1, 0, 1));
    for (const auto& c : cases)
    {
        ClearToBlack();
        renderer->DrawRectOutline(c.x, c.y, c.w, c.h, c.lineWidth);
        const std::vector<unsigned char> frame = ReadFrame();
        int wrong = 0;
        std::string first;
        for (int y = 0; y < m_window.Height(); ++y)
            for (int x = 0; x < m_window.Width(); ++x)
            {
                // Corners lie on whole coordinates and pixel centres on halves, so no centre falls
                // on an edge. With a band of 2 the inner rectangle runs from (12, 10) to (28, 18):
                // pixel (11, 8), centre (11.5, 8.5), is lit, while (12, 10) stays black. With
                // width 0 inner equals outer and nothing is lit.
                const float cx = x + 0.5f, cy = y + 0.5f, d = c.lineWidth;
                const bool outer = cx > 10 && cx < 30 && cy > 8 && cy < 20;
                const bool inner = cx > 10 + d && cx < 30 - d && cy > 8 + d && cy < 20 - d;
                const std::string expected = outer && !inner ? "255,255,0" : "0,0,0";
                // The count goes up only on a mismatch, and only the first one is described, which
                // keeps the message short.
                if (PixelAt(frame, x, y) != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            PixelAt(frame, x, y) + ", not " + expected;
            }
        EXPECT_EQ(0, wrong) << c.label << ": " << first;
    }
}

TEST_F(RendererDrawingTest, TexturedRectMapsTheTextureCorner)
{
    // A 2 x 2 texture, first row red and green, second blue and white.
    const unsigned char texels[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                    0,   0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter needs mipmaps, and only level 0 is uploaded here. Nearest
    // sampling also returns texels unblended, so the colours can be compared exactly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);

    // The rectangle (0, 0) to (32, 24) y up: the first texture row lies along its top edge.
    const std::string red = "255,0,0", green = "0,255,0", blue = "0,0,255", white = "255,255,255";
    const struct
    {
        // u and v are the texture coordinates at the right and bottom edges. With u = 0.5 only the
        // left texel column shows: pixel 30 samples at 30.5 / 32 * 0.5, about 0.48, still below
        // the boundary at 0.5. With v = 0.5 only the first row shows.
        float u, v;
        std::string topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {{1, 1, red, green, blue, white},
                 {0.5f, 1, red, red, blue, blue},
                 {1, 0.5f, red, green, red, green}};
    for (const auto& c : cases)
    {
        ClearToBlack();
        Renderer::GetInstance()->DrawTexturedRect(0, 0, 32, 24, c.u, c.v);
        const std::vector<unsigned char> frame = ReadFrame();
        const std::string label = "u " + GLRecorder::Number(c.u) + ", v " + GLRecorder::Number(c.v);
        // The samples lie just inside the corners of the 32 x 24 rectangle, y counted from the
        // bottom.
        EXPECT_EQ(c.topLeft, PixelAt(frame, 1, 22)) << label;
        EXPECT_EQ(c.topRight, PixelAt(frame, 30, 22)) << label;
        EXPECT_EQ(c.bottomLeft, PixelAt(frame, 1, 1)) << label;
        EXPECT_EQ(c.bottomRight, PixelAt(frame, 30, 1)) << label;
        // A point outside the rectangle must keep the clear colour.
        EXPECT_EQ("0,0,0", PixelAt(frame, 40, 30)) << label;
    }
    // Texturing is a state of the context and would otherwise affect whatever is drawn in it next.
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

} // namespace
