#pragma once

#include "FontFixture.h"
#include "LookFixture.h"
#include "gui/Component.h"
#include "input/Events.h"
#include "input/Input.h"

#include <GL/gl.h>

#include <vector>

namespace guitest
{

const int kFrameWidth = 96;
const int kFrameHeight = 48;

// An RGBA frame read back with its top row first, as GUI coordinates run.
struct Frame
{
    std::vector<unsigned char> pixels;

    // -1 outside the frame.
    int At(int x, int y, int channel = 0) const
    {
        if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight)
            return -1;
        return pixels[size_t(((kFrameHeight - 1 - y) * kFrameWidth + x) * 4 + channel)];
    }
};

// Fills its content box in the current colour.
class Fill : public gui::Component
{
public:
    explicit Fill(const math::Vec2& size) : Component(gui::LayoutPtr()) { SetSize(size); }

    void DrawComp() override
    {
        rendering::GLFunctions& gl = rendering::GL();
        gl.Begin(GL_QUADS);
        gl.Vertex2f(0, 0);
        gl.Vertex2f(GetSize().x, 0);
        gl.Vertex2f(GetSize().x, GetSize().y);
        gl.Vertex2f(0, GetSize().y);
        gl.End();
    }
};

// A window whose projection puts (0, 0) at the top-left corner, one unit a pixel, without
// blending, alpha test or font shadow.
class DrawFixture : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        ASSERT_TRUE(m_window.Open(kFrameWidth, kFrameHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        m_window.UseGUIProjection();
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        Set("fontShadow", false);
    }

    // The font "halves": the letters given are inked in the top half of their cell and "|" (a
    // quarter glyph wide) in the whole cell, every glyph otherwise blank and one unit wide.
    gui::FontProxy WriteHalvesFont(const util::String& letters)
    {
        Bytes sheet = Sheet(256);
        for (unsigned char c : letters + "|")
        {
            const size_t rows = c == '|' ? 16 : 8;
            for (size_t y = 0; y < rows; ++y)
                for (size_t x = 0; x < 16; ++x)
                    sheet[((c / 16) * 16 + y) * 256 + (c % 16) * 16 + x] = 255;
        }
        Bytes widths(256, 16);
        widths['|'] = 4;
        return WriteFont("halves", sheet, widths);
    }

    static void Clear(float grey)
    {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static Frame Read()
    {
        Frame frame;
        frame.pixels.resize(size_t(kFrameWidth) * kFrameHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     frame.pixels.data());
        return frame;
    }

    testsupport::GLWindow m_window;
};

// The draw fixture with the program's border images, a fresh look and feel and the font
// "halves" with the given letters inked as the GUI font. The pointer goes back to (0, 0) after
// each test; the input service stays, since the GUI root listens to it.
class WidgetDrawFixture : public DrawFixture
{
protected:
    void UseHalvesGUIFont(const util::String& letters)
    {
        gui::LookAndFeel::s_instance = nullptr;
        CopyGUITextures();
        WriteHalvesFont(letters);
        Set("font", util::String("halves"));
    }
    void TearDown() override
    {
        input::Input::GetInstance()->OnMouseMove(
            input::MouseMoveEvent(math::Vec2(0, 0), math::Vec2(0, 0)));
        gui::LookAndFeel::s_instance = nullptr;
        DrawFixture::TearDown();
    }
};

} // namespace guitest
