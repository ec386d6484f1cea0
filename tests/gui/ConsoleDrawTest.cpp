/*
 * Draws the console into a small window and checks single pixels for the panel's height, its
 * fading and the place of its text. The fixture supplies a font with known inked halves, a window
 * size through the parameter source and a clock set by hand. A test toggles the console, moves the
 * clock to the wanted point of the slide and then draws. Text tests can thus tell from one pixel
 * which line sits where.
 */
#include "DrawFixture.h"
#include "LookFixture.h"
#include "TextFixture.h"
#include "gui/Console.h"
#include "gui/Runtime.h"
#include "input/Input.h"

#include <gtest/gtest.h>

namespace
{

using math::Vec4;

// A console over the whole 96 x 48 window, drawn as the GUI draws: white at the GUI's opacity
// 1, blending on, in a font whose "a" is inked in the top half of its 16-pixel cell.
class ConsoleDrawTest : public guitest::WidgetDrawFixture
{
protected:
    void SetUp() override
    {
        WidgetDrawFixture::SetUp();
        UseHalvesGUIFont("a");
        gui::SetWindowParamsSource(
            []
            {
                core::WindowParams window;
                window.resolution = math::Vec2i(guitest::kFrameWidth, guitest::kFrameHeight);
                return window;
            });
        // Made last, when the font and the window size it may ask for are in place; TearDown lets
        // go of it first for the same reason.
        m_console = gui::ConsolePtr(new gui::Console());
    }
    void TearDown() override
    {
        m_console = gui::ConsolePtr();
        gui::SetWindowParamsSource(nullptr);
        WidgetDrawFixture::TearDown();
    }

    // Sets up blending, colour and matrix anew for each frame, so an earlier draw cannot influence
    // the next one. The background is a grey level: 0 for black, 1 for white.
    guitest::Frame Draw(float background)
    {
        Clear(background);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        glLoadIdentity();
        m_console->Draw();
        return Read();
    }

    testsupport::FakeClock m_clock;
    gui::ConsolePtr m_console;
};

TEST_F(ConsoleDrawTest, ThePanelCoversItsShareOfTheHeightAsItSlidesOpen)
{
    struct Row
    {
        const char* name;
        double seconds;
        int lastCovered;
        // "color" (0.1, 0.1, 0.1, 0.8) with its alpha times t, over white.
        float alpha;
    };
    const Row rows[] = {
        {"open", 1, 16, 0.8f},
        {"halfway", 0.15, 7, 0.4f},
    };
    for (const Row& row : rows)
    {
        m_clock.SetSeconds(0);
        // A new console per row starts closed with the clock at 0, so the slide begins at a known
        // time.
        m_console = gui::ConsolePtr(new gui::Console());
        m_console->Toggle();
        m_clock.SetSeconds(row.seconds);
        const guitest::Frame frame = Draw(1);
        // Dark grey 0.1 blended over white: alpha 0.8 gives 255 * (0.08 + 0.2), about 71, and
        // alpha 0.4 gives 255 * (0.04 + 0.6), about 163.
        const int expected = int(255 * (0.1f * row.alpha + 1 - row.alpha) + 0.5f);
        for (int y : {0, row.lastCovered})
            EXPECT_NEAR(expected, frame.At(80, y, 0), 2) << row.name << " at y " << y;
        // Leaves out the row just below the last covered one, where the panel's edge may round
        // either way.
        EXPECT_EQ(255, frame.At(80, row.lastCovered + 2, 0)) << row.name;
        EXPECT_EQ(255, frame.At(80, 40, 0)) << row.name;
    }
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    // Whatever attributes the drawing pushed must have been popped again.
    EXPECT_EQ(0, depth);
    EXPECT_EQ(Vec4(1, 1, 1, 1), rendering::Renderer::GetInstance()->GetColor());
}

TEST_F(ConsoleDrawTest, AClosedConsoleDrawsNothing)
{
    const guitest::Frame frame = Draw(1);
    EXPECT_EQ(255, frame.At(80, 2, 0));
}

// The panel fills the window: the input line's text starts at y 48 - 8 - 16, the newest line
// right above it.
TEST_F(ConsoleDrawTest, TheNewestLineSitsJustAboveTheInputLine)
{
    SetAttrib(*m_console, "screenSize", 1.0f);
    // Opaque black over a black background leaves the white glyphs as the only light pixels.
    SetAttrib(*m_console, "color", Vec4(0, 0, 0, 1));
    m_console->Print("b");
    m_console->Print("a");
    m_console->Toggle();
    m_clock.SetSeconds(1);
    // The newest line spans y 8 to 24. Its "a" is inked from 8 to 16, so 9 and 13 are lit and 19
    // is dark.
    guitest::Frame frame = Draw(0);
    EXPECT_EQ(255, frame.At(12, 9, 0)) << "the top half of the newest line";
    EXPECT_EQ(255, frame.At(12, 13, 0));
    EXPECT_EQ(0, frame.At(12, 19, 0)) << "its lower half";
    EXPECT_EQ(0, frame.At(12, 6, 0)) << "above it the older line's lower half";
    EXPECT_EQ(0, frame.At(4, 12, 0)) << "an 8-unit margin";

    m_console->OnKey(guitest::Press(280));
    frame = Draw(0);
    EXPECT_EQ(0, frame.At(12, 12, 0)) << "scrolled: the older line sits there";
}

} // namespace
