#include "app/widgets/AttribTextfield.h"
#include "ContextMenuFixture.h"
#include "CountedAttrib.h"
#include "PublishedSceneObjects.h"
#include "app/files/Serializer.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "script/TypedAttributes.h"

#include <SDL_keysym.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{

using math::Vec2;
using util::String;

using CountedText = apptest::CountedAttrib<String>;
using CountedTextPtr = util::SharedPtr<CountedText>;
using Field = util::SharedPtr<app::AttribTextfield>;

std::vector<CountedTextPtr> TextsOf(std::initializer_list<const char*> values)
{
    std::vector<CountedTextPtr> texts;
    for (const char* value : values)
        texts.emplace_back(new CountedText(value));
    return texts;
}

input::KeyEvent Key(int key, char character = 0, bool shift = false)
{
    input::KeyEvent event(key, character, true, Vec2());
    event.shift = shift;
    return event;
}

class AttribTextfieldTest : public apptest::ContextMenuTest
{
protected:
    // The reader's tables hold the entities an undo brought back until the next reading.
    ~AttribTextfieldTest() override { app::Serializer::GetInstance()->BeginReading(); }

    void TearDown() override
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(m_mouse, Vec2()));
        ContextMenuTest::TearDown();
    }

    static app::Undoer& Undo() { return *app::Undoer::GetInstance(); }
    static size_t Steps() { return Undo().GetUndoStack().size(); }
    static Field Make(const std::vector<CountedTextPtr>& texts, const char* undoName, bool live)
    {
        return Field(new app::AttribTextfield(apptest::AttribListOf(texts), undoName, live));
    }
    // Editing, the cursor at the end of the text.
    static void EditAtEnd(app::AttribTextfield& field)
    {
        field.SetEditing(true);
        field.m_text->MoveCursorToEnd();
        field.m_text->Deselect();
    }
    static void Type(app::AttribTextfield& field, const input::KeyEvent& event)
    {
        field.m_keys->OnKey(event);
    }
    // A left click at the GUI point, inside the field or not.
    static void ClickAt(app::AttribTextfield& field, const Vec2& at)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
        gui::UpdateHoverTree(field, true, at);
        field.OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
    }
    static Vec2 MiddleOf(const gui::Component& component)
    {
        return math::TransformPointAffine(math::Inverted(component.GetTransform()), Vec2(0, 0)) +
               component.GetSize() / 2;
    }
    // The "text" attribute of a new box in the scene, whose other entities show no text.
    util::SharedPtr<script::TAttrib<String>> AddedBoxText(const String& value)
    {
        const app::EntityPtr box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0)))));
        m_scene.AddEntity(box);
        const auto text =
            util::SharedPtrDynamicCast<script::TAttrib<String>>(box->FindVariable("text"));
        text->Set(value);
        return text;
    }
    std::vector<String> SceneTexts() const
    {
        std::vector<String> values;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (dynamic_cast<const app::BoxEntity*>(entity.Get()))
                values.push_back(util::SharedPtrDynamicCast<script::TAttrib<String>>(
                                     entity->FindVariable("text"))
                                     ->Get());
        return values;
    }

    const Vec2 m_mouse = input::Input::GetInstance()->GetMousePos();
    // Snapshots write the scene as its text names it.
    apptest::PublishedSceneObjects m_published;
};

// The distinct values in byte order, "[empty]" without attributes; building writes nothing
// and leaves the field at least 64 wide.
TEST_F(AttribTextfieldTest, TheFieldShowsTheDistinctValuesSorted)
{
    const struct
    {
        const char* name;
        std::vector<CountedTextPtr> texts;
        const char* shown;
    } cases[] = {
        {"none", {}, "[empty]"},
        {"one", TextsOf({"wood"}), "wood"},
        {"agreeing", TextsOf({"wood", "wood"}), "wood"},
        {"b, a, b", TextsOf({"b", "a", "b"}), "a, b"},
        {"by bytes", TextsOf({"b", "B", "a"}), "B, a, b"},
        {"empty and not", TextsOf({"x", ""}), ", x"},
        {"lines", TextsOf({"two\nlines"}), "two\nlines"},
    };
    for (const bool live : {false, true})
        for (const auto& row : cases)
        {
            SCOPED_TRACE(String(row.name) + (live ? ", live" : ""));
            const size_t steps = Steps();
            const Field field = Make(row.texts, "UndoTexture", live);
            EXPECT_EQ(row.shown, field->GetText());
            EXPECT_EQ(std::vector<int>(row.texts.size(), 0), apptest::SetsOf(row.texts));
            EXPECT_EQ(steps, Steps());
            EXPECT_LE(64, field->GetSize().x);
            EXPECT_LT(0, field->GetSize().y);
        }
}

// Without attributes a commit writes nothing, and with an undo name it is still one step.
TEST_F(AttribTextfieldTest, ACommitWithoutAttributesOnlyRecordsItsStep)
{
    const struct
    {
        const char* undoName;
        size_t steps;
    } cases[] = {{nullptr, 0}, {"UndoTexture", 1}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.undoName ? row.undoName : "no undo name");
        const Field field = Make({}, row.undoName, false);
        const size_t before = Steps();
        field->Commit();
        EXPECT_EQ("[empty]", field->GetText());
        ASSERT_EQ(before + row.steps, Steps());
        if (row.steps)
        {
            EXPECT_EQ("UndoTexture", Undo().GetUndoTop()->GetName());
        }
    }
}

// A live field writes its whole text into every attribute after each key, and records no
// step without an undo name.
TEST_F(AttribTextfieldTest, TypingInALiveFieldWritesTheWholeTextEachKey)
{
    const std::vector<CountedTextPtr> texts = TextsOf({"b", "a"});
    const Field field = Make(texts, nullptr, true);
    ASSERT_EQ("a, b", field->GetText());
    const size_t steps = Steps();
    EditAtEnd(*field);
    Type(*field, Key('z', 'z'));
    EXPECT_EQ((std::vector<String>{"a, bz", "a, bz"}), apptest::ValuesOf(texts));
    Type(*field, Key('y', 'y'));
    EXPECT_EQ((std::vector<String>{"a, bzy", "a, bzy"}), apptest::ValuesOf(texts));
    Type(*field, Key(SDLK_BACKSPACE));
    EXPECT_EQ((std::vector<String>{"a, bz", "a, bz"}), apptest::ValuesOf(texts));
    EXPECT_EQ((std::vector<int>{3, 3}), apptest::SetsOf(texts));
    EXPECT_EQ("a, bz", field->GetText());
    EXPECT_EQ(steps, Steps());
    field->SetEditing(false);
    EXPECT_EQ((std::vector<int>{3, 3}), apptest::SetsOf(texts))
        << "ending the edit writes nothing more";
}

// A value set elsewhere (the console, a script) shows at once; a live field writes none of
// its own refreshes back, nor a mere re-wrap of its text.
TEST_F(AttribTextfieldTest, ARefreshOrARewrapWritesNothingBack)
{
    for (const bool live : {false, true})
    {
        SCOPED_TRACE(live ? "live" : "on enter");
        const std::vector<CountedTextPtr> texts = TextsOf({"a", "b"});
        const Field field = Make(texts, nullptr, live);
        texts[1]->Set("c");
        EXPECT_EQ("a, c", field->GetText());
        texts[0]->Set("c");
        EXPECT_EQ("c", field->GetText());
        texts[1]->Set("long words that wrap");
        EXPECT_EQ("c, long words that wrap", field->GetText());
        EXPECT_EQ((std::vector<String>{"c", "long words that wrap"}), apptest::ValuesOf(texts));
        EXPECT_EQ((std::vector<int>{1, 2}), apptest::SetsOf(texts)) << "the outside writes only";

        const unsigned rows = field->m_text->GetRowCount();
        field->SetMaxSize(Vec2(80, 1000));
        EXPECT_LT(rows, field->m_text->GetRowCount()) << "wrapped anew";
        EXPECT_EQ((std::vector<int>{1, 2}), apptest::SetsOf(texts));
    }
}

// Enter writes the text after its own line break; Shift+Enter only breaks the line; Escape
// ends the edit, which writes. Each write is one step of the undo name.
TEST_F(AttribTextfieldTest, AFieldThatIsNotLiveWritesOnEnterAndWhenTheEditEnds)
{
    const std::vector<CountedTextPtr> texts = TextsOf({"ab"});
    const Field field = Make(texts, "UndoTexture", false);
    EditAtEnd(*field);
    size_t steps = Steps();
    const struct
    {
        const char* name;
        input::KeyEvent key;
        const char* value;
        int sets;
        size_t steps;
    } keys[] = {
        {"typing", Key('c', 'c'), "ab", 0, 0},
        {"Return", Key(SDLK_RETURN), "abc\n", 1, 1},
        {"Shift+Return", Key(SDLK_RETURN, 0, true), "abc\n", 1, 0},
        {"keypad Enter", Key(SDLK_KP_ENTER), "abc\n\n\n", 2, 1},
    };
    for (const auto& row : keys)
    {
        SCOPED_TRACE(row.name);
        Type(*field, row.key);
        EXPECT_EQ(row.value, texts[0]->Get());
        EXPECT_EQ(row.sets, texts[0]->sets);
        EXPECT_EQ(steps + row.steps, Steps());
        steps = Steps();
    }
    Type(*field, Key('d', 'd'));
    field->OnKey(Key(SDLK_ESCAPE));
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ("abc\n\n\nd", texts[0]->Get());
    EXPECT_EQ(steps + 1, Steps());
}

// A click in and out without typing is one step; undoing the step of a typed text brings the
// scene's texts back.
TEST_F(AttribTextfieldTest, EachEditOfTheTextureFieldIsOneUndoStep)
{
    const app::AttribTextfield::AttribList texts = {AddedBoxText("wood"), AddedBoxText("wood")};
    const Field field(new app::AttribTextfield(texts, "UndoTexture", false));
    const Vec2 inside = MiddleOf(*field), outside = inside + Vec2(0, 500);
    const size_t steps = Steps();
    ClickAt(*field, inside);
    ASSERT_TRUE(field->IsEditing());
    ClickAt(*field, outside);
    ASSERT_FALSE(field->IsEditing());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ("UndoTexture", Undo().GetUndoTop()->GetName());
    Undo().Undo();
    EXPECT_EQ((std::vector<String>{"wood", "wood"}), SceneTexts());

    ClickAt(*field, inside);
    field->m_text->SelectAll();
    Type(*field, Key('x', 'x'));
    ClickAt(*field, outside);
    EXPECT_EQ((std::vector<String>{"x", "x"}), SceneTexts());
    ASSERT_EQ(steps + 1, Steps()) << "the undone step is gone from the redo stack";
    Undo().Undo();
    EXPECT_EQ((std::vector<String>{"wood", "wood"}), SceneTexts());
}

// Released with its panel while editing, a field ends its edit while it is still whole: the
// field that writes when the edit ends writes once, the live one not again.
TEST_F(AttribTextfieldTest, AFieldReleasedWhileEditingCommitsOnceWhileWhole)
{
    for (const bool live : {false, true})
    {
        SCOPED_TRACE(live ? "live" : "on enter");
        const std::vector<CountedTextPtr> texts = TextsOf({"old"});
        gui::ComponentPtr panel(new gui::Component(gui::LayoutPtr()));
        {
            const Field field = Make(texts, "UndoTexture", live);
            panel->AddChild(field);
            EditAtEnd(*field);
            Type(*field, Key('n', 'n'));
        }
        const size_t steps = Steps();
        const int sets = texts[0]->sets;
        panel = gui::ComponentPtr();
        EXPECT_EQ("oldn", texts[0]->Get());
        EXPECT_EQ(1, texts[0]->sets);
        EXPECT_EQ(live ? 1 : 0, sets) << "written before the release";
        EXPECT_EQ(steps + (live ? 0 : 1), Steps());
        EXPECT_EQ(1, texts[0]->GetRefCount()) << "the field let go of its attribute";
    }
}

} // namespace
