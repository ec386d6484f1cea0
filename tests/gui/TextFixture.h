#pragma once

#include "FontFixture.h"
#include "gui/components/TextBox.h"
#include "input/KeyEvent.h"
#include "support/FakeClock.h"
#include "util/Callback.h"

#include <SDL_keysym.h>

#include <ostream>

namespace gui
{

inline std::ostream& operator<<(std::ostream& out, const Text::Position& position)
{
    return out << "(" << position.line << ", " << position.column << ")";
}

} // namespace gui

namespace guitest
{

using Position = gui::Text::Position;

// Counts the calls of the callbacks it owns.
struct CallCounter : util::Pointee
{
    int calls = 0;
    void Call() { ++calls; }
};

enum Modifiers
{
    kNone = 0,
    kCtrl = 1,
    kAlt = 2,
    kShift = 4,
    // The event arrives already consumed by an earlier listener.
    kHandled = 8,
};

inline input::KeyEvent Press(int key, char character = 0, int modifiers = kNone)
{
    input::KeyEvent event;
    event.key = key;
    event.character = character;
    event.pressed = true;
    event.ctrl = (modifiers & kCtrl) != 0;
    event.alt = (modifiers & kAlt) != 0;
    event.shift = (modifiers & kShift) != 0;
    event.handled = (modifiers & kHandled) != 0;
    return event;
}

// Texts in a font whose glyphs are one unit wide, except "W" (2 units), 0xE9 (3 units) and "|"
// (a quarter), under a fake clock.
class TextFixture : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        Bytes widths(256, 16);
        widths['W'] = 32;
        widths[0xE9] = 48;
        widths['|'] = 4;
        m_font = WriteFont("text", Sheet(256), widths);
    }
    // A text with the change counter on its callbacks.
    gui::TextPtr MakeText(const util::String& content)
    {
        gui::TextPtr text(new gui::Text(m_font));
        text->SetString(content);
        text->m_changeCallbacks.Add(util::MakeCallback(&CallCounter::Call, m_changes.Get()));
        return text;
    }

    // The keys of a text box that edits the text, with the Return and Tab counters on them.
    util::SharedPtr<gui::TextBox::KeyHandler> KeysOf(const gui::TextPtr& text)
    {
        util::SharedPtr<gui::TextBox::KeyHandler> keys(new gui::TextBox::KeyHandler(text));
        keys->m_returnCallbacks.Add(util::MakeCallback(&CallCounter::Call, m_returns.Get()));
        keys->m_tabCallbacks.Add(util::MakeCallback(&CallCounter::Call, m_tabs.Get()));
        return keys;
    }

    // The text with its cursor at "|" and its anchor at "^", or at the cursor without one.
    gui::TextPtr MakeMarkedText(const util::String& marked)
    {
        util::String plain;
        Position at{0, 0}, anchor{0, 0}, cursor{0, 0};
        bool anchored = false;
        for (char c : marked)
        {
            if (c == '|')
                cursor = at;
            else if (c == '^')
            {
                anchor = at;
                anchored = true;
            }
            else
            {
                plain += c;
                at = c == '\n' ? Position{at.line + 1, 0} : Position{at.line, at.column + 1};
            }
        }
        gui::TextPtr text = MakeText(plain);
        text->SetCursor(gui::Text::Range{anchored ? anchor : cursor, cursor});
        return text;
    }

public:
    // The text with its selection marked as MakeMarkedText reads it.
    static util::String Marked(const gui::Text& text)
    {
        util::String marked;
        for (uint32_t line = 0; line < text.m_lines.size(); ++line)
        {
            const util::String& content = text.m_lines[line].GetText();
            for (uint32_t column = 0; column <= content.size(); ++column)
            {
                const Position at{line, column};
                if (at == text.m_anchor && text.m_anchor != text.m_cursor)
                    marked += '^';
                if (at == text.m_cursor)
                    marked += '|';
                if (column < content.size())
                    marked += content[column];
            }
            if (line + 1 < text.m_lines.size())
                marked += '\n';
        }
        return marked;
    }

protected:
    testsupport::FakeClock m_clock;
    gui::FontProxy m_font;
    util::SharedPtr<CallCounter> m_changes{new CallCounter};
    util::SharedPtr<CallCounter> m_returns{new CallCounter};
    util::SharedPtr<CallCounter> m_tabs{new CallCounter};
};

} // namespace guitest
