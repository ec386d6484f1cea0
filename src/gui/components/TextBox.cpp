/*
 * Turns mouse and keyboard input into edits of a Text and draws it. The Text counts in glyphs, so
 * sizes and points are converted with GetGlyphSize on their way in and out. A click or a drag
 * starts editing through SetEditing, which ends it in the other boxes and adds the box's
 * KeyHandler to the root component; the handler then edits the same Text that the box draws. Text
 * changes come back through a callback to GrowToText. Stopping takes the handler out again and
 * calls the edit-end callbacks.
 */
#include "gui/components/TextBox.h"

#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Profiler2.h"

#include <GL/gl.h>
#include <SDL_keysym.h>

#include <algorithm>

#include <limits>

namespace gui
{

namespace
{

// Serves as the default maximum height, so that only the width is limited.
const math::real kNoWrap = std::numeric_limits<math::real>::infinity();
const int kEditingPriority = 75;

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

// ---- TextBox: the keys of the text ----

TextBox::KeyHandler::KeyHandler(const TextPtr& text) : InputListener(kEditingPriority), m_text(text)
{
}

TextBox::KeyHandler::~KeyHandler() = default;

// Escape stays unhandled: the box ends editing on it, and others may close on it too.
void TextBox::KeyHandler::OnKey(const input::KeyEvent& event)
{
    InputListener::OnKey(event);
    if (!event.pressed || event.handled || event.key == SDLK_ESCAPE)
        return;
    // Owners may set the ends directly; the keys index lines with them.
    m_text->ClampCursorPos();
    if (OnEditKey(event) || OnControlKey(event) || OnMoveKey(event))
    {
        event.SetHandled(true);
        return;
    }
    // Ctrl and Alt together are AltGr, which types characters.
    if (event.character != 0 && event.ctrl == event.alt)
    {
        m_text->Insert(util::String(1, event.character));
        event.SetHandled(true);
    }
}

bool TextBox::KeyHandler::OnEditKey(const input::KeyEvent& event)
{
    Text& text = *m_text;
    // Tested before the switch, where Shift+Insert would otherwise toggle overwriting.
    const bool paste =
        (event.key == 'v' && event.ctrl) || (event.key == SDLK_INSERT && event.shift);
    if (paste)
    {
        text.Insert(input::Input::GetClipboardText());
        return true;
    }
    switch (event.key)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // With a limit of 3 and three lines present, Return adds no break, but it still counts as
        // handled and, without Shift, still calls the return callbacks.
        if (text.m_lines.size() < text.m_maxLines)
            text.Insert("\n");
        if (!event.shift)
            m_returnCallbacks.CallAll();
        return true;
    case SDLK_TAB:
        m_tabCallbacks.CallAll();
        return true;
    case SDLK_INSERT:
        text.m_overwrite = !text.m_overwrite;
        return true;
    case SDLK_DELETE:
        text.DeleteNext();
        return true;
    case SDLK_BACKSPACE:
        text.DeletePrevious();
        return true;
    }
    return false;
}

bool TextBox::KeyHandler::OnControlKey(const input::KeyEvent& event)
{
    if (!event.ctrl)
        return false;
    switch (event.key)
    {
    case 'c':
        Copy();
        return true;
    case 'x':
        // The copy comes first, while there is still a selection to read.
        Copy();
        m_text->DeleteSelection();
        return true;
    case 'a':
        m_text->SelectAll();
        return true;
    case 'u':
        m_text->SetString("");
        return true;
    }
    return false;
}

// An empty selection leaves the clipboard alone: what was copied elsewhere stays.
void TextBox::KeyHandler::Copy()
{
    if (m_text->m_anchor != m_text->m_cursor)
        input::Input::SetClipboardText(m_text->GetSelectedText());
}

// Shift keeps the anchor, extending the selection.
bool TextBox::KeyHandler::OnMoveKey(const input::KeyEvent& event)
{
    Text& text = *m_text;
    switch (event.key)
    {
    case SDLK_RIGHT:
        text.MoveRight(event.ctrl);
        break;
    case SDLK_LEFT:
        text.MoveLeft(event.ctrl);
        break;
    case SDLK_UP:
        text.MoveVertically(-1);
        break;
    case SDLK_DOWN:
        text.MoveVertically(1);
        break;
    case SDLK_HOME:
        text.MoveToLineStart(event.ctrl);
        break;
    case SDLK_END:
        text.MoveToLineEnd(event.ctrl);
        break;
    default:
        // Other keys leave before Deselect, so they do not cost the user the selection.
        return false;
    }
    if (!event.shift)
        text.Deselect();
    return true;
}

TextBox::TextBox(const util::String& text)
    : Component(LayoutPtr()), m_text(new Text(GetTextStyle().font)), m_keys(new KeyHandler(m_text)),
      m_selecting(false), m_movingSelection(false), m_editing(false), m_editOnDrag(true),
      m_editOnClick(true), m_endEditOnClickOutside(true), m_toggleEditOnClick(false),
      m_inverted(false)
{
    // Comes before the text, so that the wrap width is set when the text arrives.
    SetMaxSize(math::Vec2(800, kNoWrap));
    // During construction this is TextBox's own SetText, even when the object is to become a
    // derived box that overrides it.
    SetText(text);
    // Added after the first text, whose change it therefore misses; the constructor calls
    // GrowToText itself once the border is in place.
    m_text->m_changeCallbacks.Add(util::MakeCallback(&TextBox::GrowToText, this));
    SetBorder(LookAndFeel::GetInstance()->GetTextBoxBorder());
    OnResize();
    GrowToText();
}

TextBox::~TextBox()
{
    // A box destroyed while editing still goes through StopEditing, which takes its keys out of
    // the root component.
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
    // Each axis takes the larger of the present size and the text's: a box 100 wide with 12 glyphs
    // of width 10 asks for 120, and keeps that when the text shrinks to 5 glyphs. The base's
    // SetSize is called because the box's own would come back here without end.
    const math::Vec2 extent = m_text->GetExtent();
    const math::Vec2 glyph = GetGlyphSize();
    const math::Vec2& size = GetSize();
    Component::SetSize(
        math::Vec2(std::max(size.x, extent.x * glyph.x), std::max(size.y, extent.y * glyph.y)));
}

void TextBox::FitToText()
{
    // Takes the text's extent as it is, so unlike GrowToText this can also shrink the box.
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
    // Negative limits count as 0.
    const math::Vec2 clamped(std::max(maxSize.x, math::real(0)),
                             std::max(maxSize.y, math::real(0)));
    if (clamped.x == GetMaxSize().x && clamped.y == GetMaxSize().y)
        return;
    Component::SetMaxSize(clamped);
    // The Text wraps by glyphs: a limit of 800 with glyphs 8 wide gives a wrap width of 100.
    m_text->SetWrapWidth(clamped.x / GetGlyphSize().x);
}

Text::Position TextBox::PointToCursor(const math::Vec2& point) const
{
    // The transform leads from GUI to local coordinates, which is why CursorToGuiPos inverts it. A
    // local x of 25 with glyphs 10 wide is passed on as 2.5.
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
    // Asking for the present state does nothing, so the edit-end callbacks run once for each end
    // of editing.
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
    // The boxes are listed first, because a callback that creates or destroys one could change
    // s_instances during the walk. This box is listed too, but it is not editing yet, so stopping
    // it does nothing.
    boxes.reserve(ClassTracker<TextBox>::s_instances.size());
    for (ClassTracker<TextBox>* tracked : ClassTracker<TextBox>::s_instances)
        boxes.emplace_back(static_cast<TextBox*>(tracked));
    for (const util::WeakPtr<TextBox>& box : boxes)
        if (box.Get())
            box.Get()->SetEditing(false);
    // One of the callbacks may have started this box already; going on would add its keys a second
    // time.
    if (m_editing)
        return;
    m_editing = true;
    if (input::InputDelegator* host = GetEditHost())
        host->Add(m_keys);
}

// A callback may close the window that owns the box: the box lives until they are done.
void TextBox::StopEditing()
{
    const util::WeakPtr<TextBox> self(this);
    const util::LockPtr<TextBox> hold(self);
    // Cleared before the callbacks, so that one which calls SetEditing(false) again returns at
    // once.
    m_editing = false;
    if (input::InputDelegator* host = GetEditHost())
        host->Remove(m_keys);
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
    // Stands before the test for handled events, so a click outside ends editing even if something
    // else has taken it.
    if (m_editing && m_endEditOnClickOutside && !over)
        SetEditing(false);
    if (event.handled || event.key != input::Key::MOUSE_LEFT || !over)
        return;
    if (event.count == 2)
    {
        // With m_editOnClick off, a double click selects all only in a box that is already being
        // edited.
        if (!m_editing && !m_editOnClick)
            return;
        m_text->SelectAll();
        SetEditing(true);
        event.SetHandled(true);
        return;
    }
    if (event.count != 1)
        return;
    // The click that starts editing goes on to place the cursor as well. In a box already being
    // edited it does the same, unless m_toggleEditOnClick makes it end the editing.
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
    PlaceCursor(event.position, event.shift);
    event.SetHandled(true);
}

// Extending keeps the anchor (Shift held).
void TextBox::PlaceCursor(const math::Vec2& point, bool extend)
{
    const Text::Position at = PointToCursor(point);
    // Without extending, both ends are the same point and the selection is empty.
    m_text->SetCursor(Text::Range{extend ? m_text->m_anchor : at, at});
}

void TextBox::OnDragStart(const input::DragEvent& event)
{
    Component::OnDragStart(event);
    // Judged by where the drag began, as the pointer may have left the box since.
    const bool inside = Contains(event.start);
    if (m_editing && m_endEditOnClickOutside && !inside)
        SetEditing(false);
    if (event.handled || !inside || event.alt || (!m_editing && !m_editOnDrag))
        return;
    SetEditing(true);
    const Text::Position at = PointToCursor(event.position);
    Text::Position start = m_text->m_anchor, end = m_text->m_cursor;
    // A selection made backwards has its anchor after its cursor, so the ends are sorted before
    // the comparison.
    Text::Order(start, end);
    // Only a point strictly inside picks the selection up. With columns 3 to 7 of a line selected,
    // column 5 carries the text, while 3 or 7 starts a new selection, as does any point when
    // nothing is selected.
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
    // A carried selection changes nothing until the drop; its drag events are only claimed.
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
        Drop(event.position, event.ctrl);
        event.SetHandled(true);
    }
}

// The carried text is inserted at the drop point and selected there; unless copied (Ctrl
// held) it leaves its old place, and a point after it first moves back by what the removal
// takes away.
void TextBox::Drop(const math::Vec2& point, bool copy)
{
    Text& text = *m_text;
    Text::Position at = PointToCursor(point);
    Text::Position start = text.m_anchor, end = text.m_cursor;
    Text::Order(start, end);
    // Read now, before moving the cursor or deleting gives up the selection.
    const util::String carried = text.GetSelectedText();
    if (copy)
    {
        // The old text stays, so the point needs no correction and may even lie inside the
        // selection.
        text.SetCursorPos(at);
        text.SetCursor(text.Insert(carried));
        return;
    }
    // A move onto the selection itself, its two ends included, leaves everything as it is.
    if (!(at < start) && !(end < at))
        return;
    if (end < at)
    {
        if (at.line == end.line)
            at = Text::Position{start.line, start.column + (at.column - end.column)};
        else
            at.line -= end.line - start.line;
    }
    // Deleting comes before inserting, because the corrected point refers to the text without the
    // carried part.
    text.DeleteSelection();
    text.SetCursorPos(at);
    text.SetCursor(text.Insert(carried));
}

// ---- TextBox: drawing ----

void TextBox::DrawComp()
{
    PROFILE2_SECTION("TextBox::DrawComp");
    Component::DrawComp();
    // These scopes restore the matrix and the colour on return, so neither the glyph scale nor the
    // tint reaches what is drawn later.
    const rendering::MatrixScope matrix;
    const rendering::AttribScope currentColor(GL_CURRENT_BIT);
    const rendering::KeepColor keep;
    const math::Vec2 glyph = GetGlyphSize();
    // From here on one unit is one glyph, the measure in which the Text gives its positions.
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
    // Scales the current alpha, so the bar follows the text's tint and fades with it.
    faint.w *= 0.4f;
    renderer.SetColor(faint);
    // Mapping the pointer to a cursor position and back makes the bar snap to the places a cursor
    // can take.
    const Text::Position at = PointToCursor(input::Input::GetInstance()->GetMousePos());
    const math::Vec2 position = m_text->CursorToPos(at.line, at.column);
    const util::SharedPtr<Font> font = GetTextStyle().font->Get();
    const FontBracket bracket(*font);
    // Half the bar's width to the left centres it on that place.
    rendering::GL().Translatef(position.x - font->GetWidth('|') / 2, position.y, 0);
    font->Draw("|", 0);
}

} // namespace gui
