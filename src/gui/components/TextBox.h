#pragma once

#include "gui/Component.h"
#include "gui/Text.h"
#include "input/InputListener.h"
#include "math/Vector2.h"
#include "util/CallbackSet.h"
#include "util/ClassTracker.h"
#include "util/String.h"

namespace gui
{

// A component that shows a Text and edits it in place: a click or a drag inside starts
// editing, the pointer places the cursor and drags select, a selection dragged elsewhere
// moves (or with Ctrl copies), and Escape or a click outside ends editing. At most one box
// edits at a time; while it does, its key handler hears the keys ahead of the components.
class TextBox : public Component, public util::ClassTracker<TextBox>
{
public:
    // The keys of a text being edited: typing, the editing and moving keys and the clipboard.
    // A box puts its own ahead of the components while it edits.
    class KeyHandler : public input::InputListener
    {
    public:
        explicit KeyHandler(const TextPtr& text);
        ~KeyHandler() override;

        void OnKey(const input::KeyEvent& event) override;

        util::CallbackSet m_returnCallbacks;
        util::CallbackSet m_tabCallbacks;

    private:
        // The steps of OnKey; each answers whether it took the key.
        bool OnEditKey(const input::KeyEvent& event);
        bool OnControlKey(const input::KeyEvent& event);
        bool OnMoveKey(const input::KeyEvent& event);
        void Copy();

        TextPtr m_text;
    };

    explicit TextBox(const util::String& text);
    ~TextBox() override;

    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    void DrawComp() override;
    // Never smaller than the text.
    void SetSize(const math::Vec2& size) override;
    // The text wraps at the maximum width.
    void SetMaxSize(const math::Vec2& maxSize) override;
    virtual void SetText(const util::String& text);

    // Starting ends the editing of every other box first; ending calls the edit-end callbacks.
    void SetEditing(bool edit);
    bool IsEditing() const { return m_editing; }
    void GrowToText();
    void FitToText();
    Text::Position PointToCursor(const math::Vec2& point) const;
    math::Vec2 CursorToGuiPos(unsigned line, unsigned column) const;

    util::String GetText() const { return m_text->GetString(); }
    // Called when the user presses Return.
    void AddEnterCallback(const util::CallbackPtr& callback)
    {
        m_keys->m_returnCallbacks.Add(callback);
    }
    // Called on Return and again when editing ends: the user confirmed the text.
    void AddChangeCallback(const util::CallbackPtr& callback)
    {
        m_keys->m_returnCallbacks.Add(callback);
        m_editEndCallbacks.Add(callback);
    }
    void SetInverted(bool inverted) { m_inverted = inverted; }

    TextPtr m_text;
    util::SharedPtr<KeyHandler> m_keys;
    bool m_selecting;
    bool m_movingSelection;
    bool m_editing;
    bool m_editOnDrag;
    bool m_editOnClick;
    bool m_endEditOnClickOutside;
    // A single click inside while editing ends editing instead of placing the cursor.
    bool m_toggleEditOnClick;
    bool m_inverted;
    util::CallbackSet m_editEndCallbacks;

private:
    math::Vec2 GetGlyphSize() const;
    void StartEditing();
    void StopEditing();
    void PlaceCursor(const math::Vec2& point, bool extend);
    void Drop(const math::Vec2& point, bool copy);
    void DrawPointerCaret();
};

} // namespace gui
