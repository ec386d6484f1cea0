/*
 * Checks text boxes, and the labels, text fields and drag handles related to them, by calling
 * their event methods directly and reading back size, text, selection and editing state. Boxes
 * from Make have no border and sit at the origin, so column n lies at x = 16 * n, which is how the
 * expected sizes and positions are worked out. Click, Drag and MakeEditing supply the input events
 * and starting states that most interaction tests build on. Editing is shared between boxes: when
 * one starts, the box that was editing ends first and runs its callbacks, and several tests turn
 * on that order and on boxes destroyed during it.
 */
#include "TextBoxFixture.h"
#include "gui/components/Draggable.h"
#include "gui/components/Label.h"
#include "gui/components/TextField.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using gui::Text;
using gui::TextBox;
using gui::TextBoxPtr;
using guitest::BoxDropper;
using guitest::Counter;
using guitest::kMouseLeft;
using guitest::kMouseRight;
using guitest::Position;
using guitest::Press;
using guitest::TextFixture;
using math::Vec2;
using util::String;

// Counts the boxes now alive. Tests compare it with an earlier count instead of a fixed number, so
// boxes that exist for other reasons do not disturb them.
int BoxCount()
{
    return util::ClassTracker<TextBox>::GetCount();
}

// As a maximum size it means no bound in that direction.
const math::real kInfinity = std::numeric_limits<math::real>::infinity();

// The modifiers an event carries.
input::ModifierKeys Held(bool alt, bool ctrl, bool shift)
{
    input::ModifierKeys keys;
    keys.alt = alt;
    keys.ctrl = ctrl;
    keys.shift = shift;
    return keys;
}
const input::ModifierKeys kNoModifier;
// The arguments are Alt, Ctrl and Shift, in that order.
const input::ModifierKeys kAltHeld = Held(true, false, false);
const input::ModifierKeys kCtrlHeld = Held(false, true, false);
const input::ModifierKeys kShiftHeld = Held(false, false, true);

class TextBoxTest : public guitest::TextBoxFixture
{
protected:
    // Editing, hovered, the pointer on the box, the selection as given.
    TextBoxPtr MakeEditing(const String& text, Position anchor, Position cursor)
    {
        TextBoxPtr box = Make(text);
        box->SetHovered(true);
        // Inside the box, which starts at the origin and is one row of 16 units or more high.
        MoveMouse(Vec2(1, 1));
        box->SetEditing(true);
        // Set last, so that the test starts from this selection whatever starting to edit does to
        // the cursor.
        box->m_text->SetCursor(Text::Range{anchor, cursor});
        return box;
    }

    // The count is the click's number in a series, so 2 stands for a double click. The modifiers
    // travel in the event and are not pressed on the input service.
    static void Click(TextBox& box, const Vec2& at, int count = 1, int key = kMouseLeft,
                      const input::ModifierKeys& modifiers = kNoModifier)
    {
        // The pointer moves first, so that the input service and the event agree on where the
        // click is.
        MoveMouse(at);
        box.OnClick(input::ClickEvent(at, key, count, modifiers));
    }

    // A drag from one point to another, in its three events.
    static void Drag(TextBox& box, const Vec2& from, const Vec2& to,
                     const input::ModifierKeys& modifiers = kNoModifier)
    {
        // The events give the start, the step since the last event, and the current point. The
        // whole way is one step, so OnDrag gets to - from and the end event gets zero. The pointer
        // on the input service is not moved.
        box.OnDragStart(input::DragEvent(from, Vec2(0, 0), from, kMouseLeft, modifiers));
        box.OnDrag(input::DragEvent(from, to - from, to, kMouseLeft, modifiers));
        box.OnDragEnd(input::DragEvent(from, Vec2(0, 0), to, kMouseLeft, modifiers));
    }
};

// Sizes follow from 16 units a glyph: "abc" needs 48 by 16, so asking for 5 by 5 changes nothing,
// and "abcdef" grows the box to 96. A shorter text leaves the size alone until FitToText is
// called.
TEST_F(TextBoxTest, NeverSmallerThanItsTextAndWrapsAtItsMaximumWidth)
{
    TextBoxPtr box = Make(String("abc"));
    EXPECT_EQ(guitest::Text(Vec2(48, 16)), guitest::Text(box->GetSize()));
    box->SetSize(Vec2(5, 5));
    EXPECT_EQ(guitest::Text(Vec2(48, 16)), guitest::Text(box->GetSize()));
    box->SetText("abcdef");
    EXPECT_EQ(guitest::Text(Vec2(96, 16)), guitest::Text(box->GetSize()));
    box->SetText("a");
    EXPECT_EQ(guitest::Text(Vec2(96, 16)), guitest::Text(box->GetSize())) << "never shrinks";
    box->FitToText();
    EXPECT_EQ(guitest::Text(Vec2(16, 16)), guitest::Text(box->GetSize()));

    // 800 GUI units are 50 glyphs: 60 letters in words of 9 and a blank take two rows.
    String words;
    for (int i = 0; i < 6; ++i)
        words += "abcdefghi ";
    // The first row holds five words with their blanks, 5 * 10 * 16 = 800 units, and the sixth
    // word goes to the second row, for a height of 2 * 16 = 32.
    box->SetText(words);
    EXPECT_EQ(2u, box->m_text->GetRowCount());
    EXPECT_EQ(guitest::Text(Vec2(800, 32)), guitest::Text(box->GetSize()));
    // The new maximum rewraps the text already there, without another SetText.
    box->SetMaxSize(Vec2(kInfinity, kInfinity));
    EXPECT_EQ(1u, box->m_text->GetRowCount()) << "an infinite width never wraps";
    // A negative maximum becomes 0, each direction for itself: the height of 100 is kept.
    box->SetMaxSize(Vec2(-5, 100));
    EXPECT_EQ(guitest::Text(Vec2(0, 100)), guitest::Text(box->GetMaxSize()));
}

TEST_F(TextBoxTest, MapsPointsThroughItsPlaceAndBorder)
{
    gui::ComponentPtr parent = guitest::MakeComponent(Vec2(500, 500));
    TextBoxPtr box(new TextBox("ab\ncd"));
    box->SetBorder(gui::BorderPtr(new guitest::InsetBorder(3, 0, 5, 0)));
    parent->AddChild(box);
    // The parent moves after the box was added, so a place worked out at the time of adding would
    // now be wrong.
    parent->SetPosition(Vec2(100, 0));
    box->SetPosition(Vec2(10, 20));
    // Parent, box and border add up: 100 + 10 + 3 = 113 across and 0 + 20 + 5 = 25 down.
    const Vec2 origin(113, 25);
    EXPECT_EQ(guitest::Text(origin + Vec2(16, 16)), guitest::Text(box->CursorToGuiPos(1, 1)));
    // A point goes to the nearest boundary between glyphs. The middle between columns 1 and 2 is
    // at 24, so 23 gives column 1 and 25 gives column 2. Points outside are brought to the nearest
    // row and to that row's ends.
    const struct
    {
        Vec2 local;
        Position expected;
    } rows[] = {
        {Vec2(0, 0), {0, 0}},    {Vec2(23, 8), {0, 1}},    {Vec2(25, 8), {0, 2}},
        {Vec2(999, 20), {1, 2}}, {Vec2(-50, -50), {0, 0}}, {Vec2(17, 99), {1, 1}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, box->PointToCursor(origin + row.local)) << guitest::Text(row.local);
}

TEST_F(TextBoxTest, GetTextJoinsTheLines)
{
    EXPECT_EQ("a\nbc\nd", Make(String("a\nbc\nd"))->GetText());
}

// ---- one editor at a time ----

TEST_F(TextBoxTest, StartingToEditEndsTheOtherBoxFirst)
{
    TextBoxPtr a = Make(String("a"));
    TextBoxPtr b = Make(String("b"));
    util::SharedPtr<Counter> aEnds(new Counter), bEnds(new Counter);
    a->m_editEndCallbacks.Add(aEnds->MakeCallback());
    b->m_editEndCallbacks.Add(bEnds->MakeCallback());
    // What B and the edit host looked like while A's end callbacks ran.
    input::InputDelegator& host = *gui::GUI::GetInstance()->GetRoot();
    // Taken before any box edits; the later counts are compared with it, since the host may have
    // listeners of its own.
    const size_t idle = host.GetListenerCount();
    // Records the state at the moment A's end callbacks run, which can no longer be seen once
    // SetEditing has returned. otherEditing starts as true, the opposite of what is expected, so
    // the check fails if Look is not called.
    struct Watch : util::Pointee
    {
        TextBox* other = nullptr;
        input::InputDelegator* host = nullptr;
        bool otherEditing = true;
        size_t hostListeners = 0;
        void Look()
        {
            otherEditing = other->IsEditing();
            hostListeners = host->GetListenerCount();
        }
    };
    util::SharedPtr<Watch> watch(new Watch);
    watch->other = b.Get();
    watch->host = &host;
    a->m_editEndCallbacks.Add(util::MakeCallback(&Watch::Look, watch.Get()));

    a->SetEditing(false);
    EXPECT_EQ(0, aEnds->count) << "a box that was not editing calls nothing";
    a->SetEditing(true);
    // A second start must not register the keys twice.
    a->SetEditing(true);
    EXPECT_EQ(75, a->m_keys->GetPriority());
    EXPECT_EQ(idle + 1, host.GetListenerCount()) << "A's keys, once";
    // One call does it all in order: A stops editing, its keys leave the host, its end callbacks
    // run, and then B registers its own keys.
    b->SetEditing(true);
    EXPECT_FALSE(a->IsEditing());
    EXPECT_TRUE(b->IsEditing());
    EXPECT_EQ(1, aEnds->count);
    EXPECT_EQ(0, bEnds->count);
    EXPECT_FALSE(watch->otherEditing);
    EXPECT_EQ(idle, watch->hostListeners) << "B registers only after A has ended";
    EXPECT_EQ(idle + 1, host.GetListenerCount()) << "B's keys alone";
}

TEST_F(TextBoxTest, BoxesDestroyedByEditEndCallbacksAreSkipped)
{
    const int before = BoxCount();
    TextBoxPtr a = Make(String("a"));
    TextBoxPtr b = Make(String("b"));
    util::SharedPtr<BoxDropper> dropsC(new BoxDropper);
    // The dropper holds the sole reference to C, so Drop destroys it.
    dropsC->box = Make(String("c"));
    util::SharedPtr<BoxDropper> dropsB(new BoxDropper);
    dropsB->box = b;
    util::SharedPtr<Counter> bEnds(new Counter);
    b->m_editEndCallbacks.Add(bEnds->MakeCallback());
    a->m_editEndCallbacks.Add(util::MakeCallback(&BoxDropper::Drop, dropsC.Get()));
    a->m_editEndCallbacks.Add(util::MakeCallback(&BoxDropper::Drop, dropsB.Get()));
    EXPECT_EQ(before + 3, BoxCount());

    a->SetEditing(true);
    // A plain pointer, since the local reference is given up next. From then on dropsB alone keeps
    // B alive.
    TextBox* starting = b.Get();
    b = TextBoxPtr();
    // A's end callbacks destroy C and drop the last reference to B, which is starting.
    starting->SetEditing(true);
    // B is gone by now, so starting must not be used any more. Of the three boxes A is left, hence
    // before + 1.
    EXPECT_FALSE(a->IsEditing());
    EXPECT_EQ(before + 1, BoxCount());
    EXPECT_EQ(1, bEnds->count) << "B ended its editing as it died";
}

TEST_F(TextBoxTest, AnEditEndCallbackMayCloseTheBoxItself)
{
    // The owner holds the one reference to the box, so its Drop destroys the box from within the
    // box's own end callback.
    util::SharedPtr<BoxDropper> owner(new BoxDropper);
    owner->box = Make(String("a"));
    owner->box->m_editEndCallbacks.Add(util::MakeCallback(&BoxDropper::Drop, owner.Get()));
    util::SharedPtr<Counter> ends(new Counter);
    owner->box->m_editEndCallbacks.Add(ends->MakeCallback());
    const int count = BoxCount();
    owner->box->SetEditing(true);
    // The box must last until its remaining callbacks have run, although its last owner lets go in
    // the first of them. Afterwards owner->box is null.
    owner->box->SetEditing(false);
    EXPECT_EQ(count - 1, BoxCount());
    EXPECT_EQ(1, ends->count) << "the callbacks after the closing one still run";
}

TEST_F(TextBoxTest, EscapeEndsEditingAndStaysUnhandled)
{
    TextBoxPtr box = MakeEditing("ab", {0, 0}, {0, 0});
    const input::KeyEvent escape = Press(SDLK_ESCAPE);
    // The box acts on Escape yet leaves the event unhandled, so that listeners after it can still
    // respond to the key.
    box->OnKey(escape);
    EXPECT_FALSE(box->IsEditing());
    EXPECT_FALSE(escape.handled);
    // The text itself leaves it for the box.
    const input::KeyEvent again = Press(SDLK_ESCAPE);
    box->m_keys->OnKey(again);
    EXPECT_FALSE(again.handled);
}

// ---- clicks ----

TEST_F(TextBoxTest, ClickStartsEditingAndPlacesTheCursor)
{
    TextBoxPtr box = Make(String("abcd"));
    box->SetHovered(true);
    Click(*box, At(*box, 0, 2));
    EXPECT_TRUE(box->IsEditing());
    EXPECT_EQ("ab|cd", TextFixture::Marked(*box->m_text));
    // The anchor stays at column 2, where the plain click put it, and the cursor goes to column 4.
    Click(*box, At(*box, 0, 4), 1, kMouseLeft, kShiftHeld);
    EXPECT_EQ("ab^cd|", TextFixture::Marked(*box->m_text)) << "Shift extends";
    // What counts is the event's Shift, not the input service's now.
    Hold(SDLK_LSHIFT);
    // Shift is down on the input service but not in the event, so the selection collapses to the
    // clicked place instead of growing.
    Click(*box, At(*box, 0, 1));
    Hold(SDLK_LSHIFT, false);
    EXPECT_EQ("a|bcd", TextFixture::Marked(*box->m_text));
    Click(*box, At(*box, 0, 1), 2);
    EXPECT_EQ("^abcd|", TextFixture::Marked(*box->m_text)) << "a double click selects all";
    // A click of any button outside ends editing.
    Click(*box, Vec2(300, 8), 1, kMouseRight);
    EXPECT_FALSE(box->IsEditing());
}

TEST_F(TextBoxTest, ToggleEditOnClick)
{
    TextBoxPtr box = Make(String("title"));
    box->m_editOnDrag = false;
    box->m_toggleEditOnClick = true;
    box->SetHovered(true);
    // Built here instead of through Click, because the test needs the event afterwards to read its
    // handled flag. The click that ends editing is taken by the box just as the first one is.
    const input::ClickEvent first(At(*box, 0, 1), kMouseLeft, 1);
    MoveMouse(first.position);
    box->OnClick(first);
    EXPECT_TRUE(box->IsEditing());
    EXPECT_TRUE(first.handled);
    const input::ClickEvent second(At(*box, 0, 1), kMouseLeft, 1);
    box->OnClick(second);
    EXPECT_FALSE(box->IsEditing());
    EXPECT_TRUE(second.handled);
}

TEST_F(TextBoxTest, ClicksThatAreNotTheBoxsDoNothing)
{
    const struct
    {
        const char* name;
        int key;
        bool hovered;
        // Both the flag the click arrives with and the one it must leave with: the box may not
        // touch it in these cases.
        bool handled;
    } rows[] = {
        {"right button", kMouseRight, true, false},
        {"not hovered", kMouseLeft, false, false},
        {"handled before", kMouseLeft, true, true},
    };
    for (const auto& row : rows)
    {
        TextBoxPtr box = Make(String("abc"));
        box->SetHovered(row.hovered);
        // The pointer is over the box in each row, even the one not hovered, so there the hovered
        // state alone makes the difference.
        MoveMouse(At(*box, 0, 1));
        const input::ClickEvent click(At(*box, 0, 1), row.key, 1);
        click.SetHandled(row.handled);
        box->OnClick(click);
        EXPECT_FALSE(box->IsEditing()) << row.name;
        EXPECT_EQ(row.handled, click.handled) << row.name;
    }
}

// ---- drags ----

TEST_F(TextBoxTest, DragSelects)
{
    TextBoxPtr box = Make(String("abcde"));
    // The box is not editing beforehand; the drag starts it, with the anchor at the drag's start
    // and the cursor at its end.
    Drag(*box, At(*box, 0, 1), At(*box, 0, 4));
    EXPECT_TRUE(box->IsEditing());
    EXPECT_EQ("a^bcd|e", TextFixture::Marked(*box->m_text));

    // With Alt held, or starting outside, the box takes no drag; outside also ends editing.
    Drag(*box, At(*box, 0, 0), At(*box, 0, 2), kAltHeld);
    EXPECT_EQ("a^bcd|e", TextFixture::Marked(*box->m_text));
    // The start point decides, even though this drag ends inside the box. Editing ends, but the
    // selection remains.
    Drag(*box, Vec2(300, 8), At(*box, 0, 2));
    EXPECT_FALSE(box->IsEditing());
    EXPECT_EQ("a^bcd|e", TextFixture::Marked(*box->m_text));
}

TEST_F(TextBoxTest, DraggingTheSelectionMovesOrCopiesIt)
{
    const struct
    {
        const char* text;
        // The grab point lies inside the selection, which makes the drag move text instead of
        // selecting anew. A drop on either edge of the selection leaves the text as it was.
        Position anchor, cursor, grab, drop;
        bool ctrl;
        const char* expected;
    } rows[] = {
        {"abcde", {0, 1}, {0, 3}, {0, 2}, {0, 4}, false, "ad^bc|e"},
        {"abcde", {0, 3}, {0, 1}, {0, 2}, {0, 4}, false, "ad^bc|e"},
        {"abcde", {0, 1}, {0, 3}, {0, 2}, {0, 4}, true, "abcd^bc|e"},
        {"abcde", {0, 2}, {0, 4}, {0, 3}, {0, 0}, false, "^cd|abe"},
        {"abcde", {0, 1}, {0, 3}, {0, 2}, {0, 3}, false, "a^bc|de"},
        {"abcde", {0, 1}, {0, 3}, {0, 2}, {0, 1}, false, "a^bc|de"},
        {"ab\ncd\nef\ngh", {0, 1}, {1, 1}, {0, 2}, {3, 1}, false, "ad\nef\ng^b\nc|h"},
        {"ab\ncd\nef", {0, 1}, {1, 1}, {0, 2}, {1, 2}, false, "ad^b\nc|\nef"},
    };
    for (const auto& row : rows)
    {
        TextBoxPtr box = MakeEditing(row.text, row.anchor, row.cursor);
        Drag(*box, At(*box, row.grab.line, row.grab.column),
             At(*box, row.drop.line, row.drop.column), row.ctrl ? kCtrlHeld : kNoModifier);
        EXPECT_EQ(row.expected, TextFixture::Marked(*box->m_text))
            << row.text << " dropped at " << row.drop << (row.ctrl ? " with Ctrl" : "");
        // The flag must be cleared by the end of the drag, or the next drag could be taken for
        // another move.
        EXPECT_FALSE(box->m_movingSelection);
    }
}

// ---- the ready-made boxes ----

TEST_F(TextBoxTest, LabelsFitTheirTextAndNeverEdit)
{
    util::SharedPtr<gui::Label> label = Make<gui::Label>(String("abc"), math::Vec4(1, 0, 0, 1));
    EXPECT_EQ(guitest::Text(Vec2(48, 16)), guitest::Text(label->GetSize()));
    EXPECT_EQ(1u, label->m_text->m_maxLines);
    EXPECT_EQ(math::Vec4(1, 0, 0, 1), label->GetTextStyle().color);
    label->SetText("a");
    // Unlike a plain box, a label shrinks with its text, without a call to FitToText.
    EXPECT_EQ(guitest::Text(Vec2(16, 16)), guitest::Text(label->GetSize()));
    label->SetText("abcdef");
    EXPECT_EQ(guitest::Text(Vec2(96, 16)), guitest::Text(label->GetSize()));
    // With one line allowed, SetText turns the line break into a blank instead of cutting the text
    // there.
    label->SetText("x\ny");
    EXPECT_EQ("x y", label->GetText());

    // Hovered, so that the clicks below meet the conditions under which a plain box would start
    // editing.
    label->SetHovered(true);
    Click(*label, At(*label, 0, 1));
    Click(*label, At(*label, 0, 1), 2);
    Drag(*label, At(*label, 0, 0), At(*label, 0, 2));
    EXPECT_FALSE(label->IsEditing());
}

TEST_F(TextBoxTest, TextFieldsAreOneLineAndEdit)
{
    util::SharedPtr<gui::TextField> field = Make<gui::TextField>(String("ab\ncd"));
    EXPECT_EQ("ab cd", field->GetText());
    // "ab cd" needs 5 * 16 = 80 units, so the field is wider than its text, where a label would
    // fit it exactly.
    EXPECT_EQ(guitest::Text(Vec2(96, 16)), guitest::Text(field->GetSize()));
    field->SetHovered(true);
    Click(*field, At(*field, 0, 1));
    EXPECT_TRUE(field->IsEditing());
    // Ended first, so that the drag has to start editing by itself.
    field->SetEditing(false);
    Drag(*field, At(*field, 0, 0), At(*field, 0, 2));
    EXPECT_TRUE(field->IsEditing());
}

TEST_F(TextBoxTest, ChangeCallbacksRunOnReturnAndAtEditEnd)
{
    TextBoxPtr box = MakeEditing("ab", {0, 2}, {0, 2});
    // With one line allowed, Return cannot alter the text. The box's change callbacks run all the
    // same, once for Return and once more when editing ends, so they report a finished entry
    // rather than a difference in the text.
    box->m_text->m_maxLines = 1;
    util::SharedPtr<Counter> changes(new Counter), enters(new Counter);
    box->AddChangeCallback(changes->MakeCallback());
    box->AddEnterCallback(enters->MakeCallback());
    box->m_keys->OnKey(Press(SDLK_RETURN));
    EXPECT_EQ(1, changes->count);
    EXPECT_EQ(1, enters->count);
    box->SetEditing(false);
    EXPECT_EQ(2, changes->count);
    EXPECT_EQ(1, enters->count);
    EXPECT_EQ("ab", box->GetText());
}

TEST_F(TextBoxTest, DraggablesTakeUnhandledLeftDragsStartingInside)
{
    const struct
    {
        const char* name;
        Vec2 start;
        int key;
        bool handled;
        bool dragging;
    } rows[] = {
        {"left inside", Vec2(5, 5), kMouseLeft, false, true},
        {"right button", Vec2(5, 5), kMouseRight, false, false},
        {"outside", Vec2(50, 5), kMouseLeft, false, false},
        {"handled before", Vec2(5, 5), kMouseLeft, true, false},
    };
    for (const auto& row : rows)
    {
        util::SharedPtr<gui::Draggable> handle(new gui::Draggable);
        // The handle covers 10 by 10 units, so (5, 5) is inside and (50, 5) is not.
        handle->SetSize(Vec2(10, 10));
        const input::DragEvent start(row.start, Vec2(0, 0), row.start, row.key);
        start.SetHandled(row.handled);
        handle->OnDragStart(start);
        EXPECT_EQ(row.dragging, handle->IsDragging()) << row.name;
        // The handle marks the start event as handled when it takes the drag, and otherwise leaves
        // the flag as it came.
        EXPECT_EQ(row.dragging || row.handled, start.handled) << row.name;
        handle->OnDrag(input::DragEvent(row.start, Vec2(1, 1), row.start + Vec2(1, 1), row.key));
        // The end comes with another button and at a point outside the handle, and must still
        // finish the drag. In the rows where no drag began, the same two calls must do no harm.
        handle->OnDragEnd(input::DragEvent(row.start, Vec2(0, 0), Vec2(90, 90), kMouseRight));
        EXPECT_FALSE(handle->IsDragging()) << row.name;
    }
}

} // namespace
