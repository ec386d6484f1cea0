/*
 * Holds editable text as lines that remember where their wrapped rows start, and draws it with a
 * selection and a caret. The selection runs between m_anchor and m_cursor, in either order; equal
 * ends mean a plain caret. Edits rewrap the lines they touch and finish in OnChanged, which pulls
 * both ends back into the text before the change callbacks run. Points in the text are measured in
 * glyph widths across and whole rows down, and CursorToPos and PosToCursor convert between them
 * and line and column.
 */
#include "gui/Text.h"

#include "logging/Log.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui
{

namespace
{

using Position = Text::Position;

// No width is greater than infinity, so each line stays a single row.
const math::real kNoWrap = std::numeric_limits<math::real>::infinity();

// A letter of the C locale, for any byte: bytes from 0x80 never are.
bool IsLetterByte(char c)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter, 0x41 into 0x61, so one range
    // test serves both cases. Neighbours stay outside: '@' becomes 0x60 and '[' becomes 0x7B.
    const unsigned char lower = static_cast<unsigned char>(c) | 0x20;
    return lower >= 'a' && lower <= 'z';
}

math::real GlyphWidth(const Font& font, char c)
{
    // Where char is signed, a byte such as 0xE9 would otherwise arrive as a negative number.
    return font.GetWidth(static_cast<unsigned char>(c));
}

// Columns are the boundaries between characters, so a line of n characters has columns 0 to n.
unsigned LastColumn(const Text::Line& line)
{
    return unsigned(line.GetText().size());
}

} // namespace

// ---- Line ----

Text::Line::Line(const FontProxy& font, math::real wrapWidth) : m_font(font), m_wrapWidth(wrapWidth)
{
    // Wraps even the empty text, so that m_rowStarts has its first entry from the start; the row
    // lookups count on at least one row.
    Wrap();
}

void Text::Line::SetText(const util::String& text)
{
    if (text == m_text && !text.empty())
        return;
    m_text = text;
    Wrap();
}

void Text::Line::SetWrapWidth(math::real width)
{
    if (width == m_wrapWidth)
        return;
    m_wrapWidth = width;
    Wrap();
}

// A full row breaks after its last whitespace, which stays at the row's end; a row without
// one breaks before the character that overflows. Every row holds at least one character.
void Text::Line::Wrap()
{
    m_rowStarts.clear();
    m_rowStarts.push_back(0);
    const util::SharedPtr<Font> font = m_font->Get();
    const size_t length = m_text.size();
    size_t rowStart = 0;
    math::real width = 0;
    size_t i = 0;
    while (i < length)
    {
        const math::real glyph = GlyphWidth(*font, m_text[i]);
        // The width test lets the first visible glyph into a row even if it is wider than the wrap
        // width; without it the loop would not advance. With a wrap width of 10 and glyphs of 12,
        // each row gets one character.
        if (!(width + glyph > m_wrapWidth) || width <= 0)
        {
            width += glyph;
            ++i;
            continue;
        }
        // The search starts at the overflowing character itself, so a blank that does not fit
        // still ends the row. With glyphs of 1 and a wrap width of 5, "ab cdef" overflows at 'e',
        // goes back to the blank at 2 and starts the next row at 3.
        size_t blank = i;
        while (blank > rowStart && !util::IsSpaceByte(m_text[blank]))
            --blank;
        rowStart = blank > rowStart ? blank + 1 : i;
        m_rowStarts.push_back(unsigned(rowStart));
        // Goes back to the new row's start, so characters moved down from the full row are
        // measured again there.
        i = rowStart;
        width = 0;
    }
}

unsigned Text::Line::GetRowOf(unsigned column) const
{
    // Finds the last row that starts at or before the column. With starts 0 and 3, column 2 is in
    // row 0 and column 3, the break itself, in row 1.
    const unsigned* after = std::upper_bound(m_rowStarts.begin(), m_rowStarts.end(), column);
    return unsigned(after - m_rowStarts.begin()) - 1;
}

unsigned Text::Line::GetRowEnd(unsigned row) const
{
    // A row ends where the next one starts; the last ends with the text.
    return row + 1 < m_rowStarts.size() ? m_rowStarts[row + 1] : LastColumn(*this);
}

math::real Text::Line::GetWidth() const
{
    math::real widest = 0;
    for (unsigned row = 0; row < GetRowCount(); ++row)
        widest = std::max(widest, MeasureTo(row, GetRowEnd(row)));
    return widest;
}

// Measures from the row's start, not the line's; a column at or before that start gives 0.
math::real Text::Line::MeasureTo(unsigned row, unsigned column) const
{
    const util::SharedPtr<Font> font = m_font->Get();
    math::real width = 0;
    for (unsigned i = m_rowStarts[row]; i < column; ++i)
        width += GlyphWidth(*font, m_text[i]);
    return width;
}

// ---- Text: reading ----

Text::Text(const FontProxy& font)
    : m_anchor{0, 0}, m_cursor{0, 0}, m_overwrite(false), m_font(font), m_wrapWidth(kNoWrap),
      m_maxLines(std::numeric_limits<uint32_t>::max()), m_caretTime(util::GetTime())
{
    // One empty line from the outset: the code takes m_lines.back() and size() - 1 without testing
    // for an empty list.
    m_lines.push_back(MakeLine(""));
}

Text::Line Text::MakeLine(const util::String& text) const
{
    Line line(m_font, m_wrapWidth);
    line.SetText(text);
    return line;
}

util::String Text::GetString() const
{
    util::String text;
    for (size_t i = 0; i < m_lines.size(); ++i)
    {
        if (i > 0)
            text += '\n';
        text += m_lines[i].GetText();
    }
    return text;
}

util::String Text::GetSelectedText() const
{
    Position start = Clamped(m_anchor);
    Position end = Clamped(m_cursor);
    Order(start, end);
    if (start.line == end.line)
        return m_lines[start.line].GetText().substr(start.column, end.column - start.column);
    util::String text = m_lines[start.line].GetText().substr(start.column);
    for (uint32_t line = start.line + 1; line < end.line; ++line)
        text += '\n' + m_lines[line].GetText();
    return text + '\n' + m_lines[end.line].GetText().substr(0, end.column);
}

unsigned Text::GetRowCount() const
{
    unsigned rows = 0;
    for (const Line& line : m_lines)
        rows += line.GetRowCount();
    return rows;
}

math::Vec2 Text::GetExtent() const
{
    math::real widest = 0;
    for (const Line& line : m_lines)
        widest = std::max(widest, line.GetWidth());
    return math::Vec2(widest, math::real(GetRowCount()));
}

// The row is the count of rows in the lines above plus the row within the line. A column at a wrap
// break belongs to the later row and so gives x = 0 there.
math::Vec2 Text::CursorToPos(unsigned line, unsigned column) const
{
    const Position position = Clamped(Position{line, column});
    unsigned y = 0;
    for (uint32_t i = 0; i < position.line; ++i)
        y += m_lines[i].GetRowCount();
    const Line& held = m_lines[position.line];
    const unsigned row = held.GetRowOf(position.column);
    return math::Vec2(held.MeasureTo(row, position.column), math::real(y + row));
}

void Text::FindRow(unsigned index, unsigned& line, unsigned& row) const
{
    line = 0;
    while (line + 1 < m_lines.size() && index >= m_lines[line].GetRowCount())
        index -= m_lines[line++].GetRowCount();
    row = std::min(index, m_lines[line].GetRowCount() - 1);
}

Text::Position Text::PosToCursor(math::real x, math::real y) const
{
    const double lastRow = double(GetRowCount() - 1);
    // A NaN lands in the first row, as a point above it does.
    const double wanted = std::floor(double(y));
    // Limited while still a double, because converting a value outside the range of unsigned is
    // undefined.
    const unsigned index = wanted >= 0 ? unsigned(std::min(wanted, lastRow)) : 0;
    unsigned line = 0, row = 0;
    FindRow(index, line, row);
    const Line& held = m_lines[line];
    const util::SharedPtr<Font> font = m_font->Get();
    unsigned column = held.GetRowStarts()[row];
    const unsigned end = held.GetRowEnd(row);
    for (math::real h = 0; column < end; ++column)
    {
        const math::real glyph = GlyphWidth(*font, held.GetText()[column]);
        // The nearer edge of a glyph wins: on a first glyph 10 wide, x = 4 gives the column before
        // it and x = 6 the one after.
        if (h + glyph / 2 > x)
            break;
        h += glyph;
    }
    return Position{line, column};
}

// A boundary lies where a letter meets anything else, so blanks, digits and punctuation run
// together. "ab, cd" has boundaries at 0, 2, 4 and 6. Both ends of the text count, which is what
// stops the loops in MoveLeft and MoveRight.
bool Text::IsWordBoundary(const util::String& text, unsigned column)
{
    if (column == 0 || column >= text.size())
        return true;
    return IsLetterByte(text[column - 1]) != IsLetterByte(text[column]);
}

// Projects a selection end onto a row: an end on an earlier line gives the row's start, one on a
// later line its end. When both selection ends give the same column, the row has nothing selected.
unsigned Text::ClampToRow(const Position& position, unsigned line, unsigned rowStart,
                          unsigned rowEnd)
{
    if (line > position.line)
        return rowStart;
    if (line < position.line)
        return rowEnd;
    return std::clamp(position.column, std::min(rowStart, rowEnd), std::max(rowStart, rowEnd));
}

// ---- Text: changes ----

void Text::SetString(const util::String& text)
{
    // Setting the same text again leaves the selection alone and calls nobody; an empty text goes
    // on and reports a change even if the text was empty already.
    if (!text.empty() && text == GetString())
        return;
    // Built aside, so that a failure on the way leaves the old lines in place.
    std::vector<Line> lines;
    util::String line;
    for (char c : text)
    {
        // The + 1 counts the line still being filled. Once the limit is reached, further line
        // breaks become blanks: with a limit of 1, "a" and "b" on two lines become "a b".
        if (c != '\n')
            line += c;
        else if (lines.size() + 1 < m_maxLines)
        {
            lines.push_back(MakeLine(line));
            line.clear();
        }
        else
            line += ' ';
    }
    lines.push_back(MakeLine(line));
    m_lines.swap(lines);
    OnChanged();
}

void Text::SetLine(unsigned index, const util::String& text)
{
    if (index >= m_lines.size())
    {
        logging::Log(logging::LOG_ERROR, "Bad arguemnt to Text::SetLine");
        return;
    }
    m_lines[index].SetText(text);
    OnChanged();
}

void Text::SetWrapWidth(math::real width)
{
    if (width == m_wrapWidth)
        return;
    // Kept as well as passed on, since MakeLine gives it to lines made later.
    m_wrapWidth = width;
    for (Line& line : m_lines)
        line.SetWrapWidth(width);
    OnChanged();
}

void Text::DeleteSelection()
{
    // Owners may set the ends directly; out-of-range ones would cut outside the text.
    ClampCursorPos();
    // With nothing selected, no change is reported.
    if (m_anchor == m_cursor)
        return;
    Order(m_anchor, m_cursor);
    const Position start = m_anchor;
    const Position end = m_cursor;
    const util::String& first = m_lines[start.line].GetText();
    const util::String& last = m_lines[end.line].GetText();
    // Joined into a new string before any line changes, because first and last refer to text
    // inside the lines. Within one line both are the same string: cutting 1 to 3 from "abcdef"
    // gives "a" + "def".
    util::String joined = first.substr(0, start.column) + last.substr(end.column);
    m_lines[start.line].SetText(joined);
    m_lines.erase(m_lines.begin() + start.line + 1, m_lines.begin() + end.line + 1);
    m_cursor = start;
    OnChanged();
}

void Text::DeleteNext()
{
    // With nothing selected, the next character is selected first, so DeleteSelection does the
    // cutting in either case. At a line's end the line break is selected, which joins the next
    // line on; at the text's end nothing is.
    if (m_anchor == m_cursor)
    {
        const Line& line = m_lines[m_cursor.line];
        if (m_cursor.column < LastColumn(line))
            m_anchor.column = m_cursor.column + 1;
        else if (m_cursor.line + 1 < m_lines.size())
            m_anchor = Position{m_cursor.line + 1, 0};
    }
    DeleteSelection();
}

void Text::DeletePrevious()
{
    // The mirror of DeleteNext: at column 0 the anchor goes to the end of the line above, so the
    // two lines are joined.
    if (m_anchor == m_cursor)
    {
        if (m_cursor.column > 0)
            m_anchor.column = m_cursor.column - 1;
        else if (m_cursor.line > 0)
            m_anchor = Position{m_cursor.line - 1, LastColumn(m_lines[m_cursor.line - 1])};
    }
    DeleteSelection();
}

// The written characters go into head, the line's characters after the cursor wait in tail;
// overwriting uses one tail character up for each one written, until the tail is spent.
Text::Range Text::Insert(const util::String& text)
{
    // Called even without a selection: it also clamps both ends, and afterwards they are equal, so
    // m_anchor is the insertion point.
    DeleteSelection();
    const Position start = m_anchor;
    const util::String& tail = m_lines[start.line].GetText();
    util::String head = tail.substr(0, start.column);
    size_t tailPos = start.column;
    util::StringList newLines;
    for (char c : text)
    {
        // Each line break adds one line. The first one that would pass the limit ends the
        // insertion, and the rest of the text is dropped.
        if (c == '\n' && m_lines.size() + newLines.size() >= m_maxLines)
            break;
        // Overwriting with "XY" after the 'a' of "abcd" skips 'b' and 'c' and gives "aXYd". A line
        // break uses up a character too.
        if (m_overwrite && tailPos < tail.size())
            ++tailPos;
        if (c != '\n')
        {
            head += c;
            continue;
        }
        newLines.push_back(head);
        head.clear();
    }
    const Position end{start.line + uint32_t(newLines.size()), uint32_t(head.size())};
    newLines.push_back(head + tail.substr(tailPos));
    // The tail is the first line's text: it is read before that line changes.
    m_lines[start.line].SetText(newLines.front());
    std::vector<Line> added;
    // At least one line has been pushed above, so the subtraction cannot wrap round.
    added.reserve(newLines.size() - 1);
    for (size_t i = 1; i < newLines.size(); ++i)
        added.push_back(MakeLine(newLines[i]));
    m_lines.insert(m_lines.begin() + start.line + 1, added.begin(), added.end());
    // Has to follow the insertion: SetCursor clamps to the lines present, and before it a position
    // on a new line would be pulled back.
    SetCursorPos(end);
    OnChanged();
    return Range{start, end};
}

void Text::OnChanged()
{
    ClampCursorPos();
    m_changeCallbacks.CallAll();
}

// ---- Text: the selection ----

void Text::SetCursor(const Range& range)
{
    if (range.anchor == m_anchor && range.cursor == m_cursor)
        return;
    m_anchor = range.anchor;
    m_cursor = range.cursor;
    // Restarts the blinking, so the caret shows at once in its new place.
    m_caretTime = util::GetTime();
    ClampCursorPos();
}

void Text::SetCursorPos(const Position& position)
{
    SetCursor(Range{position, position});
}

void Text::MoveCursorToEnd()
{
    SetCursorPos(Position{uint32_t(m_lines.size() - 1), LastColumn(m_lines.back())});
}

void Text::SelectAll()
{
    SetCursor(
        Range{Position{0, 0}, Position{uint32_t(m_lines.size() - 1), LastColumn(m_lines.back())}});
}

Text::Position Text::Clamped(Position position) const
{
    // The line is limited first, since the column's limit is the length of the line finally
    // chosen.
    position.line = std::min(position.line, uint32_t(m_lines.size() - 1));
    position.column = std::min(position.column, LastColumn(m_lines[position.line]));
    return position;
}

void Text::ClampCursorPos()
{
    CODE_ASSERT(m_lines.size() > 0);
    m_anchor = Clamped(m_anchor);
    m_cursor = Clamped(m_cursor);
}

// Moves the cursor alone. The anchor stays, so the selection grows or shrinks until Deselect
// brings the anchor along.
void Text::MoveRight(bool byWord)
{
    m_caretTime = util::GetTime();
    const util::String& text = m_lines[m_cursor.line].GetText();
    if (m_cursor.column < text.size())
    {
        ++m_cursor.column;
        // From the start of "ab cd", moves by word stop at 2, 3 and 5.
        while (byWord && !IsWordBoundary(text, m_cursor.column))
            ++m_cursor.column;
    }
    else if (m_cursor.line + 1 < m_lines.size())
        m_cursor = Position{m_cursor.line + 1, 0};
}

void Text::MoveLeft(bool byWord)
{
    m_caretTime = util::GetTime();
    if (m_cursor.column > 0)
    {
        const util::String& text = m_lines[m_cursor.line].GetText();
        --m_cursor.column;
        // Column 0 counts as a boundary, so the column cannot go below it.
        while (byWord && !IsWordBoundary(text, m_cursor.column))
            --m_cursor.column;
    }
    else if (m_cursor.line > 0)
        m_cursor = Position{m_cursor.line - 1, LastColumn(m_lines[m_cursor.line - 1])};
}

void Text::MoveVertically(int rows)
{
    m_caretTime = util::GetTime();
    // Goes by position on screen, so wrapped rows count as steps and the column follows the glyph
    // widths. PosToCursor holds the target within the first and last rows. The x is taken afresh
    // at each call, so crossing a short row can shift the column for later moves.
    const math::Vec2 at = CursorToPos(m_cursor.line, m_cursor.column);
    m_cursor = PosToCursor(at.x, at.y + math::real(rows));
}

void Text::MoveToLineStart(bool ofText)
{
    if (ofText)
        m_cursor.line = 0;
    // The start of the whole line, not of the wrapped row the cursor is in.
    m_cursor.column = 0;
}

void Text::MoveToLineEnd(bool ofText)
{
    // The line has to be set first, as the column below is read from it.
    if (ofText)
        m_cursor.line = uint32_t(m_lines.size() - 1);
    m_cursor.column = LastColumn(m_lines[m_cursor.line]);
}

void Text::Deselect()
{
    m_anchor = m_cursor;
}

// ---- Text: drawing ----

bool Text::IsCaretVisible() const
{
    // Counts the half units of time since the caret last moved and shows it in the even ones: 0.3,
    // 0.7 and 1.2 give 0, 1 and 2, so shown, hidden, shown.
    const double halves = std::trunc(2 * (util::GetTime() - m_caretTime));
    return std::fmod(halves, 2) == 0;
}

void Text::Draw(bool showCaret, bool inverted)
{
    const util::SharedPtr<Font> font = m_font->Get();
    const FontBracket bracket(*font);
    {
        // Ends before the caret is drawn: the rows move the matrix down one by one, while
        // DrawCaret places itself from the text's origin.
        const rendering::MatrixScope matrix;
        Position start = m_anchor, end = m_cursor;
        Order(start, end);
        for (unsigned line = 0; line < m_lines.size(); ++line)
        {
            for (unsigned row = 0; row < m_lines[line].GetRowCount(); ++row)
            {
                DrawRow(*font, line, row, start, end, showCaret, inverted);
                rendering::GL().Translatef(0, 1, 0);
            }
        }
    }
    if (showCaret && m_anchor == m_cursor && IsCaretVisible())
        DrawCaret(*font, inverted);
}

// A row in up to three pieces: before the selection, the selection, after it.
void Text::DrawRow(Font& font, unsigned line, unsigned row, const Position& start,
                   const Position& end, bool showCaret, bool inverted)
{
    const int normal = inverted ? Font::SELECTED : 0;
    const int selected = inverted ? 0 : Font::SELECTED;
    const Line& held = m_lines[line];
    const util::String& text = held.GetText();
    const unsigned rowStart = held.GetRowStarts()[row];
    const unsigned rowEnd = held.GetRowEnd(row);
    const unsigned a = ClampToRow(start, line, rowStart, rowEnd);
    const unsigned b = ClampToRow(end, line, rowStart, rowEnd);
    // Without the caret the selection is not shown either, and the row is drawn plain.
    if (a == b || !showCaret)
    {
        font.Draw(text.substr(rowStart, rowEnd - rowStart), normal);
        return;
    }
    if (a == rowStart && b == rowEnd)
    {
        font.Draw(text.substr(rowStart, rowEnd - rowStart), selected);
        return;
    }
    // Undoes the sideways moves between pieces, so Draw's step down starts the next row at the
    // left edge.
    const rendering::MatrixScope matrix;
    const struct
    {
        unsigned from, to;
        int flags;
    } pieces[] = {{rowStart, a, normal}, {a, b, selected}, {b, rowEnd, normal}};
    for (const auto& piece : pieces)
    {
        // The drawn width places the next piece. A selection that touches one edge of the row
        // leaves an empty piece there.
        const math::real width =
            font.Draw(text.substr(piece.from, piece.to - piece.from), piece.flags);
        rendering::GL().Translatef(width, 0, 0);
    }
}

// A bar centred on the boundary in insert mode, a block over the next character in overwrite.
void Text::DrawCaret(Font& font, bool inverted)
{
    const rendering::MatrixScope matrix;
    const math::Vec2 at = CursorToPos(m_cursor.line, m_cursor.column);
    if (m_overwrite)
    {
        rendering::GL().Translatef(at.x, at.y, 0);
        // Drawn in the style opposite to the plain text's, so that the blank shows up as a block.
        font.Draw(" ", inverted ? 0 : Font::SELECTED);
        return;
    }
    rendering::GL().Translatef(at.x - font.GetWidth('|') / 2, at.y, 0);
    font.Draw("|", 0);
}

} // namespace gui
