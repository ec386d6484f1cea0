/*
 * Checks the text model behind a text box by calling it directly and comparing its lines, rows,
 * positions and callback counts. Widths are in text units: the fixture's font makes a glyph one
 * unit wide, apart from "W" at two, byte 0xE9 at three and "|" at a quarter, so the expected
 * numbers can be counted off the strings. Texts from MakeText report their changes to m_changes;
 * those built directly from m_font have no counter. MakeText hooks the counter up after setting
 * the content, so its own SetString is not counted.
 */
#include "TextFixture.h"
#include "logging/Log.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

using gui::Text;
using guitest::Position;
using math::Vec2;
using util::String;

// Stands for "no line limit" in the tables, and is the m_maxLines a new text is expected to start
// with.
const uint32_t kUnlimited = std::numeric_limits<uint32_t>::max();

class TextTest : public guitest::TextFixture
{
};

// Copies the row starts into a vector so that they compare directly with a table's list. A row
// start is the column in the line at which a display row begins, so the first is 0 even for an
// empty line.
std::vector<unsigned> RowStarts(const Text::Line& line)
{
    return std::vector<unsigned>(line.GetRowStarts().begin(), line.GetRowStarts().end());
}

TEST_F(TextTest, ANewTextHasOneEmptyLine)
{
    Text text(m_font);
    ASSERT_EQ(1u, text.m_lines.size());
    EXPECT_EQ("", text.GetString());
    // The height counts rows, so an empty text is still one unit high.
    EXPECT_EQ(Vec2(0, 1), text.GetExtent());
    EXPECT_EQ(1u, text.GetRowCount());
    EXPECT_EQ(kUnlimited, text.m_maxLines);
    EXPECT_FALSE(text.m_overwrite);
}

// A row ends after its last blank if it has one, otherwise before the character that overflows.
// "ab cdefghijklmnop" at width 10 shows both: the first row breaks after the blank, at column 3;
// from there "cdefghijkl" fills ten units without a blank, so the next row starts at 13. An
// infinite or NaN width means no wrapping. The extent is the widest row by the number of rows, and
// can exceed the wrap width when a blank or a wide glyph overflows.
TEST_F(TextTest, LinesWrapAfterTheirLastBlankOrBeforeTheOverflowingCharacter)
{
    const struct
    {
        const char* text;
        math::real wrapWidth;
        std::vector<unsigned> rowStarts;
        Vec2 extent;
    } rows[] = {
        // The second blank fits exactly and stays at the first row's end.
        {"abcd efgh ijkl", 10, {0, 10}, Vec2(10, 2)},
        {"abcdefghijklmno", 10, {0, 10}, Vec2(10, 2)},
        // A blank that overflows ends its row too.
        {"abcdefghij klm", 10, {0, 11}, Vec2(11, 2)},
        {"ab cdefghijklmnop", 10, {0, 3, 13}, Vec2(10, 3)},
        // A glyph wider than the row takes a row of its own.
        {"aWb", 1, {0, 1, 2}, Vec2(2, 3)},
        {"abcd efgh ijkl", std::numeric_limits<math::real>::infinity(), {0}, Vec2(14, 1)},
        {"abcd efgh ijkl", std::numeric_limits<math::real>::quiet_NaN(), {0}, Vec2(14, 1)},
        {"", 10, {0}, Vec2(0, 1)},
        {"a\xE9z", 100, {0}, Vec2(5, 1)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(String(row.text) + " at " + std::to_string(row.wrapWidth));
        Text text(m_font);
        text.SetWrapWidth(row.wrapWidth);
        text.SetString(row.text);
        EXPECT_EQ(row.rowStarts, RowStarts(text.m_lines[0]));
        EXPECT_EQ(row.extent, text.GetExtent());
    }
}

// At width 5 each nine-character line splits into "abcd " and "efgh" or the like, giving four
// rows. Rewrapping counts as one change for the whole text, not one per line.
TEST_F(TextTest, ANewWrapWidthRewrapsEveryLine)
{
    const gui::TextPtr text = MakeText("abcd efgh\nijkl mnop");
    EXPECT_EQ(Vec2(9, 2), text->GetExtent());
    text->SetWrapWidth(5);
    EXPECT_EQ(Vec2(5, 4), text->GetExtent());
    EXPECT_EQ(1, m_changes->calls);
    text->SetWrapWidth(5);
    EXPECT_EQ(1, m_changes->calls) << "the same width again changes nothing";
}

// Converts both ways between a line and column and a point whose y counts rows over the whole
// text. The two are not exact inverses: a click far right of row 0 gives column 3, which is then
// drawn at the start of row 1.
TEST_F(TextTest, PositionsMapToRowsAndBack)
{
    // Rows: "ab " and "cd" of line 0, "Wx" of line 1.
    Text text(m_font);
    text.SetWrapWidth(3);
    text.SetString("ab cd\nWx");
    const struct
    {
        Position position;
        Vec2 point;
    } toPoint[] = {
        {{0, 0}, Vec2(0, 0)},
        {{0, 2}, Vec2(2, 0)},
        // The wrap point shows at the start of the next row.
        {{0, 3}, Vec2(0, 1)},
        {{0, 5}, Vec2(2, 1)},
        {{1, 1}, Vec2(2, 2)},
        {{1, 2}, Vec2(3, 2)},
        // Past the end: clamped into the text.
        {{1, 9}, Vec2(3, 2)},
        {{7, 0}, Vec2(0, 2)},
    };
    for (const auto& row : toPoint)
        EXPECT_EQ(row.point, text.CursorToPos(row.position.line, row.position.column))
            << row.position;

    // The nearer boundary depends on the glyph's own width: "W" is two units wide, so its middle
    // is at 1, and 0.9 goes to column 0 while 1.1 goes to column 1. A y outside the text takes the
    // first or last row, and a NaN y the first.
    const struct
    {
        Vec2 point;
        Position position;
    } toPosition[] = {
        // Inside a glyph: its nearer boundary.
        {Vec2(0.4f, 0.5f), {0, 0}},
        {Vec2(0.6f, 0.5f), {0, 1}},
        {Vec2(0.9f, 2.5f), {1, 0}},
        {Vec2(1.1f, 2.5f), {1, 1}},
        // Far right: the row's end, which for a wrapped row is where the next begins.
        {Vec2(50, 0.5f), {0, 3}},
        {Vec2(50, 1.5f), {0, 5}},
        {Vec2(50, 2.5f), {1, 2}},
        // Left of the rows, above and below the text.
        {Vec2(-5, 1.5f), {0, 3}},
        {Vec2(1.2f, -4), {0, 1}},
        {Vec2(1.2f, 40), {1, 1}},
        {Vec2(1.2f, std::numeric_limits<math::real>::quiet_NaN()), {0, 1}},
    };
    for (const auto& row : toPosition)
        EXPECT_EQ(row.position, text.PosToCursor(row.point.x, row.point.y))
            << row.point.x << ", " << row.point.y;
}

// Two lines with a limit of three leave room for one more break. "x" joins the "a", the first
// break is used, "y" lands before the old "b", and the second break and "z" are dropped. The
// returned range runs from where the insertion began to just after the "y".
TEST_F(TextTest, InsertReturnsWhatItWroteAndCutsAtTheLineLimit)
{
    const gui::TextPtr text = MakeText("ab\ncd");
    text->m_maxLines = 3;
    text->SetCursorPos(Position{0, 1});
    const Text::Range range = text->Insert("x\ny\nz");
    EXPECT_EQ("ax\nyb\ncd", text->GetString()) << "the rest after the third line's break goes";
    EXPECT_EQ(Position({0, 1}), range.anchor);
    EXPECT_EQ(Position({1, 1}), range.cursor);
    EXPECT_EQ(1, m_changes->calls);
}

// Unlike Insert, SetString drops nothing at the line limit: breaks past it turn into blanks, so
// "a\nb\nc" with two lines gives "a\nb c". Setting the same text again is silent, except that
// setting an empty text over an empty one still calls back.
TEST_F(TextTest, SetStringCallsBackOnlyForANewText)
{
    const struct
    {
        const char* before;
        const char* after;
        uint32_t maxLines;
        const char* result;
        int changes;
    } rows[] = {
        {"ab\ncd", "ab\ncd", kUnlimited, "ab\ncd", 0},
        {"", "", kUnlimited, "", 1},
        {"ab", "", kUnlimited, "", 1},
        {"", "a\nb\nc", 1, "a b c", 1},
        {"", "a\nb\nc", 2, "a\nb c", 1},
        {"", "a\n\n", kUnlimited, "a\n\n", 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(String(row.before) + " -> " + row.after);
        const gui::TextPtr text = MakeText(row.before);
        text->m_maxLines = row.maxLines;
        // The counter is shared by the rows of the table, so it has to start from zero for each.
        m_changes->calls = 0;
        text->SetString(row.after);
        EXPECT_EQ(row.result, text->GetString());
        EXPECT_EQ(row.changes, m_changes->calls);
    }
}

// The line is clamped first and then the column, each end on its own: {1, 1} keeps its column and
// becomes {0, 1}, while {2, 3} becomes {0, 2}, the end of "ab".
TEST_F(TextTest, SetStringKeepsTheSelectionInsideTheNewText)
{
    const gui::TextPtr text = MakeText("abc\ndef\nghi");
    text->SetCursor(Text::Range{Position{1, 1}, Position{2, 3}});
    text->SetString("ab");
    EXPECT_EQ(Position({0, 1}), text->m_anchor);
    EXPECT_EQ(Position({0, 2}), text->m_cursor);
}

TEST_F(TextTest, SetLineReplacesOneLineOrLogsABadIndex)
{
    const gui::TextPtr text = MakeText("a\nb\nc");
    m_changes->calls = 0;
    m_log.Clear();
    text->SetLine(5, "x");
    EXPECT_EQ(util::StringList{"Bad arguemnt to Text::SetLine"}, m_log.Texts({logging::LOG_ERROR}));
    EXPECT_EQ("a\nb\nc", text->GetString());
    EXPECT_EQ(0, m_changes->calls);

    text->SetLine(1, "x\ny");
    // The line count has to be checked as well, because GetString joins lines with the same
    // newline and would read alike if the line had been split.
    EXPECT_EQ(3u, text->m_lines.size()) << "a newline set into a line does not split it";
    EXPECT_EQ("a\nx\ny\nc", text->GetString());
    EXPECT_EQ(1, m_changes->calls);
}

TEST_F(TextTest, SelectionTextAndMoves)
{
    const gui::TextPtr text = MakeText("abc\ndef\nghi");
    text->SetCursor(Text::Range{Position{2, 1}, Position{0, 2}});
    EXPECT_EQ("c\ndef\ng", text->GetSelectedText());
    text->SetCursor(Text::Range{Position{1, 1}, Position{1, 3}});
    EXPECT_EQ("ef", text->GetSelectedText());
    text->SetCursorPos(Position{1, 1});
    EXPECT_EQ("", text->GetSelectedText());
    text->SelectAll();
    EXPECT_EQ("abc\ndef\nghi", text->GetSelectedText());
    text->MoveCursorToEnd();
    EXPECT_EQ(Position({2, 3}), text->m_anchor);
    EXPECT_EQ(Position({2, 3}), text->m_cursor);
    text->SetCursor(Text::Range{Position{9, 9}, Position{1, 9}});
    EXPECT_EQ(Position({2, 3}), text->m_anchor) << "clamped";
    EXPECT_EQ(Position({1, 3}), text->m_cursor);
    EXPECT_EQ(0, m_changes->calls) << "moving the selection changes no text";
}

TEST_F(TextTest, EndsSetOutsideTheTextAreClampedBeforeDeleting)
{
    const gui::TextPtr text = MakeText("abc\ndef");
    // Writing the fields directly bypasses SetCursor, so DeleteSelection has to clamp them itself.
    // The cursor becomes {1, 3}, and everything after the "a" goes.
    text->m_anchor = Position{0, 1};
    text->m_cursor = Position{8, 8};
    text->DeleteSelection();
    EXPECT_EQ("a", text->GetString());
}

// A text must have at least one line, since clamping needs a line to put the cursor on. Without
// one it throws.
TEST_F(TextTest, ATextWithoutLinesIsABrokenRule)
{
    Text text(m_font);
    text.m_lines.clear();
    EXPECT_THROW(text.ClampCursorPos(), BadCoderException);
}

// Order swaps its arguments in place and compares lines before columns, so {1, 9} comes before {2,
// 0}.
TEST_F(TextTest, OrderingPutsTheEarlierPositionFirst)
{
    const struct
    {
        Position first, second;
        Position firstAfter, secondAfter;
    } rows[] = {
        {{2, 5}, {2, 3}, {2, 3}, {2, 5}},
        {{1, 9}, {2, 0}, {1, 9}, {2, 0}},
        {{3, 0}, {1, 9}, {1, 9}, {3, 0}},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
    };
    for (const auto& row : rows)
    {
        Position first = row.first, second = row.second;
        Text::Order(first, second);
        EXPECT_EQ(row.firstAfter, first) << row.first << " " << row.second;
        EXPECT_EQ(row.secondAfter, second) << row.first << " " << row.second;
    }
}

// Gives the column at which a selection end falls within one row, here columns 3 to 7. An end on
// an earlier line gives the row's start, one on a later line its end, and one on the same line its
// own column held between the two.
TEST_F(TextTest, ClampToRowProjectsASelectionEnd)
{
    const struct
    {
        Position position;
        unsigned line;
        unsigned expected;
    } rows[] = {
        {{1, 4}, 2, 3}, {{1, 4}, 0, 7}, {{1, 4}, 1, 4}, {{1, 1}, 1, 3}, {{1, 9}, 1, 7},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, Text::ClampToRow(row.position, row.line, 3, 7))
            << row.position << " on line " << row.line;
}

} // namespace
