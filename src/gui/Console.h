#pragma once

#include "gui/Component.h"
#include "gui/Forward.h"
#include "script/Attributes.h"
#include "util/String.h"

namespace gui
{

// The in-game command line, published as "Console": a panel that slides down from the top
// of the window with the log and the output of commands, and a one-line input run as script.
// Keys reach it at priority 76, ahead of the text being edited and the key-chord relays.
class Console : public Component
{
public:
    // Both lists keep at most this many entries, the newest.
    static const size_t s_maxEntries = 10000;

    Console();
    ~Console() override;

    // Each line of the text becomes an output line; a command is echoed with "> ", stored in
    // the history and run, and its result printed.
    void AddText(const util::String& text, bool command);
    void Print(const util::String& text);
    // The history stays.
    void Clear();
    void Toggle();
    // The input line shrinks to the new text.
    void SetInputText(const util::String& text);

    void OnKey(const input::KeyEvent& event) override;
    void Draw() override;

    bool IsOpen() const { return m_open; }
    const util::StringList& GetLines() const { return m_lines; }
    const util::StringList& GetHistory() const { return m_history; }
    int GetScroll() const { return m_scroll; }
    int GetHistoryIndex() const { return m_historyIndex; }
    const TextFieldPtr& GetInputLine() const { return m_inputLine; }
    util::String GetInputText() const;
    // How far the panel is out: 0 closed, 1 open; runs between them while it slides.
    math::real GetVisibility() const;

private:
    // The steps of OnKey while open; each answers whether it took the key.
    bool OnCommandKey(const input::KeyEvent& event);
    bool OnScrollKey(const input::KeyEvent& event);
    void Enter();
    void Complete();
    void HistoryBack();
    void HistoryForward();
    void ShowHistoryEntry();
    void DrawBackground(math::real width, math::real height, math::real visibility);
    void DrawLines(math::real width, math::real top, math::real visibility);
    void PlaceInputLine(math::real panelHeight);
    void PrintValue(const script::ObjectPtr& value);

    util::StringList m_lines;
    util::StringList m_history;
    int m_scroll;
    int m_historyIndex;
    double m_toggleTime;
    bool m_open;
    script::AttribHandle<bool> m_fade;
    script::AttribHandle<bool> m_slide;
    script::AttribHandle<float> m_delay;
    script::AttribHandle<float> m_screenSize;
    script::AttribHandle<math::Vec4> m_backgroundColor;
    TextFieldPtr m_inputLine;
};

} // namespace gui
