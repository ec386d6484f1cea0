/*
 * Tests the console without drawing: running commands, output and history limits, key handling,
 * name completion and the opening slide. A command given to the console is echoed, run by the
 * shared script parser and kept in the history, and its result or error comes back as output
 * lines. The key tests drive the same paths through OnKey, with a table that states the setup and
 * the expected end state. Since the parser outlives each console, variables made here stay in its
 * root scope until they are removed. The fixture provides a clock set by hand and a captured log.
 */
#include "gui/Console.h"
#include "TextBoxFixture.h"
#include "gui/components/TextField.h"
#include "script/Parser.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using guitest::kAlt;
using guitest::kCtrl;
using guitest::kNone;
using guitest::Press;
using util::String;
using util::StringList;

class ConsoleTest : public guitest::TextBoxFixture
{
protected:
    void TearDown() override
    {
        // The parser is one instance for the whole process, so these names would be visible to
        // later tests. A test defines just some of them, hence the check before the removal.
        const script::ReflectedPtr root = Parser().GetRootScope();
        for (const char* name : {"Console", "alpha", "Alpine", "beta", "deep"})
            if (root->HasVariable(name))
                root->RemoveVariable(name);
        TextBoxFixture::TearDown();
    }

    static script::Parser& Parser() { return *script::Parser::GetInstance(); }

    // Compares the beginning only, so callers need not spell out the rest of a message.
    bool Logged(const String& prefix) const
    {
        for (const String& text : m_log.Texts())
            if (util::StartsWith(text, prefix))
                return true;
        return false;
    }

    static gui::ConsolePtr MakeConsole() { return gui::ConsolePtr(new gui::Console()); }

    // A history built by running the commands, then the output emptied.
    static void FillHistory(gui::Console& console, const StringList& commands)
    {
        for (const String& command : commands)
            console.AddText(command, true);
        // Clear empties the output lines and leaves the history, which is why it can undo the
        // echoes here.
        console.Clear();
    }
};

TEST_F(ConsoleTest, IsTheReflectedConsoleWithItsFiveAttributesAndTwoCommands)
{
    gui::ConsolePtr console = MakeConsole();
    EXPECT_EQ("Console", console->GetReflectedName());
    EXPECT_EQ(76, console->GetPriority());
    // The five attributes come first, then the two commands; scripts reach them all by these
    // names.
    for (const char* name : {"fade", "scroll", "delay", "screenSize", "color", "clear", "print"})
        EXPECT_TRUE(console->FindVariablePtr(name)) << name;
    EXPECT_FALSE(console->IsOpen());
    EXPECT_EQ(0, console->GetVisibility());
    EXPECT_EQ(math::TVector4<float>(1, 1, 1, 1), console->GetTextStyle().color);
}

TEST_F(ConsoleTest, AddTextEchoesRunsAndKeepsTheHistory)
{
    struct Row
    {
        const char* name;
        std::function<void(gui::Console&)> act;
        StringList lines;
        StringList history;
    };
    // Each input line is echoed with "> ", but only the value of the last statement is printed: "a
    // := 1;" and "b := 2" give two echoes and "2". A command equal to the one before it is echoed
    // again yet stored once. "Console.clear" also wipes its own echo, which was written before it
    // ran. Output is split at line ends, and the one at the end of "one\n\ntwo\n" yields a last
    // empty line. Output never enters the history.
    const Row rows[] = {
        {"a two-line command",
         [](gui::Console& c) { c.AddText("a := 1;\nb := 2", true); },
         {"> a := 1;", "> b := 2", "2"},
         {"a := 1;\nb := 2"}},
        {"the same command twice",
         [](gui::Console& c)
         {
             c.AddText("3", true);
             c.AddText("3", true);
         },
         {"> 3", "3", "> 3", "3"},
         {"3"}},
        {"a command with an empty result",
         [](gui::Console& c) { c.AddText("Console.clear", true); },
         {},
         {"Console.clear"}},
        {"a command without a result",
         [](gui::Console& c) { c.AddText("x := Console.print(7)", true); },
         {"> x := Console.print(7)", "7"},
         {"x := Console.print(7)"}},
        {"output",
         [](gui::Console& c) { c.AddText("one\n\ntwo\n", false); },
         {"one", "", "two", ""},
         {}},
        {"an empty output", [](gui::Console& c) { c.Print(""); }, {""}, {}},
        {"print of a list",
         [](gui::Console& c) { c.AddText("Console.print([1, \"b\"])", true); },
         {"> Console.print([1, \"b\"])", "[1, b]"},
         {"Console.print([1, \"b\"])"}},
        {"a command whose value cannot be shown",
         [](gui::Console& c)
         {
             // The loop includes the limit itself, so the value gets one list level more than the
             // allowed nesting. It is built through the parser directly, which keeps this long
             // script out of the console's echo and history.
             String nest = "deep = 0; ";
             for (unsigned i = 0; i <= script::Settings::s_maxNesting; ++i)
                 nest += "deep = [deep]; ";
             Parser().ExecuteCode(nest);
             c.AddText("deep", true);
         },
         {"> deep", "Tree evaluation error: Value nested too deeply"},
         {"deep"}},
        // The code block logs a failing statement; the GUI's log sink shows it.
        {"a failing statement",
         [](gui::Console& c) { c.AddText("nosuchFn()", true); },
         {"> nosuchFn()"},
         {"nosuchFn()"}},
        {"Clear keeps the history",
         [](gui::Console& c)
         {
             c.AddText("4", true);
             c.Clear();
         },
         {},
         {"4"}},
    };
    for (const Row& row : rows)
    {
        gui::ConsolePtr console = MakeConsole();
        // Makes the console reachable as "Console" for the rows that call it from a script. The
        // name is removed after each row, so the next one publishes its own console.
        script::Reflected::Publish(console);
        row.act(*console);
        EXPECT_EQ(row.lines, console->GetLines()) << row.name;
        EXPECT_EQ(row.history, console->GetHistory()) << row.name;
        EXPECT_EQ(0, console->GetScroll()) << row.name;
        Parser().GetRootScope()->RemoveVariable(console->GetReflectedName());
    }
}

// A statement that fails is logged by the code block; what the parser itself reports (here a
// parse error) goes to its error output.
TEST_F(ConsoleTest, TheParsersErrorsBecomeOutputLinesWhileTheConsoleLives)
{
    gui::ConsolePtr console = MakeConsole();
    console->AddText("y = = 2", true);
    // Asserted, not just expected, because the lines are indexed right below.
    ASSERT_EQ(2u, console->GetLines().size()) << testing::PrintToString(console->GetLines());
    EXPECT_EQ("> y = = 2", console->GetLines()[0]);
    EXPECT_TRUE(util::StartsWith(console->GetLines()[1], "Parse error: line 1 '='"))
        << console->GetLines()[1];
    // While the console lives it takes the parser's errors over, so they do not reach the log as
    // well.
    EXPECT_FALSE(Logged("Parse error: "));
    // A message that does not name its line gets the line of what was typed in front.
    console->AddText("f(1,\n2", true);
    EXPECT_EQ("Parse error: line 2: Missing ) at the end of expression.",
              console->GetLines().back());

    // Drops the console, whose end must give the parser its former error output back; otherwise
    // the next error would go to an object that is gone.
    console = gui::ConsolePtr();
    Parser().ExecuteToString("y = = 2");
    EXPECT_TRUE(Logged("Parse error: line 1 '='")) << "back to the log once the console is gone";
}

TEST_F(ConsoleTest, KeepsTheNewestTenThousandLines)
{
    gui::ConsolePtr console = MakeConsole();
    // Prints 10001 lines, from 0 to 10000, so exactly the oldest one, "0", has to go.
    for (int i = 0; i <= 10000; ++i)
        console->Print(util::ToString(i));
    ASSERT_EQ(10000u, console->GetLines().size());
    EXPECT_EQ("1", console->GetLines().front());
    EXPECT_EQ("10000", console->GetLines().back());
}

// Commands typed in and a line left in the input when the console closes both count.
TEST_F(ConsoleTest, KeepsTheNewestTenThousandHistoryEntries)
{
    gui::ConsolePtr console = MakeConsole();
    // Comments: every command is new and adds only its echo.
    for (int i = 0; i <= 10000; ++i)
        console->AddText("// " + util::ToString(i), true);
    ASSERT_EQ(10000u, console->GetHistory().size());
    EXPECT_EQ("// 1", console->GetHistory().front());
    EXPECT_EQ("// 10000", console->GetHistory().back());
    // The 10001 echoes meet the limit for output lines too.
    EXPECT_EQ(10000u, console->GetLines().size());

    // Opens the console, types and closes it. The line was never run, but closing stores it as the
    // newest entry, so the oldest one, now "// 1", makes room.
    console->Toggle();
    console->SetInputText("typed");
    console->Toggle();
    ASSERT_EQ(10000u, console->GetHistory().size());
    EXPECT_EQ("// 2", console->GetHistory().front());
    EXPECT_EQ("typed", console->GetHistory().back());
}

// A key a row presses: its code, the character it types and the modifiers held.
struct Key
{
    int key;
    // Zero for keys that type nothing, such as the arrows.
    char character = 0;
    int modifiers = kNone;
};

// A console's keys and what they leave. Unless the row says otherwise the console begins
// closed with nothing typed, no history and no lines printed, and ends open or closed as it
// began, with nothing typed, no scroll, no history entry browsed and the history as it was;
// the last key's event is judged.
struct KeyRow
{
    // Only the name is required. The setters return the row itself, so a row reads as a chain of
    // what differs from the defaults.
    explicit KeyRow(const char* name_) : name(name_) {}

    KeyRow& Open()
    {
        // Sets the state at the start and the expected one at the end together. EndsOpen therefore
        // has to come after it in a chain, or it would be overwritten.
        open = nowOpen = true;
        return *this;
    }
    KeyRow& Typed(const char* text)
    {
        input = text;
        return *this;
    }
    KeyRow& History(const StringList& commands)
    {
        // Fills the expected history too, so NowHistory has to follow it where the keys add an
        // entry.
        history = nowHistory = commands;
        return *this;
    }
    KeyRow& Lines(int count)
    {
        // The number of lines to print before the keys; it bounds how far the output can scroll.
        lines = count;
        return *this;
    }
    KeyRow& Press(std::vector<Key> pressed)
    {
        keys = std::move(pressed);
        return *this;
    }
    KeyRow& Handled()
    {
        handled = true;
        return *this;
    }
    KeyRow& EndsOpen(bool value)
    {
        nowOpen = value;
        return *this;
    }
    KeyRow& Shows(const char* text)
    {
        nowInput = text;
        return *this;
    }
    KeyRow& Scrolled(int rows)
    {
        scroll = rows;
        return *this;
    }
    KeyRow& Browsing(int index)
    {
        historyIndex = index;
        return *this;
    }
    KeyRow& NowHistory(const StringList& commands)
    {
        nowHistory = commands;
        return *this;
    }

    const char* name;
    bool open = false;
    const char* input = "";
    StringList history;
    int lines = 0;
    std::vector<Key> keys;
    bool handled = false;
    bool nowOpen = false;
    const char* nowInput = "";
    int scroll = 0;
    // -1 stands for not browsing; other values index the history from its oldest entry at 0.
    int historyIndex = -1;
    StringList nowHistory;
};

TEST_F(ConsoleTest, KeysToggleScrollBrowseTheHistoryAndPassEditingOn)
{
    const StringList ab = {"1", "2"};
    // The two entries of the other list plus "3", the text that several rows leave typed in the
    // input.
    const StringList abc = {"1", "2", "3"};
    // Recognised by the character it types, not by its key code, which is that of a plain 4. The
    // cast is explicit because 0xA7 does not fit a signed char.
    const Key sectionSign = {SDLK_4, char(0xA7)};
    // Scrolling stops at the line count less one, so three Page Ups over three lines end at 2.
    // Leaving typed text with Up or Down stores it first: "3" after "1", "2" becomes entry 2, Up
    // then shows entry 1, and Down returns to "3". Another Down ends browsing with an empty input.
    // Up also takes the scroll back to 0, even when there is no history to show. Rows without
    // Handled are keys the console must pass on.
    const KeyRow rows[] = {
        KeyRow("F11 opens").Press({{SDLK_F11}}).Handled().EndsOpen(true),
        KeyRow("F11 closes").Open().Press({{SDLK_F11}}).Handled().EndsOpen(false),
        KeyRow("World 7 opens").Press({{SDLK_WORLD_7}}).Handled().EndsOpen(true),
        KeyRow("World 7 closes").Open().Press({{SDLK_WORLD_7}}).Handled().EndsOpen(false),
        KeyRow("World 29 opens").Press({{SDLK_WORLD_29}}).Handled().EndsOpen(true),
        KeyRow("World 29 closes").Open().Press({{SDLK_WORLD_29}}).Handled().EndsOpen(false),
        KeyRow("` opens").Press({{SDLK_BACKQUOTE}}).Handled().EndsOpen(true),
        KeyRow("` closes").Open().Press({{SDLK_BACKQUOTE}}).Handled().EndsOpen(false),
        KeyRow("the section sign opens").Press({sectionSign}).Handled().EndsOpen(true),
        KeyRow("the section sign closes").Open().Press({sectionSign}).Handled().EndsOpen(false),
        KeyRow("closing keeps the typed line")
            .Open()
            .Typed("7")
            .Press({{SDLK_F11}})
            .Handled()
            .EndsOpen(false)
            .NowHistory({"7"}),
        KeyRow("Escape closes").Open().Press({{SDLK_ESCAPE}}).Handled().EndsOpen(false),
        KeyRow("Escape on a closed console").Press({{SDLK_ESCAPE}}),
        KeyRow("a closed console passes letters").Press({{SDLK_a, 'a'}}),
        KeyRow("a closed console passes Return").Press({{SDLK_RETURN}}),
        KeyRow("Return with an empty input")
            .Open()
            .History(ab)
            .Lines(3)
            .Press({{SDLK_RETURN}})
            .Handled(),
        KeyRow("Page Up three times")
            .Open()
            .Lines(3)
            .Press({{SDLK_PAGEUP}, {SDLK_PAGEUP}, {SDLK_PAGEUP}})
            .Handled()
            .Scrolled(2),
        KeyRow("Page Down at 0").Open().Lines(3).Press({{SDLK_PAGEDOWN}}).Handled(),
        KeyRow("Page Up then Down")
            .Open()
            .Lines(3)
            .Press({{SDLK_PAGEUP}, {SDLK_PAGEUP}, {SDLK_PAGEDOWN}})
            .Handled()
            .Scrolled(1),
        KeyRow("Page Up without lines").Open().Press({{SDLK_PAGEUP}}).Handled(),
        KeyRow("Ctrl+Home").Open().Lines(3).Press({{SDLK_HOME, 0, kCtrl}}).Handled().Scrolled(2),
        KeyRow("Ctrl+End")
            .Open()
            .Lines(3)
            .Press({{SDLK_HOME, 0, kCtrl}, {SDLK_END, 0, kCtrl}})
            .Handled(),
        KeyRow("Up with an empty history")
            .Open()
            .Lines(3)
            .Press({{SDLK_PAGEUP}, {SDLK_UP}})
            .Handled(),
        KeyRow("Up").Open().History(ab).Press({{SDLK_UP}}).Handled().Shows("2").Browsing(1),
        KeyRow("Up twice")
            .Open()
            .History(ab)
            .Press({{SDLK_UP}, {SDLK_UP}})
            .Handled()
            .Shows("1")
            .Browsing(0),
        KeyRow("Up stops at the oldest")
            .Open()
            .History(ab)
            .Press({{SDLK_UP}, {SDLK_UP}, {SDLK_UP}})
            .Handled()
            .Shows("1")
            .Browsing(0),
        KeyRow("Up after typing")
            .Open()
            .Typed("3")
            .History(ab)
            .Press({{SDLK_UP}})
            .Handled()
            .Shows("2")
            .Browsing(1)
            .NowHistory(abc),
        KeyRow("Up after typing, then Down")
            .Open()
            .Typed("3")
            .History(ab)
            .Press({{SDLK_UP}, {SDLK_DOWN}})
            .Handled()
            .Shows("3")
            .Browsing(2)
            .NowHistory(abc),
        KeyRow("Down past the end")
            .Open()
            .Typed("3")
            .History(ab)
            .Press({{SDLK_UP}, {SDLK_DOWN}, {SDLK_DOWN}})
            .Handled()
            .NowHistory(abc),
        KeyRow("Down while not browsing")
            .Open()
            .Typed("3")
            .History(ab)
            .Press({{SDLK_DOWN}})
            .Handled()
            .NowHistory(abc),
        KeyRow("Down with nothing typed").Open().History(ab).Press({{SDLK_DOWN}}).Handled(),
        KeyRow("Alt+Tab reaches the input line").Open().Press({{SDLK_TAB, 0, kAlt}}),
        KeyRow("Home reaches the input line").Open().Lines(3).Press({{SDLK_HOME}}),
        KeyRow("End reaches the input line").Open().Lines(3).Press({{SDLK_END}}),
        KeyRow("letters reach the input line").Open().Press({{SDLK_a, 'a'}}),
    };
    for (const KeyRow& row : rows)
    {
        gui::ConsolePtr console = MakeConsole();
        // Has to run before the lines are printed, since it empties the output at its end.
        FillHistory(*console, row.history);
        for (int i = 0; i < row.lines; ++i)
            console->Print(util::ToString(i));
        if (row.open)
            console->Toggle();
        console->SetInputText(row.input);
        bool handled = false;
        for (const Key& key : row.keys)
        {
            // A new event for each key, because a handled flag left from the key before would make
            // the console ignore this one.
            const input::KeyEvent event = guitest::Press(key.key, key.character, key.modifiers);
            console->OnKey(event);
            handled = event.handled;
        }
        EXPECT_EQ(row.handled, handled) << row.name;
        EXPECT_EQ(row.nowOpen, console->IsOpen()) << row.name;
        EXPECT_EQ(row.nowInput, console->GetInputText()) << row.name;
        EXPECT_EQ(row.scroll, console->GetScroll()) << row.name;
        EXPECT_EQ(row.historyIndex, console->GetHistoryIndex()) << row.name;
        EXPECT_EQ(row.nowHistory, console->GetHistory()) << row.name;
        // The input line is a child only while the console is open, so a closed console has no
        // input line to pass events to. Its editing state has to follow in the same way.
        EXPECT_EQ(console->IsOpen(), console->HasChild(console->GetInputLine())) << row.name;
        EXPECT_EQ(console->IsOpen(), console->GetInputLine()->IsEditing()) << row.name;
    }
}

TEST_F(ConsoleTest, ReleasesAndHandledKeysAreIgnored)
{
    gui::ConsolePtr console = MakeConsole();
    input::KeyEvent release = Press(292);
    // Press builds an event for a key going down, so the release is made by clearing the flag.
    release.pressed = false;
    console->OnKey(release);
    const input::KeyEvent handled = Press(292, 0, guitest::kHandled);
    console->OnKey(handled);
    EXPECT_FALSE(console->IsOpen());
    // An ignored event stays unhandled, so others may still use it.
    EXPECT_FALSE(release.handled);
}

TEST_F(ConsoleTest, ReturnRunsTheInputLine)
{
    gui::ConsolePtr console = MakeConsole();
    console->Toggle();
    // Gives the output something to scroll, so the key below moves it off 0 and the last check can
    // see Return bring it back.
    console->Print("a");
    console->OnKey(Press(280));
    console->SetInputText("5 + 1");
    const input::KeyEvent enter = Press(271);
    console->OnKey(enter);
    EXPECT_TRUE(enter.handled);
    // The older output stays, then comes the echo and then the result of 5 + 1.
    EXPECT_EQ((StringList{"a", "> 5 + 1", "6"}), console->GetLines());
    EXPECT_EQ((StringList{"5 + 1"}), console->GetHistory());
    EXPECT_EQ("", console->GetInputText());
    EXPECT_EQ(0, console->GetScroll());
}

// Upper and lower case count as equal when matching, so "al" finds both "Alpine" and "alpha". The
// text grows by what the two share, here a single "p", and keeps the case that was typed.
TEST_F(ConsoleTest, TabCompletesTheNameBeforeTheCursorAndListsTheCandidates)
{
    Parser().ExecuteCode("alpha := 1; Alpine := 2; beta := 3");
    gui::ConsolePtr console = MakeConsole();
    console->Toggle();
    console->SetInputText("x = al; beta");
    gui::Text& text = *console->GetInputLine()->m_text;
    // One end of the selection is at column 6, right behind "al", and the other at column 8.
    // Completion works on the name and must leave the selected "; " in the text.
    text.SetCursor(gui::Text::Range{{0, 8}, {0, 6}});
    const input::KeyEvent tab = Press(9);
    console->OnKey(tab);
    EXPECT_TRUE(tab.handled);
    EXPECT_EQ("x = alp; beta", console->GetInputText());
    // Both ends meet behind the completed name: "alp" starts at column 4 and so ends at 7. Nothing
    // stays selected, and further typing replaces no text.
    EXPECT_EQ((gui::Text::Position{0, 7}), text.m_cursor);
    EXPECT_EQ((gui::Text::Position{0, 7}), text.m_anchor);
    // Several candidates are listed after an empty line, capitals first.
    EXPECT_EQ((StringList{"", "Alpine", "alpha"}), console->GetLines());

    // A single match is completed in full and needs no list, so the line count stays at 3.
    console->SetInputText("bet");
    text.MoveCursorToEnd();
    console->OnKey(Press(9));
    EXPECT_EQ("beta", console->GetInputText());
    EXPECT_EQ(3u, console->GetLines().size()) << "one candidate prints nothing";

    // The part before the dot names nothing, so the lookup for its members fails. That must
    // neither change the text nor print an error.
    console->SetInputText("nosuchname.x");
    text.MoveCursorToEnd();
    console->OnKey(Press(9));
    EXPECT_EQ("nosuchname.x", console->GetInputText());
    EXPECT_EQ(3u, console->GetLines().size()) << "a failed lookup offers nothing";
}

// A full slide takes 0.3 seconds by default, so 0.1 seconds in it stands at 1/3. Reversed there,
// it needs the same 0.1 seconds back: after 0.05 it is at 1/3 - 1/6 = 1/6 and after 0.1 at 0.
TEST_F(ConsoleTest, TogglingSlidesContinuouslyAndReversesFromWhereItStood)
{
    gui::ConsolePtr console = MakeConsole();
    m_clock.SetSeconds(100);
    console->Toggle();
    EXPECT_NEAR(0, console->GetVisibility(), 1e-6);
    m_clock.SetSeconds(100.1);
    EXPECT_NEAR(1 / 3.0, console->GetVisibility(), 1e-3);
    console->Toggle();
    // The clock has not moved since the last reading, so a different value here would be a visible
    // jump.
    EXPECT_NEAR(1 / 3.0, console->GetVisibility(), 1e-3) << "no jump when reversing";
    m_clock.SetSeconds(100.15);
    EXPECT_NEAR(1 / 6.0, console->GetVisibility(), 1e-3);
    m_clock.SetSeconds(100.2);
    EXPECT_NEAR(0, console->GetVisibility(), 1e-3) << "back where it started";
    m_clock.SetSeconds(101);
    // Well past the end the value is exact, not merely close: time that runs on must not carry it
    // beyond 0 or, below, beyond 1.
    EXPECT_EQ(0, console->GetVisibility());
    console->Toggle();
    m_clock.SetSeconds(102);
    EXPECT_EQ(1, console->GetVisibility());
}

TEST_F(ConsoleTest, WithoutAnAnimationTheConsoleOpensAndClosesAtOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        bool slide;
        bool fade;
        float delay;
    };
    // Either both effects are off or the delay is no usable duration. Zero, negative and NaN
    // delays must not enter the division by the delay, which would give a value outside 0 to 1 or
    // no number at all.
    const Row rows[] = {
        {"scroll and fade off", false, false, 0.3f},
        {"delay 0", true, false, 0},
        {"negative delay", true, true, -1},
        {"NaN delay", false, true, nan},
    };
    for (const Row& row : rows)
    {
        gui::ConsolePtr console = MakeConsole();
        SetAttrib(*console, "scroll", row.slide);
        SetAttrib(*console, "fade", row.fade);
        SetAttrib(*console, "delay", row.delay);
        // The clock stands still for the rest of the row, so every change of visibility below
        // happens without any time passing.
        m_clock.SetSeconds(50);
        console->Toggle();
        EXPECT_EQ(1, console->GetVisibility()) << row.name;
        console->Toggle();
        EXPECT_EQ(0, console->GetVisibility()) << row.name;
        // Three toggles from closed end open; calls within one instant must not cancel or lose
        // each other.
        console->Toggle();
        console->Toggle();
        console->Toggle();
        EXPECT_EQ(1, console->GetVisibility()) << row.name;
    }
}

TEST_F(ConsoleTest, SetInputTextShrinksTheLineToItsText)
{
    gui::ConsolePtr console = MakeConsole();
    // Read from the style in use, so the widths below hold for whatever font the fixture sets.
    const math::real glyph = console->GetInputLine()->GetTextStyle().glyphWidth;
    console->SetInputText("abcdefghijkl");
    EXPECT_EQ(12 * glyph, console->GetInputLine()->GetSize().x);
    // The shorter text comes second on purpose: a line that only ever grows would keep the width
    // of twelve glyphs.
    console->SetInputText("ab");
    EXPECT_EQ(2 * glyph, console->GetInputLine()->GetSize().x);
}

} // namespace
