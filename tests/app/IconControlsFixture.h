#pragma once

#include "UndoControlsFixture.h"

#include "app/base/Language.h"
#include "app/widgets/GrayedTextureLoader.h"
#include "gui/Border.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "support/ScratchDir.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace apptest
{

// A border of four different insets that draws nothing, so that a frame drawn round the outer
// box shows where that box is.
class InsetBorder : public gui::Border
{
public:
    void Draw(math::real, math::real) override {}
    math::real GetLeft() const override { return 3; }
    math::real GetRight() const override { return 5; }
    math::real GetTop() const override { return 4; }
    math::real GetBottom() const override { return 6; }
};

// A pixel of a drawing read back, at GUI (x, y) with y downward, and the colour expected there.
struct PixelRow
{
    const char* where;
    const Frame& frame;
    int x, y;
    double r, g, b;
};

// The controls' fixture with fresh grayed textures, the committed pictures the test names and
// drawing as the GUI draws: blending and texturing on, GUI projection, over black.
class IconControlsTest : public UndoControlsTest
{
protected:
    void SetUp() override
    {
        UndoControlsTest::SetUp();
        renderingtest::ForgetService<app::GrayedTextureLoader>();
    }
    void TearDown() override
    {
        renderingtest::ForgetService<app::GrayedTextureLoader>();
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        UndoControlsTest::TearDown();
    }

    void CopyTextures(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            Files()->WriteTextFile(
                WorkDir() + "data/textures/" + name + ".png",
                testsupport::ReadDiskFile(util::String(VEXO_SOURCE_DIR "/data/textures/") + name +
                                          ".png"));
    }
    // English and the other languages of the test, none loaded yet.
    static void UseLanguages(const util::String& english,
                             std::initializer_list<std::pair<const char*, const char*>> others)
    {
        const util::String dir = Files()->GetLanguageDir();
        Files()->WriteTextFile(dir + "English.cfg", english);
        for (const auto& [name, text] : others)
            Files()->WriteTextFile(dir + name + ".cfg", text);
        renderingtest::ForgetService<app::Language>();
    }
    // One colour over the whole picture.
    void WriteSolidPicture(const util::String& name, const rendering::ImageRGBA32::Pixel& colour)
    {
        const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(32, 32));
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x)
                image->GetPixels()(x, y) = colour;
        rendering::PNGManager::GetInstance()->SaveImage(
            image, true, WorkDir() + "data/textures/" + name + ".png");
    }

    // The component in the colour, its outer box's top-left corner at the frame's, the pointer
    // away from it.
    Frame DrawOuter(gui::Component& component, const math::Vec4& colour)
    {
        PointAt(math::Vec2(390, 390));
        m_window.UseGUIProjection();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        rendering::Renderer::GetInstance()->SetColor(colour);
        Frame frame;
        {
            const rendering::MatrixScope matrix;
            const math::Vec2 inset = component.GetTopLeftInset();
            glTranslatef(inset.x, inset.y, 0);
            component.Draw();
            frame = Frame::Read();
        }
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        return frame;
    }
    // Red, green and blue at GUI (x, y) of the frame, y downward, each within 2 of the
    // expected value.
    static ::testing::AssertionResult Shows(const Frame& frame, int x, int y, double r, double g,
                                            double b)
    {
        const unsigned char* pixel = frame.At(x, kFrameHeight - 1 - y);
        const double expected[] = {r, g, b};
        for (int i = 0; i < 3; ++i)
            if (std::fabs(pixel[i] - expected[i]) > 2)
                return ::testing::AssertionFailure()
                       << "at " << x << ", " << y << ": " << frame.Text(x, kFrameHeight - 1 - y)
                       << " for " << r << " " << g << " " << b;
        return ::testing::AssertionSuccess();
    }
    template <size_t N> static void ExpectPixels(const PixelRow (&rows)[N])
    {
        for (const PixelRow& row : rows)
            EXPECT_TRUE(Shows(row.frame, row.x, row.y, row.r, row.g, row.b)) << row.where;
    }
    // The brightest red in the GUI box from (x0, y0) to before (x1, y1).
    static int BrightestRed(const Frame& frame, int x0, int y0, int x1, int y1)
    {
        int brightest = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                brightest = std::max(brightest, int(frame.At(x, kFrameHeight - 1 - y)[0]));
        return brightest;
    }
    // Each click of the button adds one to the count.
    static void CountClicks(gui::AbstractButton& button, int& count)
    {
        button.AddCallback(util::CallbackPtr(new util::Callback([&count] { ++count; }, &button)));
    }
    static void GiveInsetBorder(gui::Component& component)
    {
        component.SetBorder(gui::BorderPtr(new InsetBorder));
        component.OnResize();
    }
};

} // namespace apptest
