#include "gui/components/TextBox.h"

#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "logging/Log.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/LexCast.h"
#include "util/Profiler2.h"
#include "util/Time.h"

#include <GL/gl.h>
#include <SDL_keysym.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui
{

namespace
{

using Position = Text::Position;

const math::real kNoWrap = std::numeric_limits<math::real>::infinity();

// A letter of the C locale, for any byte: bytes from 0x80 never are.
bool IsLetterByte(char c)
{
    const unsigned char lower = static_cast<unsigned char>(c) | 0x20;
    return lower >= 'a' && lower <= 'z';
}

math::real GlyphWidth(const Font& font, char c)
{
    return font.GetWidth(static_cast<unsigned char>(c));
}

unsigned LastColumn(const Text::Line& line)
{
    return unsigned(line.GetText().size());
}

} // namespace

// ---- Line ----

Text::Line::Line(const FontProxy& font, math::real wrapWidth) : m_font(font), m_wrapWidth(wrapWidth)
{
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
        if (!(width + glyph > m_wrapWidth) || width <= 0)
        {
            width += glyph;
            ++i;
            continue;
        }
        size_t blank = i;
        while (blank > rowStart && !util::IsSpaceByte(m_text[blank]))
            --blank;
        rowStart = blank > rowStart ? blank + 1 : i;
        m_rowStarts.push_back(unsigned(rowStart));
        i = rowStart;
        width = 0;
    }
}

unsigned Text::Line::GetRowOf(unsigned column) const
{
    const unsigned* after = std::upper_bound(m_rowStarts.begin(), m_rowStarts.end(), column);
    return unsigned(after - m_rowStarts.begin()) - 1;
}

unsigned Text::Line::GetRowEnd(unsigned row) const
{
    return row + 1 < m_rowStarts.size() ? m_rowStarts[row + 1] : LastColumn(*this);
}

math::real Text::Line::GetWidth() const
{
    math::real widest = 0;
    for (unsigned row = 0; row < GetRowCount(); ++row)
        widest = std::max(widest, MeasureTo(row, GetRowEnd(row)));
    return widest;
}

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
    : InputListener(50), m_anchor{0, 0}, m_cursor{0, 0}, m_overwrite(false), m_font(font),
      m_wrapWidth(kNoWrap), m_maxLines(std::numeric_limits<uint32_t>::max()),
      m_caretTime(util::GetTime())
{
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
        if (h + glyph / 2 > x)
            break;
        h += glyph;
    }
    return Position{line, column};
}

bool Text::IsWordBoundary(const util::String& text, unsigned column)
{
    if (column == 0 || column >= text.size())
        return true;
    return IsLetterByte(text[column - 1]) != IsLetterByte(text[column]);
}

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
    if (!text.empty() && text == GetString())
        return;
    // Built aside, so that a failure on the way leaves the old lines in place.
    std::vector<Line> lines;
    util::String line;
    for (char c : text)
    {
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
    m_wrapWidth = width;
    for (Line& line : m_lines)
        line.SetWrapWidth(width);
    OnChanged();
}

void Text::DeleteSelection()
{
    // Owners may set the ends directly; out-of-range ones would cut outside the text.
    ClampCursorPos();
    if (m_anchor == m_cursor)
        return;
    Order(m_anchor, m_cursor);
    const Position start = m_anchor;
    const Position end = m_cursor;
    const util::String& first = m_lines[start.line].GetText();
    const util::String& last = m_lines[end.line].GetText();
    util::String joined = first.substr(0, start.column) + last.substr(end.column);
    m_lines[start.line].SetText(joined);
    m_lines.erase(m_lines.begin() + start.line + 1, m_lines.begin() + end.line + 1);
    m_cursor = start;
    OnChanged();
}

// The written characters go into head, the line's characters after the cursor wait in tail;
// overwriting uses one tail character up for each one written, until the tail is spent.
Text::Range Text::Insert(const util::String& text)
{
    DeleteSelection();
    const Position start = m_anchor;
    const util::String& tail = m_lines[start.line].GetText();
    util::String head = tail.substr(0, start.column);
    size_t tailPos = start.column;
    util::StringList newLines;
    for (char c : text)
    {
        if (c == '\n' && m_lines.size() + newLines.size() >= m_maxLines)
            break;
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
    added.reserve(newLines.size() - 1);
    for (size_t i = 1; i < newLines.size(); ++i)
        added.push_back(MakeLine(newLines[i]));
    m_lines.insert(m_lines.begin() + start.line + 1, added.begin(), added.end());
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

// ---- Text: keys ----

void Text::OnKey(const input::KeyEvent& event)
{
    InputListener::OnKey(event);
    if (!event.pressed || event.handled)
        return;
    if (event.key == SDLK_ESCAPE)
        return;
    // Owners may set the ends directly; the keys index lines with them.
    ClampCursorPos();
    if (OnEditKey(event) || OnMoveKey(event))
    {
        event.SetHandled(true);
        return;
    }
    // Ctrl and Alt together are AltGr, which types characters.
    if (event.character != 0 && event.ctrl == event.alt)
    {
        Insert(util::String(1, event.character));
        event.SetHandled(true);
    }
}

bool Text::OnEditKey(const input::KeyEvent& event)
{
    const bool paste =
        (event.key == 'v' && event.ctrl) || (event.key == SDLK_INSERT && event.shift);
    if (paste)
    {
        Insert(input::Input::GetClipboardText());
        return true;
    }
    switch (event.key)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (m_lines.size() < m_maxLines)
            Insert("\n");
        if (!event.shift)
            m_returnCallbacks.CallAll();
        return true;
    case SDLK_TAB:
        m_tabCallbacks.CallAll();
        return true;
    case SDLK_INSERT:
        m_overwrite = !m_overwrite;
        return true;
    case SDLK_DELETE:
        DeleteNext();
        return true;
    case SDLK_BACKSPACE:
        DeletePrevious();
        return true;
    }
    if (!event.ctrl)
        return false;
    switch (event.key)
    {
    case 'c':
        Copy();
        return true;
    case 'x':
        Copy();
        DeleteSelection();
        return true;
    case 'a':
        SelectAll();
        return true;
    case 'u':
        SetString("");
        return true;
    }
    return false;
}

// An empty selection leaves the clipboard alone: what was copied elsewhere stays.
void Text::Copy()
{
    if (m_anchor != m_cursor)
        input::Input::SetClipboardText(GetSelectedText());
}

void Text::DeleteNext()
{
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
    if (m_anchor == m_cursor)
    {
        if (m_cursor.column > 0)
            m_anchor.column = m_cursor.column - 1;
        else if (m_cursor.line > 0)
            m_anchor = Position{m_cursor.line - 1, LastColumn(m_lines[m_cursor.line - 1])};
    }
    DeleteSelection();
}

bool Text::OnMoveKey(const input::KeyEvent& event)
{
    switch (event.key)
    {
    case SDLK_RIGHT:
        MoveRight(event.ctrl);
        break;
    case SDLK_LEFT:
        MoveLeft(event.ctrl);
        break;
    case SDLK_UP:
        MoveVertically(-1);
        break;
    case SDLK_DOWN:
        MoveVertically(1);
        break;
    case SDLK_HOME:
        if (event.ctrl)
            m_cursor.line = 0;
        m_cursor.column = 0;
        break;
    case SDLK_END:
        if (event.ctrl)
            m_cursor.line = uint32_t(m_lines.size() - 1);
        m_cursor.column = LastColumn(m_lines[m_cursor.line]);
        break;
    default:
        return false;
    }
    if (!event.shift)
        m_anchor = m_cursor;
    return true;
}

void Text::MoveRight(bool byWord)
{
    m_caretTime = util::GetTime();
    const util::String& text = m_lines[m_cursor.line].GetText();
    if (m_cursor.column < text.size())
    {
        ++m_cursor.column;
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
        while (byWord && !IsWordBoundary(text, m_cursor.column))
            --m_cursor.column;
    }
    else if (m_cursor.line > 0)
        m_cursor = Position{m_cursor.line - 1, LastColumn(m_lines[m_cursor.line - 1])};
}

void Text::MoveVertically(int rows)
{
    m_caretTime = util::GetTime();
    const math::Vec2 at = CursorToPos(m_cursor.line, m_cursor.column);
    m_cursor = PosToCursor(at.x, at.y + math::real(rows));
}

// ---- Text: drawing ----

bool Text::IsCaretVisible() const
{
    const double halves = std::trunc(2 * (util::GetTime() - m_caretTime));
    return std::fmod(halves, 2) == 0;
}

void Text::Draw(bool showCaret, bool inverted)
{
    const util::SharedPtr<Font> font = m_font->Get();
    const FontBracket bracket(*font);
    {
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
    const rendering::MatrixScope matrix;
    const struct
    {
        unsigned from, to;
        int flags;
    } pieces[] = {{rowStart, a, normal}, {a, b, selected}, {b, rowEnd, normal}};
    for (const auto& piece : pieces)
    {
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
        font.Draw(" ", inverted ? 0 : Font::SELECTED);
        return;
    }
    rendering::GL().Translatef(at.x - font.GetWidth('|') / 2, at.y, 0);
    font.Draw("|", 0);
}

// ---- TextBox ----

namespace
{

const int kShift = 0;
const int kCtrl = 3;
const int kAlt = 6;
const int kEditingPriority = 75;

bool IsModifierDown(int which)
{
    return input::Input::GetInstance()->IsModifierDown(which);
}

// The root component, whose listeners hear the text being edited; none while the GUI is
// missing or being torn down, and it is never created from here.
input::InputDelegator* GetEditHost()
{
    GUI* gui = GUI::s_instance.Get();
    if (!gui || gui->IsTearingDown())
        return nullptr;
    return gui->GetRoot().Get();
}

} // namespace

TextBox::TextBox(const util::String& text)
    : Component(LayoutPtr()), m_text(new Text(GetTextStyle().font)), m_selecting(false),
      m_movingSelection(false), m_editing(false), m_editOnDrag(true), m_editOnClick(true),
      m_endEditOnClickOutside(true), m_toggleEditOnClick(false), m_inverted(false)
{
    SetMaxSize(math::Vec2(800, kNoWrap));
    SetText(text);
    m_text->m_changeCallbacks.Add(util::MakeCallback(&TextBox::GrowToText, this));
    SetBorder(LookAndFeel::GetInstance()->GetTextBoxBorder());
    OnResize();
    GrowToText();
}

TextBox::~TextBox()
{
    SetEditing(false);
}

void TextBox::SetText(const util::String& text)
{
    m_text->SetString(text);
}

math::Vec2 TextBox::GetGlyphSize() const
{
    const TextStyle& style = GetTextStyle();
    return math::Vec2(style.glyphWidth, style.glyphHeight);
}

// ---- TextBox: sizes and mapping ----

void TextBox::GrowToText()
{
    const math::Vec2 extent = m_text->GetExtent();
    const math::Vec2 glyph = GetGlyphSize();
    const math::Vec2& size = GetSize();
    Component::SetSize(
        math::Vec2(std::max(size.x, extent.x * glyph.x), std::max(size.y, extent.y * glyph.y)));
}

void TextBox::FitToText()
{
    const math::Vec2 extent = m_text->GetExtent();
    const math::Vec2 glyph = GetGlyphSize();
    Component::SetSize(math::Vec2(extent.x * glyph.x, extent.y * glyph.y));
}

void TextBox::SetSize(const math::Vec2& size)
{
    Component::SetSize(size);
    GrowToText();
}

void TextBox::SetMaxSize(const math::Vec2& maxSize)
{
    const math::Vec2 clamped(std::max(maxSize.x, math::real(0)),
                             std::max(maxSize.y, math::real(0)));
    if (clamped.x == GetMaxSize().x && clamped.y == GetMaxSize().y)
        return;
    Component::SetMaxSize(clamped);
    m_text->SetWrapWidth(clamped.x / GetGlyphSize().x);
}

Text::Position TextBox::PointToCursor(const math::Vec2& point) const
{
    const math::Vec2 local = math::TransformPoint(GetTransform(), point);
    const math::Vec2 glyph = GetGlyphSize();
    return m_text->PosToCursor(local.x / glyph.x, local.y / glyph.y);
}

math::Vec2 TextBox::CursorToGuiPos(unsigned line, unsigned column) const
{
    const math::Vec2 at = m_text->CursorToPos(line, column);
    const math::Vec2 glyph = GetGlyphSize();
    return math::TransformPoint(math::Inverted(GetTransform()),
                                math::Vec2(at.x * glyph.x, at.y * glyph.y));
}

// ---- TextBox: one editor at a time ----

void TextBox::SetEditing(bool edit)
{
    if (edit && !m_editing)
        StartEditing();
    else if (!edit && m_editing)
        StopEditing();
}

// The others stop through weak references: one box's edit-end callbacks may destroy another,
// or this one, which therefore holds itself.
void TextBox::StartEditing()
{
    const util::WeakPtr<TextBox> self(this);
    const util::LockPtr<TextBox> hold(self);
    std::vector<util::WeakPtr<TextBox>> boxes;
    boxes.reserve(ClassTracker<TextBox>::s_instances.size());
    for (ClassTracker<TextBox>* tracked : ClassTracker<TextBox>::s_instances)
        boxes.emplace_back(static_cast<TextBox*>(tracked));
    for (const util::WeakPtr<TextBox>& box : boxes)
        if (box.Get())
            box.Get()->SetEditing(false);
    if (m_editing)
        return;
    m_editing = true;
    m_text->SetPriority(kEditingPriority);
    if (input::InputDelegator* host = GetEditHost())
        host->Add(m_text);
}

// A callback may close the window that owns the box: the box lives until they are done.
void TextBox::StopEditing()
{
    const util::WeakPtr<TextBox> self(this);
    const util::LockPtr<TextBox> hold(self);
    m_editing = false;
    if (input::InputDelegator* host = GetEditHost())
        host->Remove(m_text);
    m_editEndCallbacks.CallAll();
}

// ---- TextBox: input ----

// Escape stays unhandled: others may close on it too.
void TextBox::OnKey(const input::KeyEvent& event)
{
    Component::OnKey(event);
    if (!event.handled && event.pressed && event.key == SDLK_ESCAPE && m_editing)
        SetEditing(false);
}

void TextBox::OnClick(const input::ClickEvent& event)
{
    Component::OnClick(event);
    const bool over = IsMouseOver();
    if (m_editing && m_endEditOnClickOutside && !over)
        SetEditing(false);
    if (event.handled || event.key != input::Key::MOUSE_LEFT || !over)
        return;
    if (event.count == 2)
    {
        if (!m_editing && !m_editOnClick)
            return;
        m_text->SelectAll();
        SetEditing(true);
        event.SetHandled(true);
        return;
    }
    if (event.count != 1)
        return;
    if (!m_editing)
    {
        if (!m_editOnClick)
            return;
        SetEditing(true);
    }
    else if (m_toggleEditOnClick)
    {
        SetEditing(false);
        event.SetHandled(true);
        return;
    }
    PlaceCursor(event.position);
    event.SetHandled(true);
}

// Shift keeps the anchor, extending the selection.
void TextBox::PlaceCursor(const math::Vec2& point)
{
    const Text::Position at = PointToCursor(point);
    m_text->SetCursor(Text::Range{IsModifierDown(kShift) ? m_text->m_anchor : at, at});
}

void TextBox::OnDragStart(const input::DragEvent& event)
{
    Component::OnDragStart(event);
    const bool inside = Contains(event.start);
    if (m_editing && m_endEditOnClickOutside && !inside)
        SetEditing(false);
    if (event.handled || !inside || IsModifierDown(kAlt) || (!m_editing && !m_editOnDrag))
        return;
    SetEditing(true);
    const Text::Position at = PointToCursor(event.position);
    Text::Position start = m_text->m_anchor, end = m_text->m_cursor;
    Text::Order(start, end);
    if (start < at && at < end)
        m_movingSelection = true;
    else
    {
        m_selecting = true;
        m_text->SetCursorPos(at);
    }
    event.SetHandled(true);
}

void TextBox::OnDrag(const input::DragEvent& event)
{
    Component::OnDrag(event);
    if (m_selecting)
    {
        m_text->SetCursor(Text::Range{m_text->m_anchor, PointToCursor(event.position)});
        event.SetHandled(true);
    }
    else if (m_movingSelection)
        event.SetHandled(true);
}

void TextBox::OnDragEnd(const input::DragEvent& event)
{
    Component::OnDragEnd(event);
    if (m_selecting)
    {
        m_selecting = false;
        event.SetHandled(true);
    }
    if (m_movingSelection)
    {
        m_movingSelection = false;
        Drop(event.position);
        event.SetHandled(true);
    }
}

// The carried text is inserted at the drop point and selected there; without Ctrl it leaves
// its old place, and a point after it first moves back by what the removal takes away.
void TextBox::Drop(const math::Vec2& point)
{
    Text& text = *m_text;
    Text::Position at = PointToCursor(point);
    Text::Position start = text.m_anchor, end = text.m_cursor;
    Text::Order(start, end);
    const util::String carried = text.GetSelectedText();
    if (IsModifierDown(kCtrl))
    {
        text.SetCursorPos(at);
        text.SetCursor(text.Insert(carried));
        return;
    }
    if (!(at < start) && !(end < at))
        return;
    if (end < at)
    {
        if (at.line == end.line)
            at = Text::Position{start.line, start.column + (at.column - end.column)};
        else
            at.line -= end.line - start.line;
    }
    text.DeleteSelection();
    text.SetCursorPos(at);
    text.SetCursor(text.Insert(carried));
}

// ---- TextBox: drawing ----

void TextBox::DrawComp()
{
    PROFILE2_SECTION("TextBox::DrawComp");
    Component::DrawComp();
    const rendering::MatrixScope matrix;
    const rendering::AttribScope currentColor(GL_CURRENT_BIT);
    const rendering::KeepColor keep;
    const math::Vec2 glyph = GetGlyphSize();
    rendering::GL().Scalef(glyph.x, glyph.y, 1);
    const math::TVector4<float>& tint = GetTextStyle().color;
    if (tint != math::TVector4<float>(1, 1, 1, 1))
        rendering::Renderer::GetInstance()->SetColor(math::Multiply(keep.Get(), tint));
    m_text->Draw(m_editing, m_inverted);
    if (m_editing && IsMouseOver())
        DrawPointerCaret();
}

// A faint bar where a click would put the cursor.
void TextBox::DrawPointerCaret()
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    math::TVector4<float> faint = renderer.GetColor();
    faint.w *= 0.4f;
    renderer.SetColor(faint);
    const Text::Position at = PointToCursor(input::Input::GetInstance()->GetMousePos());
    const math::Vec2 position = m_text->CursorToPos(at.line, at.column);
    const util::SharedPtr<Font> font = GetTextStyle().font->Get();
    const FontBracket bracket(*font);
    rendering::GL().Translatef(position.x - font->GetWidth('|') / 2, position.y, 0);
    font->Draw("|", 0);
}

} // namespace gui
