/*
 * Feeds synthetic key events to a text's key handler and checks what they do to the text, cursor
 * and selection. Each test builds a text through the fixture, gets its handler from KeysOf, passes
 * it Press events and compares the outcome, mostly as one string in which Marked has written the
 * cursor and anchor. The tables start from a new text for each row, while the walk over wrapped
 * rows carries its cursor from press to press. Callback counters live in the fixture, so the table
 * that reads them has to zero them for each row.
 */
#include "TextFixture.h"
#include "input/Input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

// The keys with which a text box edits its text, on texts of the text fixture's font.
namespace
{

using gui::Text;
using guitest::kAlt;
using guitest::kCtrl;
using guitest::kHandled;
using guitest::kNone;
using guitest::kShift;
using guitest::Position;
using guitest::Press;
using math::Vec2;
using util::String;

// As large as the type allows, so rows with this value do not meet the line limit. Rows about the
// limit use 1.
const uint32_t kUnlimited = std::numeric_limits<uint32_t>::max();

class TextBoxKeysTest : public guitest::TextFixture
{
};

// The presses form one path, and the way up does not retrace the way down. Up from "W|x", one
// column in, lands after "cd", two columns in, so a column count is not what carries over between
// rows.
TEST_F(TextBoxKeysTest, UpAndDownMoveByRowsOfWrappedLines)
{
    // Rows: "ab " and "cd" of line 0, "Wx" of line 1.
    const gui::TextPtr text = MakeMarkedText("a|b cd\nWx");
    text->SetWrapWidth(3);
    const struct
    {
        int key;
        const char* after;
    } rows[] = {
        {SDLK_DOWN, "ab c|d\nWx"},
        {SDLK_DOWN, "ab cd\nW|x"},
        {SDLK_UP, "ab cd|\nWx"},
        {SDLK_UP, "ab| cd\nWx"},
    };
    const auto keys = KeysOf(text);
    // The cursor is not reset between presses: the third starts from "W|x", which the second
    // produced. One wrong step can therefore make the later ones fail as well.
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        keys->OnKey(Press(rows[i].key));
        EXPECT_EQ(rows[i].after, Marked(*text)) << "press " << i + 1;
    }
}

// The editing keys. Texts mark the cursor with "|" and, when the selection is not empty, the
// anchor with "^". A row presses its key one or more times; the callbacks are counted over
// all of them, the handled flag is the last press's.
TEST_F(TextBoxKeysTest, EditingKeys)
{
    // Each row is a complete case that builds its own text, so rows can be added or reordered
    // freely. A row that pastes must bring its own clipboard text.
    const struct
    {
        const char* name;
        const char* before;
        int key;
        // What the press types, given apart from the key because the two can differ: Ctrl+U
        // carries 21, and 'c' with Shift carries 'C'.
        char character;
        // Flags joined with "|". kHandled goes in here too and makes an event that is already
        // handled before the text sees it.
        int modifiers;
        // More than one press shows what builds up: three times Shift+Right on "|abcdef" gives
        // "^abc|def", the anchor staying where the first press found the cursor.
        int presses;
        // With a limit of 1, Return adds no line but still runs its callback, and pasting "xy\nzw"
        // inserts just "xy".
        uint32_t maxLines;
        const char* clipboard;
        const char* after;
        // True even where a key changes nothing, such as Backspace at the start. It is false for
        // keys the text leaves to others: Escape, a lone modifier, and Ctrl or Alt alone with a
        // character it has no use for.
        bool handled;
        // Replacing a selection counts two changes, one for the removal and one for the insertion:
        // typing 'x' over "bc" in "a^bc|d" gives 2, while Backspace on a selection gives 1. Cursor
        // moves count none.
        int changes, returns, tabs;
    } rows[] = {
        // name, before, key, character, modifiers, presses, line limit, clipboard,
        // after, handled, change, Return and Tab callbacks
        {"Right at a line end", "ab|\ncd", SDLK_RIGHT, 0, kNone, 1, kUnlimited, nullptr, "ab\n|cd",
         true, 0, 0, 0},
        {"Right at the text's end", "ab\ncd|", SDLK_RIGHT, 0, kNone, 1, kUnlimited, nullptr,
         "ab\ncd|", true, 0, 0, 0},
        {"Left at a line start", "ab\n|cd", SDLK_LEFT, 0, kNone, 1, kUnlimited, nullptr, "ab|\ncd",
         true, 0, 0, 0},
        {"Left at the text's start", "|ab\ncd", SDLK_LEFT, 0, kNone, 1, kUnlimited, nullptr,
         "|ab\ncd", true, 0, 0, 0},
        {"Ctrl+Right from the start", "|abc def", SDLK_RIGHT, 0, kCtrl, 1, kUnlimited, nullptr,
         "abc| def", true, 0, 0, 0},
        {"Ctrl+Right after a word", "abc| def", SDLK_RIGHT, 0, kCtrl, 1, kUnlimited, nullptr,
         "abc |def", true, 0, 0, 0},
        {"Ctrl+Right before the last word", "abc |def", SDLK_RIGHT, 0, kCtrl, 1, kUnlimited,
         nullptr, "abc def|", true, 0, 0, 0},
        {"Ctrl+Left", "abc def|", SDLK_LEFT, 0, kCtrl, 1, kUnlimited, nullptr, "abc |def", true, 0,
         0, 0},
        {"Ctrl+Right: digits are no letters", "|a1, b", SDLK_RIGHT, 0, kCtrl, 1, kUnlimited,
         nullptr, "a|1, b", true, 0, 0, 0},
        {"Ctrl+Right: high bytes are no letters", "|\xE9\xE9 ab", SDLK_RIGHT, 0, kCtrl, 1,
         kUnlimited, nullptr, "\xE9\xE9 |ab", true, 0, 0, 0},
        {"Shift+Right three times", "|abcdef", SDLK_RIGHT, 0, kShift, 3, kUnlimited, nullptr,
         "^abc|def", true, 0, 0, 0},
        {"then Right", "^abc|def", SDLK_RIGHT, 0, kNone, 1, kUnlimited, nullptr, "abcd|ef", true, 0,
         0, 0},
        {"Ctrl+Home", "ab\nc|d\nef", SDLK_HOME, 0, kCtrl, 1, kUnlimited, nullptr, "|ab\ncd\nef",
         true, 0, 0, 0},
        {"Ctrl+End", "ab\nc|d\nef", SDLK_END, 0, kCtrl, 1, kUnlimited, nullptr, "ab\ncd\nef|", true,
         0, 0, 0},
        {"Home", "ab\nc|d\nef", SDLK_HOME, 0, kNone, 1, kUnlimited, nullptr, "ab\n|cd\nef", true, 0,
         0, 0},
        {"Shift+End", "ab\n|cd\nef", SDLK_END, 0, kShift, 1, kUnlimited, nullptr, "ab\n^cd|\nef",
         true, 0, 0, 0},
        {"Up", "abcd\nab|", SDLK_UP, 0, kNone, 1, kUnlimited, nullptr, "ab|cd\nab", true, 0, 0, 0},
        {"Up in the first row", "abc|d\nab", SDLK_UP, 0, kNone, 1, kUnlimited, nullptr, "abc|d\nab",
         true, 0, 0, 0},
        {"Down onto a shorter line", "abcd|\nab", SDLK_DOWN, 0, kNone, 1, kUnlimited, nullptr,
         "abcd\nab|", true, 0, 0, 0},
        {"Shift+Down", "a|bcd\nab", SDLK_DOWN, 0, kShift, 1, kUnlimited, nullptr, "a^bcd\na|b",
         true, 0, 0, 0},
        {"Backspace at a line start joins", "ab\n|cd", SDLK_BACKSPACE, 8, kNone, 1, kUnlimited,
         nullptr, "ab|cd", true, 1, 0, 0},
        {"Backspace", "ab|c", SDLK_BACKSPACE, 8, kNone, 1, kUnlimited, nullptr, "a|c", true, 1, 0,
         0},
        {"Backspace at the start", "|ab", SDLK_BACKSPACE, 8, kNone, 1, kUnlimited, nullptr, "|ab",
         true, 0, 0, 0},
        {"Backspace on a selection", "a|b\nc^d", SDLK_BACKSPACE, 8, kNone, 1, kUnlimited, nullptr,
         "a|d", true, 1, 0, 0},
        {"Delete at a line end joins", "ab|\ncd", SDLK_DELETE, 127, kNone, 1, kUnlimited, nullptr,
         "ab|cd", true, 1, 0, 0},
        {"Delete", "a|bc", SDLK_DELETE, 127, kNone, 1, kUnlimited, nullptr, "a|c", true, 1, 0, 0},
        {"Delete at the end", "ab|", SDLK_DELETE, 127, kNone, 1, kUnlimited, nullptr, "ab|", true,
         0, 0, 0},
        {"Delete across three lines", "a^b\ncd\ne|f", SDLK_DELETE, 127, kNone, 1, kUnlimited,
         nullptr, "a|f", true, 1, 0, 0},
        {"Insert", "a|b", SDLK_INSERT, 0, kNone, 1, kUnlimited, nullptr, "a|b", true, 0, 0, 0},
        {"Ctrl+U", "ab\nc|d", 'u', 21, kCtrl, 1, kUnlimited, nullptr, "|", true, 1, 0, 0},
        {"Ctrl+A", "a|b\ncd", 'a', 1, kCtrl, 1, kUnlimited, nullptr, "^ab\ncd|", true, 0, 0, 0},
        {"Tab", "a|b", SDLK_TAB, '\t', kNone, 1, kUnlimited, nullptr, "a|b", true, 0, 0, 1},
        {"Return", "a|b", SDLK_RETURN, '\r', kNone, 1, kUnlimited, nullptr, "a\n|b", true, 1, 1, 0},
        {"Shift+keypad Enter", "a|b", SDLK_KP_ENTER, '\r', kShift, 1, kUnlimited, nullptr, "a\n|b",
         true, 1, 0, 0},
        {"Return at the line limit", "a|b", SDLK_RETURN, '\r', kNone, 1, 1, nullptr, "a|b", true, 0,
         1, 0},
        {"Shift+Return at the line limit", "a|b", SDLK_RETURN, '\r', kShift, 1, 1, nullptr, "a|b",
         true, 0, 0, 0},
        {"Ctrl+V", "a|b", 'v', 22, kCtrl, 1, kUnlimited, "xy\nzw", "axy\nzw|b", true, 1, 0, 0},
        {"Ctrl+V of two lines into one", "a|b", 'v', 22, kCtrl, 1, 1, "xy\nzw", "axy|b", true, 1, 0,
         0},
        {"Ctrl+V over a selection", "a|bc^d", 'v', 22, kCtrl, 1, kUnlimited, "X", "aX|d", true, 2,
         0, 0},
        {"Shift+Insert", "a|b", SDLK_INSERT, 0, kShift, 1, kUnlimited, "X", "aX|b", true, 1, 0, 0},
        {"Ctrl+X on a selection", "a^bc|d", 'x', 24, kCtrl, 1, kUnlimited, nullptr, "a|d", true, 1,
         0, 0},
        {"Ctrl+X without a selection", "a|bcd", 'x', 24, kCtrl, 1, kUnlimited, nullptr, "a|bcd",
         true, 0, 0, 0},
        {"Ctrl+C", "a^bc|d", 'c', 3, kCtrl, 1, kUnlimited, nullptr, "a^bc|d", true, 0, 0, 0},
        {"a character", "a|b", 'x', 'x', kNone, 1, kUnlimited, nullptr, "ax|b", true, 1, 0, 0},
        {"a character over a selection", "a^bc|d", 'x', 'x', kNone, 1, kUnlimited, nullptr, "ax|d",
         true, 2, 0, 0},
        {"C without Ctrl types", "a|b", 'c', 'C', kShift, 1, kUnlimited, nullptr, "aC|b", true, 1,
         0, 0},
        {"0xE9", "a|b", 233, '\xE9', kNone, 1, kUnlimited, nullptr, "a\xE9|b", true, 1, 0, 0},
        {"Ctrl+Alt+character (AltGr)", "a|b", 'q', '@', kCtrl | kAlt, 1, kUnlimited, nullptr,
         "a@|b", true, 1, 0, 0},
        {"Ctrl+character", "a|b", 'q', 17, kCtrl, 1, kUnlimited, nullptr, "a|b", false, 0, 0, 0},
        {"Alt+character", "a|b", 'q', 'q', kAlt, 1, kUnlimited, nullptr, "a|b", false, 0, 0, 0},
        {"a modifier key", "a|b", SDLK_LSHIFT, 0, kShift, 1, kUnlimited, nullptr, "a|b", false, 0,
         0, 0},
        {"Escape", "a|b", SDLK_ESCAPE, 27, kNone, 1, kUnlimited, nullptr, "a|b", false, 0, 0, 0},
        {"an event already handled", "a|b", 'x', 'x', kHandled, 1, kUnlimited, nullptr, "a|b", true,
         0, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const gui::TextPtr text = MakeMarkedText(row.before);
        text->m_maxLines = row.maxLines;
        // Null leaves the clipboard as the rows before left it, which differs from setting an
        // empty text.
        if (row.clipboard)
            input::Input::SetClipboardText(row.clipboard);
        const auto keys = KeysOf(text);
        // The counters outlive the row. They are zeroed once the text and its handler exist and
        // before the first press, so that they count this row's presses alone.
        m_changes->calls = m_returns->calls = m_tabs->calls = 0;
        bool handled = false;
        for (int i = 0; i < row.presses; ++i)
        {
            // A new event for each press: the handler sets the handled flag even on a const event,
            // and a handled event is ignored, so a reused one would make the second press do
            // nothing.
            const input::KeyEvent event = Press(row.key, row.character, row.modifiers);
            keys->OnKey(event);
            // Overwritten on each pass, so the last press decides.
            handled = event.handled;
        }
        EXPECT_EQ(row.after, Marked(*text));
        EXPECT_EQ(row.handled, handled);
        EXPECT_EQ(row.changes, m_changes->calls);
        EXPECT_EQ(row.returns, m_returns->calls);
        EXPECT_EQ(row.tabs, m_tabs->calls);
    }
}

// The event has the key and character of a press that would type 'x'; the pressed flag is the one
// difference. A release must also stay unhandled, so that it is not taken from other listeners.
TEST_F(TextBoxKeysTest, KeyReleasesAreIgnored)
{
    const gui::TextPtr text = MakeText("ab");
    input::KeyEvent event = Press('x', 'x');
    event.pressed = false;
    KeysOf(text)->OnKey(event);
    EXPECT_EQ("ab", text->GetString());
    EXPECT_FALSE(event.handled);
}

// As a signed char 0xE9 is -23, which is no valid place in a table of glyph widths. The glyph is 3
// units wide here: "a", 0xE9 and "b" make 1 + 3 + 1 = 5, and the boundary after the typed
// character is at 1 + 3 = 4.
TEST_F(TextBoxKeysTest, TypedHighBytesAreMeasuredAsUnsigned)
{
    const gui::TextPtr text = MakeText("ab");
    text->SetCursorPos(Position{0, 1});
    KeysOf(text)->OnKey(Press(233, '\xE9'));
    EXPECT_EQ(Vec2(1 + 3 + 1, 1), text->GetExtent());
    EXPECT_EQ(Vec2(4, 0), text->CursorToPos(0, 2));
}

// The Insert key switches modes; in overwrite mode each written character uses up the one
// under the cursor, and at a line end writing goes on as in insert mode.
TEST_F(TextBoxKeysTest, OverwriteReplacesUpToTheLineEnd)
{
    // A written line break uses up a character too. "X\nYZ" over "abcde" goes: X takes a, the
    // break takes b, Y takes c, Z takes d, leaving "X\nYZe". An existing line break is not used
    // up: X at the end of "ab" gives "abX\ncd". At the line limit writing stops at the break, so
    // "X\nY" writes just X.
    const struct
    {
        const char* text;
        Position cursor;
        const char* written;
        uint32_t maxLines;
        const char* result;
        Position end;
    } rows[] = {
        {"abcd", {0, 1}, "XY", kUnlimited, "aXYd", {0, 3}},
        {"ab", {0, 1}, "XYZ", kUnlimited, "aXYZ", {0, 4}},
        {"ab\ncd", {0, 2}, "X", kUnlimited, "abX\ncd", {0, 3}},
        {"abcd", {0, 1}, "\n", kUnlimited, "a\ncd", {1, 0}},
        {"ab", {0, 2}, "\nX", kUnlimited, "ab\nX", {1, 1}},
        {"abcd", {0, 1}, "X\nY", 1, "aXcd", {0, 2}},
        {"abcde", {0, 0}, "X\nYZ", kUnlimited, "X\nYZe", {1, 2}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(String(row.text) + " <- " + row.written);
        const gui::TextPtr text = MakeText(row.text);
        text->m_maxLines = row.maxLines;
        // The mode is switched by the key itself rather than by setting the member, so the switch
        // is tested as well. Each row has a new text, so one press turns it on.
        KeysOf(text)->OnKey(Press(SDLK_INSERT));
        // The results below hold in overwrite mode alone, so a failure here ends the whole test,
        // not just the row.
        ASSERT_TRUE(text->m_overwrite);
        text->SetCursorPos(row.cursor);
        // The returned range spans what was written: its anchor is where writing began, its cursor
        // where it stopped. The text's own cursor must end at the same place.
        const Text::Range range = text->Insert(row.written);
        EXPECT_EQ(row.result, text->GetString());
        EXPECT_EQ(row.cursor, range.anchor);
        EXPECT_EQ(row.end, range.cursor);
        EXPECT_EQ(row.end, text->m_cursor);
    }
}

TEST_F(TextBoxKeysTest, KeysClampEndsSetOutsideTheText)
{
    const struct
    {
        int key;
        char character;
        const char* after;
    } rows[] = {
        {SDLK_RIGHT, 0, "abc\ndef|"},    {SDLK_LEFT, 0, "abc\nde|f"},
        {SDLK_UP, 0, "abc|\ndef"},       {SDLK_END, 0, "abc\ndef|"},
        {SDLK_BACKSPACE, 8, "abc\nde|"}, {SDLK_DELETE, 127, "abc\ndef|"},
        {'x', 'x', "abc\ndefx|"},
    };
    for (const auto& row : rows)
    {
        const gui::TextPtr text = MakeText("abc\ndef");
        // Both ends get the same position, so there is no selection and Backspace removes a single
        // character.
        text->m_anchor = text->m_cursor = Position{8, 8};
        KeysOf(text)->OnKey(Press(row.key, row.character));
        EXPECT_EQ(row.after, Marked(*text)) << "key " << row.key;
    }
}

} // namespace
