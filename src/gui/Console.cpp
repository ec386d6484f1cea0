/*
 * Runs a drop-down command panel: the input line's text goes to the shared script parser, and
 * echoes, results and script errors collect in one list that is drawn upward from the input line.
 * OnKey tries the toggle keys and escape first, then the command keys, then the scroll keys, and
 * leaves the rest to Component. m_scroll counts lines back from the newest, and m_historyIndex is
 * -1 while no history entry is being browsed. The animation has no step of its own: Toggle stores
 * a start time, and GetVisibility derives the panel's state from the clock at each draw.
 */
#include "gui/Console.h"

#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/components/TextField.h"
#include "input/KeyEvent.h"
#include "logging/Log.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "script/Parser.h"
#include "util/Time.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace gui
{

namespace
{

const int kConsolePriority = 76;
const math::real kMargin = 8;

enum Key
{
    kTab = 9,
    kReturn = 13,
    kEscape = 27,
    kBackQuote = 96,
    kWorld7 = 167,
    kWorld29 = 189,
    kKeypadEnter = 271,
    kUp = 273,
    kDown = 274,
    kHome = 278,
    kEnd = 279,
    kPageUp = 280,
    kPageDown = 281,
    kF11 = 292,
};

// The section sign, on the key left of 1 on many layouts.
const unsigned char kSectionSign = 0xA7;

bool IsToggleKey(const input::KeyEvent& event)
{
    // Without the cast, a signed char holding 0xA7 would compare as -89 and miss the 167 it should
    // match.
    return event.key == kF11 || event.key == kWorld7 || event.key == kWorld29 ||
           event.key == kBackQuote || static_cast<unsigned char>(event.character) == kSectionSign;
}

// Always at least one piece: an empty text, or one ending in a newline, gives an empty one.
util::StringList SplitLines(const util::String& text)
{
    // Starting with one piece keeps back() valid for the first character; "a\nb" gives "a" and
    // "b".
    util::StringList pieces(1);
    for (char c : text)
    {
        if (c == '\n')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// Drops from the front: of 10003 entries the first 3 go. The rest move down by as many places, so
// an index into the list has to be computed after this call, as HistoryBack does.
void KeepNewest(util::StringList& list)
{
    if (list.size() > Console::s_maxEntries)
        list.erase(list.begin(), list.end() - Console::s_maxEntries);
}

// A delay of 0, below or NaN (a configuration file can set any) would make the slide divide
// by nothing: such a console opens and closes at once.
bool IsAnimated(float delay)
{
    // NaN already fails the comparison with 0; infinity passes it and is caught by isfinite.
    return delay > 0 && std::isfinite(delay);
}

// Errors reach the console while it lives, the log afterwards.
void PrintToConsole(const util::WeakPtr<Console>& console, const util::String& text)
{
    if (Console* target = console.Get())
        target->Print(text);
    else
        logging::Log(logging::LOG_WARNING, text);
}

} // namespace

Console::Console()
    : Component(LayoutPtr()), m_scroll(0), m_historyIndex(-1), m_toggleTime(0), m_open(false),
      m_fade(script::CreateAttrib(this, "fade", false)),
      m_slide(script::CreateAttrib(this, "scroll", true)),
      m_delay(script::CreateAttrib(this, "delay", 0.3f)),
      m_screenSize(script::CreateAttrib(this, "screenSize", 0.35f)),
      m_backgroundColor(script::CreateAttrib(this, "color", math::Vec4(0.1f, 0.1f, 0.1f, 0.8f)))
{
    SetReflectedName("Console");

    // A one-line field of width 96 that edits on click and drag and keeps editing when the
    // pointer clicks elsewhere.
    m_inputLine = util::SharedPtr<TextField>(new TextField(""));
    // The layout has to leave this field alone, because PlaceInputLine sets its position from the
    // panel's current height.
    m_inputLine->SetExcludeFromLayout(true);
    m_inputLine->m_editOnClick = true;
    m_inputLine->m_editOnDrag = true;
    m_inputLine->m_endEditOnClickOutside = false;
    m_inputLine->m_toggleEditOnClick = false;
    m_inputLine->SetBorder(LookAndFeel::GetInstance()->GetDefaultBorder());
    m_inputLine->OnResize();

    SetPriority(kConsolePriority);
    TextStyle style = GetTextStyle();
    style.color = math::TVector4<float>(1, 1, 1, 1);
    SetTextStyle(style);
    // Long enough ago that the console starts closed, no animation running.
    m_toggleTime = util::GetTime() - 10000;

    AddMemberCmd("clear", &Console::Clear);
    AddVoidCmd1("print", [this](const script::ObjectPtr& value, const script::Settings&)
                { PrintValue(value); });

    // The parser's callback holds a weak pointer, so it neither keeps the console alive nor calls
    // into a destroyed one.
    const util::WeakPtr<Console> self(this);
    script::Parser::GetInstance()->SetErrorOutput([self](const util::String& text)
                                                  { PrintToConsole(self, text); });
}

Console::~Console() = default;

// Echo and history are stored before the command runs, so whatever the script prints lands between
// the echo and the result. The result comes back through this method with command false, which
// ends the recursion after one level.
void Console::AddText(const util::String& text, bool command)
{
    for (const util::String& piece : SplitLines(text))
        m_lines.push_back(command ? "> " + piece : piece);
    // New text brings the view back to the newest line and ends history browsing.
    m_scroll = 0;
    m_historyIndex = -1;
    if (command)
    {
        // Only a repeat of the newest entry is skipped: "a", "a" is stored once, but "a", "b", "a"
        // gives three entries.
        if (m_history.empty() || m_history.back() != text)
            m_history.push_back(text);
        // Typed here, so a syntax error names the line of what was typed.
        script::Parser& parser = *script::Parser::GetInstance();
        const util::String result =
            parser.ExecuteToString(text, parser.GetRootScope(), util::String());
        if (!result.empty())
            AddText(result, false);
    }
    KeepNewest(m_lines);
    KeepNewest(m_history);
}

void Console::Print(const util::String& text)
{
    AddText(text, false);
}

void Console::Clear()
{
    m_lines.clear();
    // The scroll must be 0 or below the number of lines; a larger one would make DrawLines start
    // at a negative index and show nothing.
    m_scroll = 0;
}

void Console::PrintValue(const script::ObjectPtr& value)
{
    // A null value prints as an empty line, since splitting an empty text still gives one piece.
    Print(value ? value->ToString() : util::String());
}

// Reversing a running animation starts the new one from where the old one stood.
void Console::Toggle()
{
    m_open = !m_open;
    const double now = util::GetTime();
    const double elapsed = now - m_toggleTime;
    const double delay = m_delay.Get();
    // Backdates the start so that the panel does not jump. With a delay of 0.3 s, closing 0.1 s
    // after opening finds the panel at 1/3; the start becomes now - 0.2, and closing begins at 1 -
    // 0.2 / 0.3, again 1/3.
    if (delay > elapsed)
        m_toggleTime = now - (delay - elapsed);
    else
        m_toggleTime = now;

    // Unfinished input is moved to the history before the line is emptied, so the up key can bring
    // it back.
    const util::String typed = GetInputText();
    if (!typed.empty())
    {
        m_history.push_back(typed);
        KeepNewest(m_history);
        SetInputText("");
    }
    m_scroll = 0;
    m_historyIndex = -1;

    const ComponentPtr input(m_inputLine.Get());
    // The input line is a child only while the console is open. During the closing slide Draw
    // still places it, because DrawLines takes its starting height from it.
    if (m_open)
    {
        m_inputLine->SetEditing(true);
        AddChild(input);
    }
    else
    {
        m_inputLine->SetEditing(false);
        RemoveChild(input);
    }
}

// A box never shrinks below its text: the new text goes in first, so that the line can
// shrink to it.
void Console::SetInputText(const util::String& text)
{
    m_inputLine->SetText(text);
    m_inputLine->SetSize(math::Vec2(0, 0));
}

util::String Console::GetInputText() const
{
    return m_inputLine->GetText();
}

// ---- keys ----

void Console::OnKey(const input::KeyEvent& event)
{
    // Key releases and keys that another component has taken are ignored.
    if (event.handled || !event.pressed)
        return;
    if (IsToggleKey(event))
    {
        Toggle();
        event.SetHandled(true);
        return;
    }
    if (event.key == kEscape)
    {
        if (m_open)
        {
            Toggle();
            event.SetHandled(true);
        }
        // On a closed console escape stays unhandled, so others can still use it.
        return;
    }
    if (!m_open)
        return;
    // The key counts as taken while the two helpers try it; if neither wants it the mark is
    // withdrawn, so that Component receives it as unhandled.
    event.SetHandled(true);
    if (OnCommandKey(event) || OnScrollKey(event))
        return;
    // Everything else edits the input line.
    event.SetHandled(false);
    Component::OnKey(event);
}

bool Console::OnCommandKey(const input::KeyEvent& event)
{
    switch (event.key)
    {
    case kReturn:
    case kKeypadEnter:
        Enter();
        return true;
    case kTab:
        // Alt+Tab is not a completion request; it falls through to the input line's handling.
        if (event.alt)
            return false;
        Complete();
        return true;
    case kUp:
        HistoryBack();
        return true;
    case kDown:
        HistoryForward();
        return true;
    default:
        return false;
    }
}

// Keeps m_scroll between 0 and the index of the newest line. With 5 lines it stops at 4, where the
// oldest line still shows above the input. Home and End scroll only with Ctrl; without it they are
// left to the input line.
bool Console::OnScrollKey(const input::KeyEvent& event)
{
    const int newest = int(m_lines.size()) - 1;
    switch (event.key)
    {
    case kPageUp:
        // For an empty list newest is -1, which must not become the scroll.
        if (!m_lines.empty())
            m_scroll = std::min(m_scroll + 1, newest);
        return true;
    case kPageDown:
        m_scroll = std::max(m_scroll - 1, 0);
        return true;
    case kHome:
        if (!event.ctrl)
            return false;
        if (!m_lines.empty())
            m_scroll = newest;
        return true;
    case kEnd:
        if (!event.ctrl)
            return false;
        m_scroll = 0;
        return true;
    default:
        return false;
    }
}

void Console::Enter()
{
    const util::String text = GetInputText();
    // An empty line is neither echoed nor stored.
    if (text.empty())
        return;
    // Emptied before the command runs, so the command finds a clear input line.
    SetInputText("");
    AddText(text, true);
    m_scroll = 0;
    m_historyIndex = -1;
}

// Completes the name before the selection's start; the text after it stays.
void Console::Complete()
{
    Text& text = *m_inputLine->m_text;
    Text::Position start = text.m_anchor;
    Text::Position end = text.m_cursor;
    // The anchor lies after the cursor when text was selected backwards; ordering them puts the
    // earlier position in start.
    Text::Order(start, end);
    if (start.line < text.m_lines.size())
    {
        const util::String line = text.m_lines[start.line].GetText();
        // A column past the line's end would make substr throw.
        const size_t column = std::min<size_t>(start.column, line.size());
        util::String before = line.substr(0, column);
        const util::String after = line.substr(column);
        // The parser works on the part before the cursor, which is then joined to the untouched
        // rest. If "pri" grows to "print" in front of "(x)", the line becomes "print(x)" with the
        // cursor at column 5.
        const util::StringList candidates = script::Parser::GetInstance()->Complete(before);
        text.SetLine(start.line, before + after);
        text.SetCursorPos(Text::Position{start.line, uint32_t(before.size())});
        if (!candidates.empty())
        {
            // An empty line sets the candidates apart. Print goes through AddText, so listing them
            // also ends history browsing.
            Print("");
            for (const util::String& candidate : candidates)
                Print(candidate);
        }
    }
    m_scroll = 0;
}

// The typed line becomes the newest entry, so that coming back down finds it again.
void Console::HistoryBack()
{
    m_scroll = 0;
    if (m_historyIndex == -1)
    {
        // With no history there is nothing to show, and the typed text stays in the line.
        if (m_history.empty())
            return;
        const util::String typed = GetInputText();
        if (!typed.empty())
        {
            m_history.push_back(typed);
            KeepNewest(m_history);
        }
        // Computed after trimming, so it fits the shortened list. With history "a", "b" and "c"
        // typed, the list becomes "a", "b", "c"; the index starts at 2 and drops to 1, showing
        // "b", and the down key then returns to "c".
        m_historyIndex = int(m_history.size()) - 1;
        if (!typed.empty() && m_historyIndex > 0)
            --m_historyIndex;
    }
    else if (m_historyIndex > 0)
        --m_historyIndex;
    // At the oldest entry the index stays 0 and the entry is shown again, replacing edits made to
    // it.
    ShowHistoryEntry();
}

void Console::HistoryForward()
{
    m_scroll = 0;
    // Outside browsing, the down key files the typed text in the history and leaves an empty line.
    if (m_historyIndex == -1)
    {
        const util::String typed = GetInputText();
        if (!typed.empty())
        {
            m_history.push_back(typed);
            KeepNewest(m_history);
            SetInputText("");
        }
        return;
    }
    // Stepping past the newest entry ends browsing: with 3 entries, index 2 leads to an empty line
    // and -1.
    if (m_historyIndex + 1 >= int(m_history.size()))
    {
        m_historyIndex = -1;
        SetInputText("");
        return;
    }
    ++m_historyIndex;
    ShowHistoryEntry();
}

void Console::ShowHistoryEntry()
{
    // Needs a valid index: -1 would turn into a huge size_t. Both callers make sure of it first.
    SetInputText(m_history[size_t(m_historyIndex)]);
    m_inputLine->m_text->MoveCursorToEnd();
}

// ---- drawing ----

math::real Console::GetVisibility() const
{
    // Read once, so the value that passes IsAnimated is the one divided by.
    const float delay = m_delay.Get();
    if (!(m_slide.Get() || m_fade.Get()) || !IsAnimated(delay))
        return m_open ? 1 : 0;
    // With a delay of 0.3 s, 0.1 s after the toggle gives 1/3 when opening and 2/3 when closing.
    // Long after a toggle t lies outside 0 to 1, and the clamp holds it at the end state.
    double t = (util::GetTime() - m_toggleTime) / delay;
    if (!m_open)
        t = 1 - t;
    return math::real(std::clamp(t, 0.0, 1.0));
}

void Console::Draw()
{
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    const rendering::KeepColor keep;
    const math::real visibility = GetVisibility();
    if (visibility <= 0)
        return;
    const math::Vec2 screen = GUI::GetInstance()->GetSize();
    // Without the slide the panel has its full height at once. In a window 600 high with a screen
    // size of 0.35, a half-out sliding panel is 105 high instead of 210.
    const math::real fraction = m_screenSize.Get() * (m_slide.Get() ? visibility : 1);
    const math::real panelHeight = screen.y * fraction;

    DrawBackground(screen.x, panelHeight, visibility);
    // Has to come before both calls below: the input line is drawn where this puts it, and
    // DrawLines starts from its content's top edge.
    PlaceInputLine(panelHeight);
    Component::Draw();
    DrawLines(screen.x, m_inputLine->GetPosition().y + m_inputLine->GetTopLeftInset().y,
              visibility);
}

void Console::DrawBackground(math::real width, math::real height, math::real visibility)
{
    rendering::GLFunctions& gl = rendering::GL();
    if (m_fade.Get())
    {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const math::TVector4<float> before = renderer.GetColor();
    math::TVector4<float> color = m_backgroundColor.Get();
    color.w *= visibility;
    // Multiplying by the current colour lets a tint or transparency set by the caller act on the
    // panel too; it is put back afterwards so the panel's colour does not reach what follows.
    renderer.SetColor(math::Multiply(before, color));
    renderer.DrawRect(0, 0, width, height);
    renderer.SetColor(before);
}

// The input line's content sits 8 units above the panel's bottom edge and 8 from its left.
void Console::PlaceInputLine(math::real panelHeight)
{
    const math::Vec2 topLeft = m_inputLine->GetTopLeftInset();
    const math::real outerHeight = m_inputLine->GetInsetSum().y + m_inputLine->GetSize().y;
    // With a panel height of 210, a field height of 20, insets adding up to 4 and a top inset of
    // 2, the content's top is 210 - 8 - 24 = 178 and the field's position is 176.
    const math::real contentTop = panelHeight - kMargin - outerHeight;
    m_inputLine->SetPosition(math::Vec2(kMargin - topLeft.x, contentTop - topLeft.y));
}

// Newest first, upward from the input line; only the lines that show are formatted.
void Console::DrawLines(math::real width, math::real bottom, math::real visibility)
{
    TextStyle style = GetTextStyle();
    if (m_fade.Get())
        style.color.w *= visibility;
    style.wrapWidth = width - 2 * kMargin;
    math::real y = bottom;
    // With 5 lines and a scroll of 2, drawing starts at index 2. It stops once y reaches the
    // window's top edge, so the last line drawn may be cut off there.
    for (int i = int(m_lines.size()) - m_scroll - 1; i >= 0 && y > 0; --i)
    {
        const TextFormat format = FontFormater::FormatText(style, m_lines[size_t(i)], 0);
        // A wrapped line takes more height, so y moves up by the formatted height before the line
        // is drawn.
        y -= format.height;
        FontFormater::DrawText(style, math::Vec2(kMargin, y), format, 0);
    }
}

} // namespace gui
