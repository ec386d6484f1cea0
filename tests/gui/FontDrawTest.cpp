#include "DrawFixture.h"
#include "gui/FontFormater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace
{

using gui::FontFormater;
using gui::TextStyle;
using guitest::Bytes;
using math::Vec2;
using math::Vec4;
using util::String;

using guitest::Frame;
const int kWidth = guitest::kFrameWidth;
const int kHeight = guitest::kFrameHeight;

class FontDrawTest : public guitest::DrawFixture
{
protected:
    // Draws white-styled text in the given colour over a cleared frame and reads it back.
    static Frame Draw(const gui::FontProxy& font, const String& text, const Vec4& color,
                      float background, int flags = 0, Vec2 position = Vec2(0, 0))
    {
        Clear(background);
        TextStyle style(font);
        style.color = Vec4(1, 1, 1, 1);
        rendering::Renderer::GetInstance()->SetColor(color);
        FontFormater::DrawString(style, position, text, flags);
        return Read();
    }

    static void ExpectNear(int expected, int actual, int tolerance, const String& what)
    {
        EXPECT_LE(std::abs(expected - actual), tolerance)
            << what << ": " << actual << " instead of " << expected;
    }

    gui::FontProxy CellFont() { return WriteFont("cells", CellSheet(), Bytes(256, 16)); }
};

TEST_F(FontDrawTest, EachCodeSamplesItsOwnCell)
{
    const Frame frame = Draw(CellFont(), "A\xC8\xFF", Vec4(1, 1, 1, 1), 0);
    const int codes[] = {65, 200, 255};
    for (int i = 0; i < 3; ++i)
        for (const auto& [x, y] : {std::pair(3, 3), std::pair(8, 8), std::pair(12, 13)})
            ExpectNear(codes[i], frame.At(16 * i + x, y), 1,
                       "code " + std::to_string(codes[i]) + " at " + std::to_string(x) + "," +
                           std::to_string(y));
    EXPECT_EQ(0, frame.At(56, 8)) << "nothing after the text";
    EXPECT_EQ(0, frame.At(8, 20)) << "nothing below the line";
}

TEST_F(FontDrawTest, AFailedFontDrawsBoxesOfTheDefaultTexture)
{
    CellFont(); // brings the default handle
    const gui::FontProxy broken(
        new util::Mentor<gui::Font>([]() -> gui::Font* { throw std::runtime_error("gone"); }));
    const Frame frame = Draw(broken, "ab", Vec4(1, 1, 1, 1), 0);
    // Half-transparent white over black, one box a cell.
    for (int x : {2, 8, 24, 29})
        ExpectNear(127, frame.At(x, 8), 2, "box at " + std::to_string(x));
    EXPECT_EQ(0, frame.At(40, 8));
}

// The shadow is the glyph's own coverage moved by the offset: (0.125, 0.125) cells, that is
// (2, 2) pixels at glyph size 16, in white under dark text and in black under light text.
TEST_F(FontDrawTest, TheShadowSitsUnderTheGlyphInTheOutlineColour)
{
    const gui::FontProxy font = gui::Font::MakeMentor(String(VEXO_FONT_DIR) + "/arial_black.raw",
                                                      String(VEXO_FONT_DIR) + "/arial_black.dat");
    const int left = 16, top = 16;
    const math::real advance = font->Get()->GetWidth('A') * 16;
    const float grey = 0.5f;
    struct Row
    {
        const char* name;
        Vec4 color;
        int shadow;
    } rows[] = {{"black text", Vec4(0, 0, 0, 1), 255}, {"white text", Vec4(1, 1, 1, 1), 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int text = int(row.color.x * 255);
        Set("fontShadow", false);
        const Frame plain = Draw(font, "A", row.color, grey, 0, Vec2(left, top));
        Set("fontShadow", true);
        const Frame shadowed = Draw(font, "A", row.color, grey, 0, Vec2(left, top));
        const int bg = plain.At(0, 0);

        // Coverage of the glyph alone, from 0 to 1.
        const auto ink = [&](int x, int y)
        {
            const int value = plain.At(x, y);
            return value < 0 ? 0.0f : float(value - bg) / float(text - bg);
        };
        int inkPixels = 0, shadowPixels = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                if (ink(x, y) > 0.01f)
                {
                    ++inkPixels;
                    EXPECT_TRUE(x >= left && x < left + advance && y >= top && y < top + 16)
                        << "ink outside the cell's box at " << x << "," << y;
                    continue;
                }
                const float under = ink(x - 2, y - 2);
                shadowPixels += under > 0.5f;
                const int expected = int(std::lround(bg + under * (row.shadow - bg)));
                ExpectNear(expected, shadowed.At(x, y), 3,
                           "at " + std::to_string(x) + "," + std::to_string(y));
            }
        EXPECT_GT(inkPixels, 20);
        EXPECT_GT(shadowPixels, 5);
    }
}

TEST_F(FontDrawTest, SelectedTextIsInvertedOnABoxOfTheColour)
{
    const Vec4 color(0.2f, 0.4f, 1, 0.5f);
    const Frame frame = Draw(CellFont(), std::string("\0\xFF", 2), color, 0, gui::Font::SELECTED);
    // Cell 0 has no coverage: the box alone, half over black.
    ExpectNear(26, frame.At(8, 8, 0), 2, "box red");
    ExpectNear(51, frame.At(8, 8, 1), 2, "box green");
    ExpectNear(128, frame.At(8, 8, 2), 2, "box blue");
    // Cell 255 is solid: (0.8, 0.6, 0) at half over the box.
    ExpectNear(115, frame.At(24, 8, 0), 2, "glyph red");
    ExpectNear(102, frame.At(24, 8, 1), 2, "glyph green");
    ExpectNear(64, frame.At(24, 8, 2), 2, "glyph blue");
    EXPECT_EQ(0, frame.At(40, 8, 2)) << "the box ends with the text";

    EXPECT_EQ(color, rendering::Renderer::GetInstance()->GetColor());
    float current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(color, Vec4(current[0], current[1], current[2], current[3]));
}

// The reference value crispFontFactor x alpha meets the fragment's alpha, the texel's times
// the colour's: at 0.5 and 0.8 texels from half coverage up pass, unblended. GL compares at
// the colour buffer's 8 bits, so the codes stay clear of the threshold.
TEST_F(FontDrawTest, CrispFontsDrawByAlphaTestWithoutBlending)
{
    Set("crispFonts", true);
    Set("crispFontFactor", 0.5f);
    const Frame frame = Draw(CellFont(), "\x60\x66\x78\x88\xFF", Vec4(1, 1, 1, 0.8f), 0);
    const struct
    {
        int code;
        int value;
    } rows[] = {{96, 0}, {102, 0}, {120, 0}, {136, 255}, {255, 255}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i].value, frame.At(16 * i + 8, 8)) << "code " << rows[i].code;
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << "the bracket puts the enables back";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

} // namespace
