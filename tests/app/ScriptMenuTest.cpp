/*
 * Checks the menu that lists the script variables of a group's entities and runs typed code on
 * them. A test declares variables by running script in recording entities, builds the menu through
 * the widget factory, and reads it back as cells of a grid plus a command line. Edits are either
 * applied directly to a row or typed as key events through the GUI root. For typing, the menu must
 * first be a child of the root and the field must be in editing mode.
 */
#include "ContextMenuFixture.h"

#include "app/scene/Group.h"
#include "app/widgets/CodeWriter.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/ScriptMenu.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/GUI.h"
#include "gui/Layout.h"
#include "gui/components/Label.h"
#include "input/KeyEvent.h"
#include "script/ClassObject.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Named, so that the small helpers here never meet those of another file in a unity batch.
namespace scriptmenutest
{
namespace
{

using apptest::RecordingEntity;
using apptest::RecordingEntityPtr;
using util::String;

using MenuPtr = util::SharedPtr<app::ScriptMenu>;

// A pressed key; the character stays 0 for keys that type nothing, such as Return.
input::KeyEvent Key(int key, char character = 0)
{
    input::KeyEvent event;
    event.key = key;
    event.character = character;
    event.pressed = true;
    return event;
}

// The menu in the GUI root when a test types into it: the editing field's keys come first,
// as in the program.
class ScriptMenuTest : public apptest::ContextMenuTest
{
protected:
    // The scene published as start-up publishes it: its entities' code reaches the root
    // scope's operators through it.
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        // Keeps the names that were published here, so that TearDown removes just those and leaves
        // objects that were there before.
        m_published = testsupport::PublishMissing({script::ReflectedPtr(&m_scene)});
    }
    void TearDown() override
    {
        // Undone in the reverse order of setting up: the menu leaves the root while the scene and
        // its published names still exist.
        if (m_shown)
            Root()->RemoveChild(m_shown);
        for (const String& name : m_published)
            script::Parser::GetInstance()->GetRootScope()->RemoveVariable(name);
        ContextMenuTest::TearDown();
    }

    static gui::ComponentPtr Root() { return gui::GUI::GetInstance()->GetRoot(); }

    // An entity of the scene, which reaches the root scope's operators, with the script's
    // declarations run in it.
    RecordingEntityPtr Entity(const String& declarations = String())
    {
        const RecordingEntityPtr entity(new RecordingEntity);
        // The entity joins the scene before its declarations run, since their operators are found
        // through the scene.
        m_scene.AddEntity(entity);
        if (!declarations.empty())
            script::Parser::GetInstance()->ExecuteCode(declarations, script::ReflectedPtr(entity));
        return entity;
    }
    static app::GroupPtr GroupOf(const std::vector<RecordingEntityPtr>& entities)
    {
        const app::GroupPtr group(new app::Group("scripted"));
        for (const RecordingEntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    static MenuPtr Made(const app::GroupPtr& group)
    {
        // Made by name, as a window's body is. If the factory gave another type, the cast would
        // yield null and fail the check.
        const MenuPtr menu = util::SharedPtrDynamicCast<app::ScriptMenu>(
            app::WidgetFactory::GetInstance()->MakeBody("ScriptMenu", group));
        EXPECT_TRUE(menu);
        return menu;
    }
    MenuPtr Shown(const app::GroupPtr& group)
    {
        const MenuPtr menu = Made(group);
        Root()->AddChild(menu);
        // Remembered for TearDown, as the root outlives the test.
        m_shown = menu;
        return menu;
    }

    static const gui::Component& Grid(const app::ScriptMenu& menu)
    {
        return *menu.GetChildren().at(0);
    }
    static std::vector<String> Rows(const app::ScriptMenu& menu)
    {
        std::vector<String> rows;
        const gui::ComponentList& cells = Grid(menu).GetChildren();
        // The grid's cells alternate between a label and its editor, so every second cell is a
        // name. A label reads "x = ", with the blanks and the sign.
        for (size_t i = 0; i < cells.size(); i += 2)
            rows.push_back(Text(*cells[i]));
        return rows;
    }
    static app::VariableCoder& Coder(const app::ScriptMenu& menu, const String& name)
    {
        const gui::ComponentList& cells = Grid(menu).GetChildren();
        for (size_t i = 0; i + 1 < cells.size(); i += 2)
            if (Text(*cells[i]) == name + " = ")
                return dynamic_cast<app::VariableCoder&>(*cells[i + 1]);
        // Throwing ends the test with the missing name, where a reference could not stand for "no
        // row".
        throw std::runtime_error("no row " + name);
    }
    static app::CommandBox& Command(const app::ScriptMenu& menu)
    {
        return dynamic_cast<app::CommandBox&>(*menu.GetChildren().at(1));
    }
    static bool HasRow(const app::ScriptMenu& menu, const String& name)
    {
        const std::vector<String> rows = Rows(menu);
        return std::find(rows.begin(), rows.end(), name + " = ") != rows.end();
    }
    static String Value(const RecordingEntityPtr& entity, const String& name)
    {
        const script::VariablePtr var = entity->FindVariable(name);
        // Uses the same conversion to code as the rows do. A missing variable gives a text that no
        // expected value matches.
        return var ? app::VariableCoder::VarToCode(var) : String("(none)");
    }

    // The keys go to the root and not to a field, so a field has to be editing before this is
    // called.
    static void Type(const String& letters)
    {
        for (const char letter : letters)
            Root()->OnKey(Key(letter, letter));
    }
    static void Enter() { Root()->OnKey(Key(SDLK_RETURN)); }

    gui::ComponentPtr m_shown;
    std::vector<String> m_published;
};

TEST_F(ScriptMenuTest, AMenuWithoutEntitiesHasNothingAndNoLayout)
{
    const struct
    {
        const char* name;
        app::GroupPtr group;
    } rows[] = {
        {"no group", app::GroupPtr()},
        {"an empty group", GroupOf({})},
    };
    for (const auto& row : rows)
    {
        // Both cases still give a menu object, so callers need no null check, but it has neither
        // children nor a layout.
        const gui::ComponentPtr menu = app::MakeScriptMenu(row.group);
        ASSERT_TRUE(menu) << row.name;
        EXPECT_TRUE(menu->GetChildren().empty()) << row.name;
        EXPECT_FALSE(menu->GetLayout()) << row.name;
    }
}

TEST_F(ScriptMenuTest, ARowPerNameEditsEveryVariableOfThatName)
{
    const RecordingEntityPtr both1 = Entity("x := 1; onlyHere := 5");
    const RecordingEntityPtr both2 = Entity("x := 2");
    const MenuPtr menu = Made(GroupOf({both1, both2}));
    ASSERT_EQ(2u, menu->GetChildren().size());
    EXPECT_TRUE(dynamic_cast<const gui::ListLayout*>(menu->GetLayout().Get()));
    const std::vector<String> rows = Rows(*menu);
    EXPECT_EQ(1, std::count(rows.begin(), rows.end(), "x = "));
    EXPECT_EQ(1, std::count(rows.begin(), rows.end(), "onlyHere = "));
    EXPECT_TRUE(Command(*menu).GetText().empty());

    app::VariableCoder& x = Coder(*menu, "x");
    // The row marks values that differ. Applying 7 then writes it to both entities.
    EXPECT_TRUE(x.m_inverted) << "1 and 2 differ";
    x.SetText("7");
    x.Apply();
    EXPECT_EQ("7", Value(both1, "x"));
    EXPECT_EQ("7", Value(both2, "x"));

    app::VariableCoder& only = Coder(*menu, "onlyHere");
    EXPECT_EQ("5", only.GetText());
    only.SetText("6");
    only.Apply();
    EXPECT_EQ("6", Value(both1, "onlyHere"));
    // An edit reaches only entities that already have the variable, and does not create it in the
    // others.
    EXPECT_FALSE(both2->HasVariable("onlyHere"));
}

// Rows follow the bytes of the names: upper case first, and case makes two names.
TEST_F(ScriptMenuTest, CommandsStayOutAndNamesSortByteByByte)
{
    const RecordingEntityPtr first = Entity("alpha := 1; Zeta := 2; Speed := 3");
    const RecordingEntityPtr second = Entity("speed := 4; _under := 5");
    script::ClassObject::AddCmd(*first, "zapIt", [] { return script::ObjectPtr(); });
    const MenuPtr menu = Made(GroupOf({first, second}));
    const std::vector<String> rows = Rows(*menu);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // Gives the row's position, or the number of rows if the name is missing. In the rising chain
    // below, the last check against the size therefore proves that all five names were found.
    const auto at = [&](const char* name)
    { return std::find(rows.begin(), rows.end(), String(name) + " = ") - rows.begin(); };
    EXPECT_LT(at("Speed"), at("Zeta"));
    EXPECT_LT(at("Zeta"), at("_under"));
    EXPECT_LT(at("_under"), at("alpha"));
    EXPECT_LT(at("alpha"), at("speed"));
    EXPECT_LT(at("speed"), long(rows.size()));
    EXPECT_FALSE(HasRow(*menu, "zapIt"));
    // The published attributes of the entities are rows as well.
    EXPECT_TRUE(HasRow(*menu, "color"));
    // A variable gets a row exactly when it is not constant, which is what keeps commands such as
    // zapIt out.
    for (const auto& entry : first->GetVariableMap())
        EXPECT_EQ(!entry.second->IsConstant(), HasRow(*menu, entry.second->GetName()))
            << entry.second->GetName();
    EXPECT_EQ("3", Coder(*menu, "Speed").GetText());
    EXPECT_EQ("4", Coder(*menu, "speed").GetText());
}

// Enter runs the code once on each entity and builds the rows anew while the box whose key
// started it is still in its own callbacks: the old box must live through that.
TEST_F(ScriptMenuTest, EnterRunsTheCommandOnceOnEachEntityThenShowsItsNewVariables)
{
    const RecordingEntityPtr first = Entity("runs := 0");
    const RecordingEntityPtr second = Entity("runs := 0");
    const MenuPtr menu = Shown(GroupOf({first, second}));
    ASSERT_FALSE(HasRow(*menu, "newVar"));
    // This reference keeps the old box alive after the rebuild. Without it the new box could be
    // given the same address, and comparing the two pointers would prove nothing.
    const gui::ComponentPtr oldCommand(&Command(*menu));
    Command(*menu).SetEditing(true);
    // The code adds to runs each time, so a value of 1 at the end shows a single run per entity.
    Type("newVar := 3; runs = runs + 1");
    Enter();
    EXPECT_EQ("3", Value(first, "newVar"));
    EXPECT_EQ("3", Value(second, "newVar"));
    ASSERT_EQ(2u, menu->GetChildren().size());
    EXPECT_TRUE(HasRow(*menu, "newVar"));
    EXPECT_EQ("3", Coder(*menu, "newVar").GetText());
    EXPECT_NE(oldCommand.Get(), &Command(*menu));
    EXPECT_FALSE(menu->HasChild(oldCommand));
    // Ending the old box's edit runs nothing again, nor does the new box, which never edited.
    oldCommand.Get()->Update(0);
    dynamic_cast<gui::TextBox&>(*oldCommand).SetEditing(false);
    EXPECT_EQ("1", Value(first, "runs"));
    EXPECT_EQ("1", Value(second, "runs"));
}

TEST_F(ScriptMenuTest, LeavingTheCommandLineRunsItWithoutARebuild)
{
    const RecordingEntityPtr entity = Entity("runs := 0");
    const MenuPtr menu = Shown(GroupOf({entity}));
    // The grid is held by pointer so that finding the same one below really means that it was not
    // rebuilt.
    const gui::ComponentPtr grid = menu->GetChildren().at(0);
    app::CommandBox& command = Command(*menu);
    command.SetEditing(true);
    Type("later := 1; runs = runs + 1");
    // Ending the edit runs the code just as Enter does, but the rows stay, so the new variable
    // exists in the entity without a row of its own.
    command.SetEditing(false);
    EXPECT_EQ("1", Value(entity, "runs"));
    EXPECT_EQ("1", Value(entity, "later"));
    EXPECT_EQ(grid, menu->GetChildren().at(0));
    EXPECT_EQ(&command, &Command(*menu));
    EXPECT_FALSE(HasRow(*menu, "later"));
}

TEST_F(ScriptMenuTest, CodeThatDoesNotCompileLeavesTheVariablesAsTheyWere)
{
    const RecordingEntityPtr first = Entity("x := 4");
    const RecordingEntityPtr second = Entity("x := 4");
    const MenuPtr menu = Shown(GroupOf({first, second}));
    app::VariableCoder& x = Coder(*menu, "x");
    x.SetEditing(true);
    x.SetText("(1 +");
    // Capturing starts after the text is set, so the error must come from pressing Enter.
    const testsupport::LogCapture log;
    Enter();
    const util::StringList errors = log.Texts({logging::LOG_ERROR});
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), "Your code doesn't compile!"));
    EXPECT_EQ("4", Value(first, "x"));
    EXPECT_EQ("4", Value(second, "x"));
    // Both values are 4 and agree, so the mark here stands for the code that failed and not for
    // differing values.
    EXPECT_TRUE(x.m_inverted);
    EXPECT_EQ(&x, &Coder(*menu, "x")) << "a row's Enter builds nothing anew";
}

} // namespace
} // namespace scriptmenutest
