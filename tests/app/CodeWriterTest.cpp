/*
 * Drives the script text boxes CodeWriter, CommandBox and VariableCoder with keys and clicks, then
 * checks the text, caret, runs and values that follow. A test puts a box into the GUI root with
 * Add, sends keys with Fire or Type, and ends an edit with Escape or ClickElsewhere. Commands
 * report back through "record" in the parser's root scope, which appends to m_records in call
 * order. The GUI root and the root scope are shared singletons, so TearDown takes out the boxes
 * and names that went in.
 */
#include "MenuFixture.h"

#include "app/widgets/GUIComponents.h"
#include "gui/GUI.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "script/ClassObject.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"
#include "util/Exception.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <vector>

// Named, so that the small helpers here never meet those of another file in a unity batch.
namespace codewritertest
{
namespace
{

using gui::Text;
using script::ObjectPtr;
using script::ReflectedPtr;
using script::VariablePtr;
using util::String;

// Bits for the flags of Key, so kShift and kReleased can be joined with |.
const int kNoKeys = 0;
const int kShift = 1;
const int kReleased = 2;

// The defaults give an unshifted press without a character, as for Tab or Enter; kReleased turns
// it into a release.
input::KeyEvent Key(int key, int flags = kNoKeys, char character = 0)
{
    input::KeyEvent event;
    event.key = key;
    event.character = character;
    event.pressed = (flags & kReleased) == 0;
    event.shift = (flags & kShift) != 0;
    return event;
}

ObjectPtr Int(int value)
{
    return ObjectPtr(new script::Value<int>(value));
}

// A list in a list, `depth` levels deep.
ObjectPtr NestedList(int depth)
{
    // The innermost list exists before the loop, so a depth of 1 or less gives one empty list, and
    // 2 runs the loop once and gives [[]].
    ObjectPtr list(new script::List());
    for (int i = 1; i < depth; ++i)
    {
        const util::SharedPtr<script::List> outer(new script::List());
        outer->GetElements().push_back(list);
        list = outer;
    }
    return list;
}

// Gives -1 for a value that is not an int, so a test must not expect -1 as a real value.
int IntOf(const VariablePtr& var)
{
    const auto* value = dynamic_cast<const script::Value<int>*>(var->GetValue().Get());
    return value ? value->GetValue() : -1;
}

// The boxes hear keys from the GUI root, as in the program: the editing box's key handler
// first, then the components. The root's "record" notes the "Tag" of each scope it runs in.
class CodeWriterTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The names returned are kept, so that TearDown removes just what was published here.
        m_published =
            testsupport::PublishMissing({ReflectedPtr(physics::Simulation::GetInstance())});
        const ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
        // A fatal failure here skips the test body but not TearDown. "record" joins m_published
        // only after it was added, so a variable of that name set by someone else is then left
        // alone.
        ASSERT_FALSE(root->HasVariable("record"));
        // The lambda captures the fixture, so the variable must leave the root scope before the
        // fixture is destroyed; TearDown sees to that.
        root->AddVariable("record", ObjectPtr(new script::IntrinsicCmd1(
                                        [this](const ObjectPtr& tag, const script::Settings&)
                                        {
                                            m_records.push_back(tag->ToString());
                                            return Int(0);
                                        })));
        m_published.push_back("record");
    }
    void TearDown() override
    {
        // The boxes go before the names their code can call, and both before the base fixture
        // takes down its own part.
        for (const gui::ComponentPtr& box : m_added)
            Root()->RemoveChild(box);
        const ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
        for (const String& name : m_published)
            root->RemoveVariable(name);
        MenuTest::TearDown();
    }

    static gui::ComponentPtr Root() { return gui::GUI::GetInstance()->GetRoot(); }

    // In the GUI root, editing when asked.
    template <class Box> util::SharedPtr<Box> Add(util::SharedPtr<Box> box, bool editing = true)
    {
        Root()->AddChild(box);
        // This second reference keeps the box alive until the fixture goes. A test about a box's
        // destruction must therefore hold it in some other way, as BoxHolder does.
        m_added.push_back(box);
        box->SetEditing(editing);
        return box;
    }

    static input::KeyEvent Fire(const input::KeyEvent& event)
    {
        Root()->OnKey(event);
        // The copy is made after OnKey ran, so it carries the handled mark that callers read.
        return event;
    }
    static void Type(const String& letters)
    {
        // Sends presses without releases and without the shift flag, even for the "T" of
        // "record(Tag)"; the character itself carries the case.
        for (const char letter : letters)
            Fire(Key(letter, kNoKeys, letter));
    }
    // A click far from every box ends the edit.
    static void ClickElsewhere(gui::TextBox& box)
    {
        // No mouse move comes before this click, so the hover state is cleared by hand. The click
        // goes straight to the box and not through the GUI root.
        box.SetHovered(false);
        box.OnClick(input::ClickEvent(math::Vec2(2000, 2000), input::Key::MOUSE_LEFT, 1,
                                      input::ModifierKeys()));
    }

    static ReflectedPtr Scope(const char* tag)
    {
        // The root scope is the parent, which is how code run in this scope finds "record" there
        // while "Tag" comes from the scope itself. The link is weak and does not keep the root
        // alive.
        const ReflectedPtr scope(
            new script::Reflected(tag, util::WeakPtr<script::ClassObject>(
                                           script::Parser::GetInstance()->GetRootScope().Get())));
        scope->AddVariable("Tag", ObjectPtr(new script::Value<std::string>(tag)));
        return scope;
    }
    // The variable "v" of a new scope of the tag.
    VariablePtr Var(const char* tag, const ObjectPtr& value)
    {
        const ReflectedPtr owner = Scope(tag);
        owner->AddVariable("v", value);
        // A variable does not keep its owner alive, so without this reference the scope would die
        // on return and the variable would be left without one.
        m_owners.push_back(owner);
        return owner->FindVariable("v");
    }

    std::vector<String> m_published;
    std::vector<gui::ComponentPtr> m_added;
    // Holds the scopes made by Var; clearing it orphans their variables.
    std::vector<ReflectedPtr> m_owners;
    std::vector<String> m_records;
};

// ---- the code writer ----

TEST_F(CodeWriterTest, TabCompletesTheNameBeforeTheLaterEndOfTheSelection)
{
    // Positions are {line, column}. The caret is the column expected after Tab, when anchor and
    // cursor have come together.
    struct Row
    {
        const char* line;
        Text::Position anchor;
        Text::Position cursor;
        const char* completed;
        uint32_t caret;
    };
    // In "x = Sim.timeD; y" the caret at 13 follows "timeD"; completing it adds the four letters
    // "elta", so the caret lands on 17. The two "x=Sim; y" rows select the same name in opposite
    // directions, and both complete at column 5, the later end. An unknown name or an empty start
    // leaves the text, yet a selection still collapses to its later end, 7 in the "zzq" row.
    const Row rows[] = {
        {"Sim.timeD", {0, 9}, {0, 9}, "Sim.timeDelta", 13},
        {"x = Sim.timeD; y", {0, 13}, {0, 13}, "x = Sim.timeDelta; y", 17},
        {"x=Sim; y", {0, 2}, {0, 5}, "x=Sim.; y", 6},
        {"x=Sim; y", {0, 5}, {0, 2}, "x=Sim.; y", 6},
        {"x = zzq + 1", {0, 7}, {0, 3}, "x = zzq + 1", 7},
        {"Sim.timeD", {0, 0}, {0, 0}, "Sim.timeD", 0},
    };
    for (const Row& row : rows)
    {
        const util::SharedPtr<app::CodeWriter> box =
            Add(util::SharedPtr<app::CodeWriter>(new app::CodeWriter));
        box->SetText(row.line);
        box->m_text->SetCursor(Text::Range{row.anchor, row.cursor});
        const input::KeyEvent tab = Fire(Key(SDLK_TAB));
        // Tab is taken by the box even in the rows where there is nothing to complete.
        EXPECT_TRUE(tab.handled) << row.line;
        EXPECT_EQ(row.completed, box->GetText()) << row.line;
        EXPECT_EQ((Text::Position{0, row.caret}), box->m_text->m_cursor) << row.line;
        EXPECT_EQ(box->m_text->m_cursor, box->m_text->m_anchor) << row.line << ": no selection";
        EXPECT_TRUE(box->IsEditing()) << row.line;
    }
}

TEST_F(CodeWriterTest, TabDoesNothingOfTheBoxsOwnWhenNotEditingOrOnARelease)
{
    const util::SharedPtr<app::CodeWriter> box =
        Add(util::SharedPtr<app::CodeWriter>(new app::CodeWriter), false);
    box->SetText("Sim.timeD");
    // The caret stands where a completion is possible, so only the missing edit or the release can
    // be what prevents it.
    box->m_text->SetCursorPos({0, 9});
    EXPECT_FALSE(Fire(Key(SDLK_TAB)).handled);
    // Called directly, past the key handler, to show that the method itself refuses when the box
    // is not editing.
    box->CompleteAtCaret();
    EXPECT_EQ("Sim.timeD", box->GetText()) << "not editing";

    box->SetEditing(true);
    // The release comes before the press, while the name is still incomplete; sent afterwards it
    // could not show whether it completes anything.
    EXPECT_FALSE(Fire(Key(SDLK_TAB, kReleased)).handled);
    EXPECT_EQ("Sim.timeD", box->GetText()) << "a release";
    EXPECT_TRUE(Fire(Key(SDLK_TAB)).handled);
    EXPECT_EQ("Sim.timeDelta", box->GetText()) << "the press completes once";
}

// ---- the command box ----

// Counts its calls: a callback a builder adds after the box's own.
struct Counter : util::Pointee
{
    int count = 0;
    void Bump() { ++count; }
};

// Drops the box it holds when called: a menu that rebuilds itself.
struct BoxHolder : util::Pointee
{
    util::SharedPtr<app::CommandBox> box;
    // When this is the last reference, the box is destroyed while its own Enter callbacks are
    // still being called.
    void Drop() { box = util::SharedPtr<app::CommandBox>(); }
};

TEST_F(CodeWriterTest, ACommandRunsInEachScopeInOrderOnEnterAndOnceMoreOnlyAfterAnEdit)
{
    const util::SharedPtr<app::CommandBox> box = Add(
        util::SharedPtr<app::CommandBox>(new app::CommandBox({Scope("first"), Scope("second")})));
    util::SharedPtr<Counter> later(new Counter);
    box->AddEnterCallback(util::MakeCallback(&Counter::Bump, later.Get()));
    // Each scope has its own "Tag", so one run over both scopes records "first" and then "second".
    box->SetText("record(Tag)");

    Fire(Key(SDLK_RETURN, kShift));
    EXPECT_TRUE(m_records.empty()) << "Shift+Enter runs nothing";
    EXPECT_EQ(0, later->count);

    // The keypad's Enter counts the same as Return.
    Fire(Key(SDLK_KP_ENTER));
    EXPECT_EQ((std::vector<String>{"first", "second"}), m_records);
    EXPECT_EQ(1, later->count) << "the builder's callback after the box's own";
    EXPECT_EQ("record(Tag)", box->GetText()) << "the text stays, without a new line";
    EXPECT_TRUE(box->IsEditing());
    ClickElsewhere(*box);
    EXPECT_FALSE(box->IsEditing());
    EXPECT_EQ(2u, m_records.size()) << "the end of an edit Enter ran already runs nothing";

    box->SetEditing(true);
    // Enter runs the text again although nothing changed since the last run; just the end of an
    // edit depends on a change.
    Fire(Key(SDLK_RETURN));
    // The added space does not alter what the code does, but it is an edit, so Escape runs the
    // text once more. With two scopes, the three runs make six records.
    Type(" ");
    Fire(Key(SDLK_ESCAPE));
    EXPECT_FALSE(box->IsEditing());
    EXPECT_EQ((std::vector<String>{"first", "second", "first", "second", "first", "second"}),
              m_records)
        << "Enter, an edit and the end of the edit run twice";
}

TEST_F(CodeWriterTest, ACommandBoxThatNeverRanRunsWhenItsEditEnds)
{
    const util::SharedPtr<app::CommandBox> box =
        Add(util::SharedPtr<app::CommandBox>(new app::CommandBox({Scope("only")})));
    // Typed but never confirmed with Enter, so the click that ends the edit is what runs it.
    Type("record(Tag)");
    ClickElsewhere(*box);
    EXPECT_EQ((std::vector<String>{"only"}), m_records);
}

TEST_F(CodeWriterTest, ACommandBoxDestroyedWhileEditingRunsNothingMore)
{
    // Compared with the count before, not with zero, since other text boxes may be alive.
    const int before = util::ClassTracker<gui::TextBox>::GetCount();
    util::SharedPtr<BoxHolder> holder(new BoxHolder);
    // The box is neither a child of the root nor in m_added, so the holder has the last reference.
    // It still hears keys, because the editing box's handler comes first.
    holder->box = util::SharedPtr<app::CommandBox>(new app::CommandBox({Scope("a"), Scope("b")}));
    // Runs after the box's own callback, so both scopes have recorded by the time the box is
    // dropped.
    holder->box->AddEnterCallback(util::MakeCallback(&BoxHolder::Drop, holder.Get()));
    holder->box->SetEditing(true);
    Type("record(Tag)");
    Fire(Key(SDLK_RETURN));
    EXPECT_EQ(before, util::ClassTracker<gui::TextBox>::GetCount()) << "the menu rebuilt";
    EXPECT_EQ((std::vector<String>{"a", "b"}), m_records) << "Enter's run only";

    // Closed with an edit that never ran: the code would run in scopes already gone.
    holder->box = util::SharedPtr<app::CommandBox>(new app::CommandBox({Scope("c")}));
    holder->box->SetEditing(true);
    Type("record(Tag)");
    holder->Drop();
    EXPECT_EQ(before, util::ClassTracker<gui::TextBox>::GetCount());
    // Still the two records from Enter: dropping the box did not run the text for scope "c".
    EXPECT_EQ(2u, m_records.size());
}

// ---- the variable coder ----

TEST_F(CodeWriterTest, AVariableIsShownAsTheCodeOfItsValue)
{
    const ObjectPtr intrinsic(new script::IntrinsicCmd([] { return Int(0); }));
    struct Row
    {
        const char* name;
        ObjectPtr value;
        const char* code;
    };
    // Values that cannot be written come out as the text "Bad" and not as an exception. That
    // covers a list one level deeper than s_maxNesting.
    const Row rows[] = {
        {"a number", Int(3), "3"},
        {"a text", ObjectPtr(new script::Value<std::string>("a b")), "\"a b\""},
        {"a built-in function", intrinsic, "intrinsic"},
        {"no script form", ObjectPtr(new script::ErrorObject()), "Bad"},
        {"a list", NestedList(2), "[[]]"},
        {"nested too deeply to write", NestedList(int(script::Settings::s_maxNesting) + 1), "Bad"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.code, app::VariableCoder::VarToCode(Var("x", row.value))) << row.name;

    // Returns the message, so the checks can tell which pointer was null. "(no failure)" contains
    // neither quoted name, so a call that does not throw fails them too.
    const auto failure = [](const VariablePtr& var)
    {
        try
        {
            app::VariableCoder::VarToCode(var);
        }
        catch (const BadCoderException& e)
        {
            return String(e.what());
        }
        return String("(no failure)");
    };
    EXPECT_NE(String::npos, failure(VariablePtr()).find("\"var\""));
    EXPECT_NE(String::npos,
              failure(VariablePtr(new script::Variable("x", ObjectPtr(), false))).find("\"obj\""));
}

TEST_F(CodeWriterTest, TheCoderShowsTheCommonValueOrAnInvertedText)
{
    const std::vector<VariablePtr> vars = {Var("a", Int(1)), Var("b", Int(2))};
    // Added without editing, because the refresh under test is suspended during an edit.
    const util::SharedPtr<app::VariableCoder> box =
        Add(util::SharedPtr<app::VariableCoder>(new app::VariableCoder(vars)), false);
    EXPECT_EQ("", box->GetText());
    EXPECT_TRUE(box->m_inverted) << "the values differ";

    for (const VariablePtr& var : vars)
        var->SetValue(Int(3));
    // The box compares the variables when updated, so changes made through SetValue show after
    // this call.
    box->Update(0);
    EXPECT_EQ("3", box->GetText());
    EXPECT_FALSE(box->m_inverted);

    vars[1]->SetValue(Int(4));
    box->Update(0);
    EXPECT_EQ("3", box->GetText()) << "the text stays";
    EXPECT_TRUE(box->m_inverted);

    box->SetEditing(true);
    // Both values are 3 again, so a refresh would replace the "7" with "3".
    vars[1]->SetValue(Int(3));
    box->SetText("7");
    box->Update(0);
    EXPECT_EQ("7", box->GetText()) << "no refresh while editing";
}

TEST_F(CodeWriterTest, EnterAssignsTheTextEvaluatedInEachOwner)
{
    const std::vector<VariablePtr> vars = {Var("a", Int(1)), Var("b", Int(2))};
    const util::SharedPtr<app::VariableCoder> box =
        Add(util::SharedPtr<app::VariableCoder>(new app::VariableCoder(vars)));
    // "Tag" is looked up in the scope that owns each variable, so one text gives the two variables
    // different values.
    Type("Tag");
    Fire(Key(SDLK_RETURN));
    EXPECT_EQ("\"a\"", app::VariableCoder::VarToCode(vars[0]));
    EXPECT_EQ("\"b\"", app::VariableCoder::VarToCode(vars[1]));
    // The values differ now, but during an edit the inversion tells of a failed assignment, and
    // this one succeeded.
    EXPECT_FALSE(box->m_inverted);
    EXPECT_TRUE(box->IsEditing()) << "Enter does not end the edit";
    EXPECT_EQ("Tag", box->GetText());

    box->SetText("2 + 3");
    Fire(Key(SDLK_RETURN));
    ClickElsewhere(*box);
    box->Update(0);
    EXPECT_EQ(5, IntOf(vars[0]));
    EXPECT_EQ("5", box->GetText()) << "the next frame after the edit shows the values";
}

TEST_F(CodeWriterTest, TextThatFailsLeavesTheValuesAndIsDrawnInverted)
{
    struct Row
    {
        const char* text;
        size_t messages;
    };
    // "(1 +" does not compile and logs two errors for the two variables. "nowhere(1)" fails
    // without any error in the log, so the inverted text is the sign left to check.
    const Row rows[] = {
        {"(1 +", 2},
        {"nowhere(1)", 0},
    };
    for (const Row& row : rows)
    {
        // Equal values, so that a common value is there to show once the failed edit is over.
        const std::vector<VariablePtr> vars = {Var("a", Int(1)), Var("b", Int(1))};
        const util::SharedPtr<app::VariableCoder> box =
            Add(util::SharedPtr<app::VariableCoder>(new app::VariableCoder(vars)));
        box->SetText(row.text);
        // Starts after SetText, so that it captures what Enter logs and nothing earlier.
        testsupport::LogCapture log;
        Fire(Key(SDLK_RETURN));
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        EXPECT_EQ(row.messages, errors.size()) << row.text;
        for (const String& error : errors)
            EXPECT_EQ("Your code doesn't compile!", error) << row.text;
        EXPECT_TRUE(box->m_inverted) << row.text;
        EXPECT_EQ(1, IntOf(vars[0])) << row.text;
        EXPECT_EQ(1, IntOf(vars[1])) << row.text;
        box->Update(0);
        EXPECT_EQ(row.text, box->GetText()) << row.text << ": kept while editing";
        ClickElsewhere(*box);
        // The first update after the edit brings back the common value and clears the inversion.
        box->Update(0);
        EXPECT_EQ("1", box->GetText()) << row.text;
        EXPECT_FALSE(box->m_inverted) << row.text;
    }
}

TEST_F(CodeWriterTest, ACoderSkipsVariablesWithoutAScopeAndMayHoldNone)
{
    // With no variables there is nothing to differ or to assign, so the text is never inverted and
    // is emptied after the edit.
    const util::SharedPtr<app::VariableCoder> empty =
        Add(util::SharedPtr<app::VariableCoder>(new app::VariableCoder({})));
    EXPECT_EQ("", empty->GetText());
    EXPECT_FALSE(empty->m_inverted);
    Type("5");
    Fire(Key(SDLK_RETURN));
    EXPECT_FALSE(empty->m_inverted);
    ClickElsewhere(*empty);
    empty->Update(0);
    EXPECT_EQ("", empty->GetText());

    const VariablePtr orphan = Var("gone", Int(1));
    // Drops the last reference to the scope of "gone". This has to come before "live" is made, or
    // that variable would lose its owner too.
    m_owners.clear();
    ASSERT_FALSE(orphan->GetOwner().Get());
    const VariablePtr unowned(new script::Variable("free", Int(1), false));
    const VariablePtr live = Var("live", Int(1));
    const util::SharedPtr<app::VariableCoder> box =
        Add(util::SharedPtr<app::VariableCoder>(new app::VariableCoder({orphan, unowned, live})));
    box->SetText("6");
    testsupport::LogCapture log;
    Fire(Key(SDLK_RETURN));
    // Variables without an owner are passed over silently and do not count as a failure.
    EXPECT_TRUE(log.Texts({logging::LOG_ERROR, logging::LOG_WARNING}).empty());
    EXPECT_FALSE(box->m_inverted);
    EXPECT_EQ(1, IntOf(orphan));
    EXPECT_EQ(1, IntOf(unowned));
    EXPECT_EQ(6, IntOf(live));
}

} // namespace
} // namespace codewritertest
