#pragma once

#include "gui/Font.h"
#include "gui/Forward.h"
#include "math/Vector2.h"
#include "util/CallbackSet.h"
#include "util/Pointee.h"
#include "util/String.h"
#include "util/VectorPOD.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace gui
{

// The editable text behind a text box: logical lines wrapped into rows, a selection from an
// anchor to a cursor, the edits and moves the box's keys ask for and a blinking caret.
// Measured in text units: x in glyph widths of its font, y in rows.
class Text : public util::Pointee
{
public:
    struct Position
    {
        uint32_t line;
        uint32_t column;

        bool operator==(const Position& other) const
        {
            return line == other.line && column == other.column;
        }
        bool operator!=(const Position& other) const { return !(*this == other); }
        bool operator<(const Position& other) const
        {
            return line < other.line || (line == other.line && column < other.column);
        }
    };

    struct Range
    {
        Position anchor;
        Position cursor;
    };

    // One logical line and the columns at which its rows begin.
    class Line
    {
    public:
        Line(const FontProxy& font, math::real wrapWidth);

        // Re-wraps; an equal non-empty text changes nothing.
        void SetText(const util::String& text);
        void SetWrapWidth(math::real width);
        const util::String& GetText() const { return m_text; }
        const util::VectorPOD<unsigned>& GetRowStarts() const { return m_rowStarts; }
        unsigned GetRowCount() const { return unsigned(m_rowStarts.size()); }
        // The row that shows a column; a column at a wrap point starts the next row.
        unsigned GetRowOf(unsigned column) const;
        // One past the row's last column.
        unsigned GetRowEnd(unsigned row) const;
        // The widest row.
        math::real GetWidth() const;
        // From the row's start up to the column.
        math::real MeasureTo(unsigned row, unsigned column) const;

    private:
        void Wrap();

        FontProxy m_font;
        math::real m_wrapWidth;
        util::String m_text;
        util::VectorPOD<unsigned> m_rowStarts;
    };

    explicit Text(const FontProxy& font);

    util::String GetString() const;
    util::String GetSelectedText() const;
    unsigned GetRowCount() const;
    // (widest row, number of rows).
    math::Vec2 GetExtent() const;
    math::Vec2 CursorToPos(unsigned line, unsigned column) const;
    Position PosToCursor(math::real x, math::real y) const;

    void SetString(const util::String& text);
    void SetLine(unsigned index, const util::String& text);
    // Returns where the written text begins and ends.
    Range Insert(const util::String& text);
    void DeleteSelection();
    void SetWrapWidth(math::real width);
    void OnChanged();

    // The character after the cursor, or the line break at its line's end; with an empty
    // selection, else the selection.
    void DeleteNext();
    // The character before the cursor, or the line break before its line.
    void DeletePrevious();

    void SetCursor(const Range& range);
    void SetCursorPos(const Position& position);
    void MoveCursorToEnd();
    void SelectAll();
    void ClampCursorPos();
    // The moves take the cursor alone: the anchor stays, extending the selection, until
    // Deselect brings it to the cursor.
    void MoveRight(bool byWord);
    void MoveLeft(bool byWord);
    void MoveVertically(int rows);
    // To the start or end of the cursor's line, or of the whole text.
    void MoveToLineStart(bool ofText);
    void MoveToLineEnd(bool ofText);
    void Deselect();

    void Draw(bool showCaret, bool inverted);

    // Swaps the two when the second comes first.
    static void Order(Position& first, Position& second)
    {
        if (second < first)
            std::swap(first, second);
    }
    static bool IsWordBoundary(const util::String& text, unsigned column);
    // Where a selection end falls in the row [rowStart, rowEnd) of the given line.
    static unsigned ClampToRow(const Position& position, unsigned line, unsigned rowStart,
                               unsigned rowEnd);

    std::vector<Line> m_lines;
    Position m_anchor;
    Position m_cursor;
    bool m_overwrite;
    FontProxy m_font;
    math::real m_wrapWidth;
    uint32_t m_maxLines;
    // Seconds; the caret shows for the first half second after it, then blinks.
    double m_caretTime;
    util::CallbackSet m_changeCallbacks;

private:
    Line MakeLine(const util::String& text) const;
    Position Clamped(Position position) const;
    bool IsCaretVisible() const;
    // The line and its row that hold a row index of the whole text.
    void FindRow(unsigned index, unsigned& line, unsigned& row) const;
    void DrawRow(Font& font, unsigned line, unsigned row, const Position& start,
                 const Position& end, bool showCaret, bool inverted);
    void DrawCaret(Font& font, bool inverted);
};

} // namespace gui
