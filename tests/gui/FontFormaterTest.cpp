/*
 * Checks how text is split into runs, measured, looked up by character and drawn, with a font
 * whose advances are round numbers. The fixture writes that font to the scratch directory and
 * Style() builds a text style on it, which the tests hand to FontFormater with a text. Layouts and
 * boxes are turned into short strings, so a table row states a whole result. The drawing tests
 * record GL calls and check their order and balance.
 */
#include "gui/FontFormater.h"
#include "FontFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using gui::FontFormater;
using gui::TextFormat;
using gui::TextStyle;
using guitest::Bytes;
using math::Vec2;
using util::String;

const math::real kInf = math::Infinity();

// At glyph size 16 every character advances 8, "W" 16 and code 200 4.
class FontFormaterTest : public guitest::FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // One byte per code, in texels of a 256-texel sheet with 16 cells a side. A width of 8 is
        // half of a 16-texel cell, so it becomes 8 units at glyph size 16.
        Bytes widths(256, 8);
        widths['W'] = 16;
        widths[200] = 4;
        m_font = WriteFont("test", Sheet(256), widths);
    }

    TextStyle Style(math::real wrapWidth = kInf) const
    {
        TextStyle style(m_font);
        style.wrapWidth = wrapWidth;
        return style;
    }

    // "begin-end@x,y:width" per run, then "= width x height".
    static String Describe(const TextFormat& format)
    {
        std::ostringstream text;
        for (const TextFormat::Run& run : format.runs)
        {
            text << run.begin << "-" << run.end << "@" << run.x << "," << run.y << ":" << run.width
                 << " ";
            // The height is printed only when it is not 16: the expected strings stay short, and a
            // wrong height still fails its row.
            if (run.height != 16)
                text << "(height " << run.height << ") ";
        }
        text << "= " << format.width << " x " << format.height;
        return text.str();
    }

    static String Box(const math::BoundingBox2& box)
    {
        std::ostringstream text;
        text << box.min.x << "," << box.min.y << " " << box.max.x << "," << box.max.y;
        return text.str();
    }

    gui::FontProxy m_font;
};

// A run leaves out the newline, tab or blank that ended it, while a break inside a word drops
// nothing: "0-3" is followed by "3-6". For "hello world" at wrap 60, seven glyphs take 56 and the
// eighth would reach 64, so the line ends at the blank, index 5, but keeps 56 as its width. A tab
// stop that reaches the wrap width starts a new line.
TEST_F(FontFormaterTest, NewlinesTabsAndWrapMakeRuns)
{
    struct Row
    {
        const char* name;
        String text;
        math::real startX;
        math::real wrapWidth;
        const char* runs;
    } rows[] = {
        {"empty text", "", 12, kInf, "0-0@12,0:0 = 12 x 16"},
        {"empty text left of 0", "", -3, kInf, "0-0@-3,0:0 = 0 x 16"},
        {"start x", "ab", 12, kInf, "0-2@12,0:16 = 28 x 16"},
        {"letter and newline", "a\n", 0, kInf, "0-1@0,0:8 2-2@0,16:0 = 8 x 32"},
        {"two newlines", "\n\n", 0, kInf, "0-0@0,0:0 1-1@0,16:0 2-2@0,32:0 = 0 x 48"},
        {"tab stop 64", "a\tb", 0, kInf, "0-1@0,0:8 2-3@64,0:8 = 72 x 16"},
        {"tab on a stop moves on", "aaaaaaaa\tb", 0, kInf, "0-8@0,0:64 9-10@128,0:8 = 136 x 16"},
        {"tab past the wrap", "aaaaaaaaa\tb", 0, 100, "0-9@0,0:72 10-11@0,16:8 = 72 x 32"},
        {"tab stop on the wrap", "aaaaaaaa\tb", 0, 128, "0-8@0,0:64 9-10@0,16:8 = 64 x 32"},
        {"trailing tab", "a\t", 0, kInf, "0-1@0,0:8 = 8 x 16"},
        {"no wrap at infinity", String(1000, 'a'), 0, kInf, "0-1000@0,0:8000 = 8000 x 16"},
        {"glyph wider than the wrap", "W", 0, 10, "0-1@0,0:16 = 16 x 16"},
        {"each wide glyph alone", "WW", 0, 10, "0-1@0,0:16 1-2@0,16:16 = 16 x 32"},
        {"break at the blank", "hello world", 0, 60, "0-5@0,0:56 6-11@0,16:40 = 56 x 32"},
        {"break at the very end", "hello ", 0, 40, "0-5@0,0:40 = 40 x 16"},
        {"word longer than a line", "abcdefgh ij", 0, 30,
         "0-3@0,0:24 3-6@0,16:24 6-8@0,32:24 "
         "9-11@0,48:16 = 24 x 64"},
        {"vertical tab breaks", "aaaa\vbbbb", 0, 60, "0-4@0,0:56 5-9@0,16:32 = 56 x 32"},
        {"no-break space does not",
         "aaaa\xA0"
         "bbbb",
         0, 60, "0-7@0,0:56 7-9@0,16:16 = 56 x 32"},
        {"codes above 127 unsigned", "\xC8\xC8", 0, kInf, "0-2@0,0:8 = 8 x 16"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.runs,
                  Describe(FontFormater::FormatText(Style(row.wrapWidth), row.text, row.startX)))
            << row.name;
}

TEST_F(FontFormaterTest, TabStopsAreFourGlyphsApart)
{
    TextStyle style = Style();
    // Stops lie 4 x 16 = 64 apart, and a position on a stop moves on to the next. Left of 0 the
    // answer is 64, not 0. At 1e30 the added 64 vanishes in float rounding, so the result just has
    // to stay that large.
    const math::real rows[][2] = {{0, 64}, {63.9f, 64}, {64, 128}, {-1, 64}, {1e30f, 1e30f + 64}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row[1], FontFormater::NextTabStop(style, row[0])) << row[0];
    // The stops are now 4 x 2 = 8 apart, and 8 lies on one, hence 16.
    style.glyphWidth = 2;
    EXPECT_EQ(16, FontFormater::NextTabStop(style, 8));
}

// An index between two runs, like the dropped blank at 5, gets a box without width at the start of
// the next line. Index 7 is the second letter of the run that begins at 6, hence x 8 to 16. An
// index past the end gets the last glyph, the fifth of "world", at x 32 to 40.
TEST_F(FontFormaterTest, CharBoundsFollowTheRuns)
{
    // The style is a temporary: the formatted text keeps its own copy.
    const TextFormat wrapped = FontFormater::FormatText(Style(60), "hello world", 0);
    const TextFormat lines = FontFormater::FormatText(Style(), "a\nb", 0);
    const TextFormat empty = FontFormater::FormatText(Style(), "", 5);
    struct Row
    {
        const char* name;
        const TextFormat& format;
        size_t index;
        const char* box;
    } rows[] = {
        {"first", wrapped, 0, "0,0 8,16"},
        {"second", wrapped, 1, "8,0 16,16"},
        {"dropped blank", wrapped, 5, "0,16 0,32"},
        {"second line", wrapped, 7, "8,16 16,32"},
        {"past the end", wrapped, 100, "32,16 40,32"},
        {"newline", lines, 1, "0,16 0,32"},
        {"empty text", empty, 0, "0,0 0,16"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.box, Box(row.format.GetCharBounds(row.index))) << row.name;

    TextFormat broken(Style(), "abc");
    // Both runs are empty although the text has three letters, so no run holds index 0 and the
    // lookup has to throw.
    broken.runs = {{0, 0, 0, 0, 0, 16}, {0, 0, 0, 16, 0, 16}};
    EXPECT_THROW(broken.GetCharBounds(0), BadCoderException);
}

// Without a GL context the calls only reach the recorder.
TEST_F(FontFormaterTest, DrawTextPlacesEachRunAndRestoresTheColour)
{
    Set("fontShadow", false);
    TextStyle style = Style(60);
    // Style and current colour multiply by component: 0.5 x 0.5, 0.5 x 1, 1 x 1 and 0.25 x 1 give
    // the 0.25 0.5 1 0.25 expected below.
    style.color = math::Vec4(0.5f, 0.5f, 1, 0.25f);
    renderingtest::GLRecorder gl;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(math::Vec4(0.5f, 1, 1, 1));
    // Drops the call made by SetColor, so the recorded list begins with the drawing.
    gl.Clear();
    // The result is the end of the last line: "world" is 40 wide and sits one line of 16 further
    // down.
    EXPECT_EQ(Vec2(10 + 40, 20 + 16),
              FontFormater::DrawString(style, Vec2(10, 20), "hello world", 0));

    std::vector<std::string> placement;
    for (const std::string& call : gl.Calls())
        if (call.rfind("Translatef", 0) == 0 || call.rfind("Scalef", 0) == 0 ||
            call.rfind("Push", 0) == 0 || call.rfind("Pop", 0) == 0 ||
            call.rfind("Color4fv", 0) == 0 || call.rfind("MatrixMode", 0) == 0)
            placement.push_back(call);
    const std::vector<std::string> expected = {
        "PushAttrib " + std::to_string(GL_CURRENT_BIT | GL_TRANSFORM_BIT),
        "MatrixMode " + std::to_string(GL_MODELVIEW),
        "Color4fv 0.25 0.5 1 0.25",
        "PushAttrib " + std::to_string(GL_CURRENT_BIT | GL_ENABLE_BIT),
        "PushMatrix",
        "Translatef 10 20 0",
        "Scalef 16 16 1",
        "PopMatrix",
        "PushMatrix",
        "Translatef 10 36 0",
        "Scalef 16 16 1",
        "PopMatrix",
        "PopAttrib",
        "Color4fv 0.5 1 1 1",
        "PopAttrib",
    };
    EXPECT_EQ(expected, placement);
    EXPECT_EQ(math::Vec4(0.5f, 1, 1, 1), renderer.GetColor());

    // One line: the point just after it.
    EXPECT_EQ(Vec2(10 + 24, 20), FontFormater::DrawString(style, Vec2(10, 20), "abc", 0));
}

TEST_F(FontFormaterTest, ARunOutsideTheTextFailsAndLeavesTheStateBalanced)
{
    TextFormat broken(Style(), "abc");
    // The first run is valid, and the second begins at 7 in a text of three letters.
    broken.runs = {{0, 1, 0, 0, 8, 16}, {7, 8, 0, 16, 8, 16}};
    renderingtest::GLRecorder gl;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    EXPECT_THROW(FontFormater::DrawText(Style(), Vec2(0, 0), broken, 0), std::out_of_range);
    int depth = 0, matrices = 0;
    for (const std::string& call : gl.Calls())
    {
        // A comparison counts as 0 or 1, so pushes raise the sums and pops lower them.
        depth += call.rfind("PushAttrib", 0) == 0;
        depth -= call == "PopAttrib";
        matrices += call == "PushMatrix";
        matrices -= call == "PopMatrix";
    }
    EXPECT_EQ(0, depth);
    EXPECT_EQ(0, matrices);
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), renderer.GetColor());
}

} // namespace
