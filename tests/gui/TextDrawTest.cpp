#include "DrawFixture.h"
#include "TextFixture.h"
#include "input/Input.h"
#include "support/X11Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using gui::Text;
using guitest::Frame;
using guitest::kCtrl;
using guitest::Position;
using guitest::Press;
using util::String;

const int kGlyph = 16;

// Drawn 16 pixels a text unit in white over black, with a font whose "a" to "d" are inked in
// the top half of their cell and "|" in the whole cell, so that the selected look (a box with
// the glyph cut out) shows as the halves swapped.
class TextWindowTest : public guitest::DrawFixture
{
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        m_font = WriteHalvesFont("abcd");
    }

    gui::TextPtr MakeText(const String& content, Position anchor, Position cursor)
    {
        gui::TextPtr text(new Text(m_font));
        text->SetString(content);
        text->SetCursor(Text::Range{anchor, cursor});
        return text;
    }

    static Frame Draw(Text& text, bool showCaret, bool inverted)
    {
        Clear(0);
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        glLoadIdentity();
        glScalef(kGlyph, kGlyph, 1);
        text.Draw(showCaret, inverted);
        return Read();
    }

    // What each glyph cell of a row shows: "t" its top half lit (the plain look), "b" its
    // bottom half (the selected look), "-" neither, "#" both.
    static String Cells(const Frame& frame, int row, int count)
    {
        String cells;
        for (int cell = 0; cell < count; ++cell)
        {
            const int x = cell * kGlyph + kGlyph / 2;
            const bool top = frame.At(x, row * kGlyph + 3) > 200;
            const bool bottom = frame.At(x, row * kGlyph + 12) > 200;
            cells += top ? (bottom ? '#' : 't') : (bottom ? 'b' : '-');
        }
        return cells;
    }

    testsupport::FakeClock m_clock;
    gui::FontProxy m_font;
};

TEST_F(TextWindowTest, ASelectionDrawsInTheSelectedLook)
{
    const struct
    {
        const char* name;
        Position anchor, cursor;
        bool showCaret, inverted;
        const char* row0;
        const char* row1;
    } rows[] = {
        {"inside a row: three pieces", {0, 1}, {0, 3}, true, false, "tbbt-", "tt---"},
        {"inverted", {0, 1}, {0, 3}, true, true, "bttb-", "bb---"},
        {"over a line break", {1, 1}, {0, 2}, true, false, "ttbb-", "bt---"},
        {"a whole row", {0, 0}, {0, 4}, true, false, "bbbb-", "tt---"},
        {"not while the caret is off", {0, 1}, {0, 3}, false, false, "tttt-", "tt---"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const gui::TextPtr text = MakeText("abcd\nab", row.anchor, row.cursor);
        const Frame frame = Draw(*text, row.showCaret, row.inverted);
        EXPECT_EQ(row.row0, Cells(frame, 0, 5));
        EXPECT_EQ(row.row1, Cells(frame, 1, 5));
    }
}

// Blanks have no ink: only the caret shows, a quarter-unit bar centred on the boundary at
// x = 16, or in overwrite mode a blank in the selected look over the next character.
TEST_F(TextWindowTest, TheCaretBlinksCentredOnItsBoundary)
{
    const gui::TextPtr text = MakeText("  ", Position{0, 1}, Position{0, 1});
    const auto lit = [](const Frame& frame)
    {
        String pixels;
        for (int x = 12; x < 36; ++x)
            pixels += frame.At(x, 8) > 200 ? '#' : '.';
        return pixels;
    };
    const String bar = ".." + String(4, '#') + String(18, '.');
    const String none(24, '.');
    m_clock.SetSeconds(0.2);
    EXPECT_EQ(bar, lit(Draw(*text, true, false))) << "0.2 s";
    m_clock.SetSeconds(0.7);
    EXPECT_EQ(none, lit(Draw(*text, true, false))) << "0.7 s";
    m_clock.SetSeconds(1.2);
    EXPECT_EQ(bar, lit(Draw(*text, true, false))) << "1.2 s";
    EXPECT_EQ(none, lit(Draw(*text, false, false))) << "caret off";

    m_clock.SetSeconds(1.7);
    const util::SharedPtr<gui::TextBox::KeyHandler> keys(new gui::TextBox::KeyHandler(text));
    keys->OnKey(Press(SDLK_RIGHT));
    m_clock.SetSeconds(1.9);
    EXPECT_EQ(String(18, '.') + String(4, '#') + "..", lit(Draw(*text, true, false)))
        << "an arrow key starts the blink again";
    keys->OnKey(Press(SDLK_LEFT));
    keys->OnKey(Press(SDLK_INSERT));
    EXPECT_EQ("...." + String(16, '#') + "....", lit(Draw(*text, true, false))) << "overwrite";
}

// Copying or cutting an empty selection leaves what another program reads alone.
TEST_F(TextWindowTest, CopyingAnEmptySelectionKeepsTheClipboard)
{
    const testsupport::ClipboardLock lock;
    const struct
    {
        char key;
        Position anchor, cursor;
        const char* clipboard;
        const char* text;
    } rows[] = {
        {'c', {0, 2}, {0, 2}, "kept", "abcd"},
        {'x', {0, 2}, {0, 2}, "kept", "abcd"},
        {'c', {0, 1}, {0, 3}, "bc", "abcd"},
        {'x', {0, 3}, {0, 1}, "bc", "ad"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(String("Ctrl+") + row.key + " of " + std::to_string(row.anchor.column) +
                     " to " + std::to_string(row.cursor.column));
        input::Input::SetClipboardText("kept");
        const gui::TextPtr text = MakeText("abcd", row.anchor, row.cursor);
        const input::KeyEvent event = Press(row.key, char(row.key - 'a' + 1), kCtrl);
        util::SharedPtr<gui::TextBox::KeyHandler>(new gui::TextBox::KeyHandler(text))->OnKey(event);
        EXPECT_TRUE(event.handled);
        EXPECT_EQ(row.text, text->GetString());
        EXPECT_EQ(row.clipboard, testsupport::ReadClipboardWithXclip());
    }
}

} // namespace
