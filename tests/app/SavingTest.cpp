/*
 * Checks saving from the typed name to the file on disk. A name typed in a dialog becomes a path
 * and a title, an existing file brings up a question, and accepting it writes the file, logs the
 * outcome and closes the pop-ups. The fixture's helpers send keys, find the pop-up and prepare
 * files, and Dialog gives a body's children names. Some tests read a body whose Save only records
 * its calls; others drive the real pop-ups and then look at the disk, the log and FileInfo. Scene,
 * FileInfo and language outlive a test, so the fixture resets them.
 */
#include "HeldKeys.h"
#include "MenuFixture.h"
#include "PublishedSceneObjects.h"

#include "app/base/FileInfo.h"
#include "app/base/Language.h"
#include "app/entities/BoxEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Saving.h"
#include "app/widgets/Window.h"
#include "gui/GUI.h"
#include "gui/Text.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "gui/components/TextBox.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/KeyEvent.h"
#include "physics/body/Box.h"
#include "rendering/ShaderManager.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

// The save dialogs of scenes and Vexolets under a GL window, on a scratch work directory.
namespace
{

using math::Vec2;
using math::Vec4;
using util::String;

const Vec4 kWhite(1, 1, 1, 1);
const Vec4 kRed(1, 0, 0, 1);
const Vec4 kGreen(0.3f, 1, 0.3f, 1);

// What a dialog's Save was called with, in order.
struct SaveCall
{
    String name, author, description;
    bool operator==(const SaveCall& other) const
    {
        return name == other.name && author == other.author && description == other.description;
    }
};

// GoogleTest prints a failed comparison through this operator, which it finds because it stands in
// SaveCall's own namespace; without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const SaveCall& call)
{
    return out << "{" << call.name << "|" << call.author << "|" << call.description << "}";
}

// The parts of a dialog body, found where the body keeps them.
struct Dialog
{
    // Labels and fields alternate in the grid, so row i has its label at child 2 * i and its field
    // at 2 * i + 1: the author, i = 1, is at 2 and 3. A missing child makes at() throw and one of
    // another type makes dynamic_cast throw, so a changed layout fails the test instead of reading
    // a wrong part.
    explicit Dialog(const gui::ComponentPtr& body)
        : body(body), grid(*body->GetChildren().at(0)), row(*body->GetChildren().at(1))
    {
        for (size_t i = 0; i < 3; ++i)
        {
            labels[i] = &dynamic_cast<gui::Label&>(*grid.GetChildren().at(2 * i));
            fields[i] = &dynamic_cast<gui::TextBox&>(*grid.GetChildren().at(2 * i + 1));
        }
        cancel = &dynamic_cast<gui::Button&>(*row.GetChildren().at(0));
        save = &dynamic_cast<gui::Button&>(*row.GetChildren().at(1));
    }
    gui::TextBox& Name() const { return *fields[0]; }
    gui::TextBox& Author() const { return *fields[1]; }
    gui::TextBox& Description() const { return *fields[2]; }
    // The field being edited, -1 for none.
    int Editing() const
    {
        for (int i = 0; i < 3; ++i)
            if (fields[i]->IsEditing())
                return i;
        return -1;
    }

    // Holds the body for as long as the references and pointers below are used: a body from
    // RecordingDialog has no other owner in the test, and a click can take a pop-up's window away.
    gui::ComponentPtr body;
    gui::Component& grid;
    gui::Component& row;
    gui::Label* labels[3];
    gui::TextBox* fields[3];
    gui::Button* cancel;
    gui::Button* save;
};

const gui::Label& LabelOf(const gui::Component& button)
{
    return dynamic_cast<const gui::Label&>(*button.GetChildren().at(0));
}

class SavingTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The edited field's keys go to the GUI root, and only to one that exists.
        gui::GUI::GetInstance();
        // The scene is a singleton, so entities left in it by another test would end up in the
        // files saved here.
        app::Scene::GetInstance()->RemoveAllEntities();
    }
    // The base class's part comes last, the reverse of SetUp, so the clean-up here still has what
    // MenuTest::SetUp made. The texts of the file information are not reset here: m_published
    // empties them when the fixture is destroyed.
    void TearDown() override
    {
        Clear();
        app::FileInfo::GetInstance()->m_filePath.clear();
        app::Serializer::GetInstance()->BeginReading();
        app::Scene::GetInstance()->ResetScene();
        renderingtest::ForgetService<app::Language>();
        gui::SetTranslation(nullptr, nullptr);
        rendering::ShaderManager::s_shadersOn = m_shadersOn;
        MenuTest::TearDown();
    }

    // Ends in a separator, as does the Vexolets' directory: the tests append file names to both
    // directly.
    static String Scenes() { return Files()->GetSceneDir(); }
    static String Vexolets() { return Files()->GetVexoletDir(); }
    static String Translate(const String& key)
    {
        return app::Language::GetInstance()->Translate(key);
    }
    // The program's own language file, for the tooltips that only a language with them shows.
    static void UseProgramLanguage()
    {
        Files()->CreateDirectories(Files()->GetLanguageDir());
        Files()->WriteTextFile(
            Files()->GetLanguageDir() + "English.cfg",
            testsupport::ReadDiskFile(VEXO_SOURCE_DIR "/data/language/English.cfg"));
        // Dropped only after the file is written, so that a Language made from here on can find
        // it. Callers therefore have to do this before they open the window whose texts they
        // check.
        renderingtest::ForgetService<app::Language>();
    }
    static void WriteFile(const String& path, const String& text)
    {
        // An ofstream creates no folders, so the parents are made first. Binary mode keeps the
        // bytes as given, which the later comparisons with the file's content rely on.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A folder in the place of the file's temporary makes every write of it fail, also for
    // root; what it holds keeps a failed write's clean-up from removing it.
    static String BlockWrites(const String& path)
    {
        // Has to match the name the writer gives its temporary: for process 123, "kept.vxn" is
        // blocked by "kept.vxn.123.tmp". If the two drift apart, the write goes through and the
        // test of failed writes breaks. The folder is returned so that the caller can remove it
        // and let writes succeed again.
        const String folder = path + "." + std::to_string(getpid()) + ".tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/keep") << "x";
        return folder;
    }
    static void SetFileInfo(const String& title, const String& author, const String& description)
    {
        app::FileInfo& info = *app::FileInfo::GetInstance();
        info.m_title = title;
        info.m_author = author;
        info.m_description = description;
    }

    // A unit box in the scene, something to save.
    static util::SharedPtr<app::BoxEntity> AddBox()
    {
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 2)))));
        app::Scene::GetInstance()->AddEntity(box);
        return box;
    }

    static size_t PopupCount() { return GUI().GetPopupLayer()->GetChildren().size(); }
    static app::Window& Popup()
    {
        // Takes the first pop-up, and at() throws when there is none, which is why tests assert
        // PopupCount() before they rely on it.
        return dynamic_cast<app::Window&>(*GUI().GetPopupLayer()->GetChildren().at(0));
    }
    // The body of the dialog window that is the pop-up.
    static Dialog PopupDialog() { return Dialog(Popup().GetChildren().at(1)); }

    // A press and release through the input service, as the window system's keys come.
    static void Press(int key, char character = 0)
    {
        // The events carry no modifier flags; a test that needs Shift holds it with HeldKeys
        // around the call.
        input::KeyEvent press(key, character, true, Vec2());
        input::Input::GetInstance()->FireKeyEvent(press);
        input::KeyEvent release(key, character, false, Vec2());
        input::Input::GetInstance()->FireKeyEvent(release);
    }
    static void Type(const String& text)
    {
        // The character doubles as the key code. That holds for lower-case letters, whose SDL key
        // codes are their ASCII values; upper-case letters have no SDL key code of their own, so
        // the tests type lower case.
        for (char c : text)
            Press(c, c);
    }
    // A key press and release at the application's GUI component, which hears the pop-ups'
    // hot keys; keys the pop-up leaves go on to the tools, which must see them let go.
    static void PressAtApp(int key, bool alt = false, bool ctrl = false, bool shift = false)
    {
        for (const bool pressed : {true, false})
        {
            input::KeyEvent event(key, 0, pressed, Vec2());
            event.alt = alt;
            event.ctrl = ctrl;
            event.shift = shift;
            GUI().OnKey(event);
        }
    }

    // A dialog body whose Save records its calls.
    gui::ComponentPtr RecordingDialog()
    {
        // The callback captures the fixture, so the body must not be used after the test. It
        // records the call and closes nothing, which lets one dialog be saved several times in a
        // row.
        return app::MakeSaveDialog(
            [this](String name, String author, String description) {
                m_calls.push_back({name, author, description});
            });
    }
    static bool IsCursorAtEnd(const gui::TextBox& box)
    {
        const gui::Text& text = *box.m_text;
        const gui::Text::Position end{uint32_t(text.m_lines.size() - 1),
                                      uint32_t(text.m_lines.back().GetText().size())};
        return text.m_cursor == end && text.m_anchor == end;
    }

    std::vector<SaveCall> m_calls;
    // As a member it is built before SetUp and destroyed after TearDown, so the names are
    // published during the whole test, including the clean-up.
    apptest::PublishedSceneObjects m_published;
    // Read when the fixture is constructed, before SetUp runs, so TearDown restores the value from
    // before the test whatever happens to it in between.
    const bool m_shadersOn = rendering::ShaderManager::s_shadersOn;
};

TEST_F(SavingTest, SceneFileEndingsAreVxnOrVxzInAnyCase)
{
    // The edge cases are a name that is nothing but an ending, which counts, an ending's letters
    // without the dot, which don't, and an ending followed by another one or by a further letter,
    // where only the very end of the name decides.
    const struct
    {
        const char* name;
        bool ending;
    } rows[] = {
        {"a.vxn", true}, {"a.VXZ", true},      {"a.vXn", true},  {".vxz", true},    {"a.vx", false},
        {"vxn", false},  {"a.vxz.txt", false}, {"a.cfg", false}, {"a.vxzz", false}, {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.ending, app::HasSceneFileEnding(row.name)) << row.name;
}

TEST_F(SavingTest, TypedNamesBecomePathsInTheKindsDirectoryAndShortTitles)
{
    // The upper-case directories show that a typed path is recognised as lying in the kind's
    // directory whatever its case: the path keeps the letters as typed, while the title still
    // loses the directory.
    String upperScenes = Scenes();
    std::transform(upperScenes.begin(), upperScenes.end(), upperScenes.begin(), ::toupper);
    String upperVexolets = Vexolets();
    std::transform(upperVexolets.begin(), upperVexolets.end(), upperVexolets.begin(), ::toupper);
    // Three rules meet here. ".vxz" is added unless the name already has a scene ending, so
    // "bridge.txt" becomes "bridge.txt.vxz" and keeps ".txt" in its title. A name with a slash is
    // taken as a path and gets no directory in front. A backslash is an ordinary character, so
    // "a\\b" does get the directory.
    const struct
    {
        String typed;
        String directory;
        String path;
        String title;
    } rows[] = {
        {"bridge", Scenes(), Scenes() + "bridge.vxz", "bridge"},
        {"Bridge.VXN", Scenes(), Scenes() + "Bridge.VXN", "Bridge"},
        {upperScenes + "x.vxz", Scenes(), upperScenes + "x.vxz", "x"},
        {"old/bridge", Scenes(), "old/bridge.vxz", "old/bridge"},
        {"bridge.txt", Scenes(), Scenes() + "bridge.txt.vxz", "bridge.txt"},
        {"a\\b", Scenes(), Scenes() + "a\\b.vxz", "a\\b"},
        {"car", Vexolets(), Vexolets() + "car.vxz", "car"},
        {"Car.vxn", Vexolets(), Vexolets() + "Car.vxn", "Car"},
        {upperVexolets + "car", Vexolets(), upperVexolets + "car.vxz", "car"},
        {"parts/car.VXZ", Vexolets(), "parts/car.VXZ", "parts/car"},
    };
    for (const auto& row : rows)
    {
        // GetSaveFilePath changes its argument from the typed name into the title, so it works on
        // a copy, and the title can be checked only after the path.
        String name = row.typed;
        EXPECT_EQ(row.path, app::GetSaveFilePath(name, row.directory)) << row.typed;
        EXPECT_EQ(row.title, name) << row.typed;
    }
}

TEST_F(SavingTest, TheSceneDialogShowsTheFileInformationInItsFieldsAndButtons)
{
    SetFileInfo("tower", "Ann", "two\nlines");
    app::App& app = *app::App::GetInstance();
    // Window size and pointer are fixed while the dialog opens, since its position depends on the
    // pointer: from (10, 10) it lands at (12, 10). Both are put back before the first assertion,
    // so that a failing ASSERT, which leaves the test at once, can't pass them on to later tests.
    const Vec2 appSize = app.GetSize();
    app.SetSize(Vec2(800, 600));
    input::Input& input = *input::Input::GetInstance();
    const Vec2 mouse = input.GetMousePos();
    input.OnMouseMove(input::MouseMoveEvent(Vec2(10, 10), Vec2()));
    app::ShowSaveDialog();
    app.SetSize(appSize);
    input.OnMouseMove(input::MouseMoveEvent(mouse, Vec2()));
    ASSERT_EQ(1u, PopupCount());
    app::Window& window = Popup();
    // Just right of the pointer.
    EXPECT_EQ(Vec2(12, 10), window.GetPosition());
    EXPECT_EQ(Translate("SaveAsWhat"), window.GetTitle());
    EXPECT_EQ(0, window.GetFlags());
    // The close button.
    EXPECT_EQ(1u, window.GetTitleBar()->GetButtons()->GetChildren().size());

    const Dialog dialog = PopupDialog();
    const char* keys[] = {"Scene_FileName", "Scene_Author", "Scene_Description"};
    const char* texts[] = {"tower", "Ann", "two\nlines"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Translate(keys[i]), dialog.labels[i]->GetText()) << keys[i];
        EXPECT_EQ(kWhite, dialog.labels[i]->GetTextStyle().color) << keys[i];
        EXPECT_EQ(texts[i], dialog.fields[i]->GetText()) << keys[i];
        // Label beside field.
        EXPECT_LT(dialog.labels[i]->GetPosition().x, dialog.fields[i]->GetPosition().x) << keys[i];
        EXPECT_EQ(dialog.labels[i]->GetPosition().y, dialog.fields[i]->GetPosition().y) << keys[i];
    }
    EXPECT_EQ(0, dialog.Editing());
    EXPECT_TRUE(IsCursorAtEnd(dialog.Name()));
    EXPECT_GE(dialog.Name().GetSize().x, 256);
    EXPECT_EQ(1u, dialog.Name().m_text->m_maxLines);
    EXPECT_EQ(1u, dialog.Author().m_text->m_maxLines);
    // The largest uint32_t stands for no limit on the lines, unlike the 1 of the two fields above.
    EXPECT_EQ(std::numeric_limits<uint32_t>::max(), dialog.Description().m_text->m_maxLines);
    // Three lines high, though the description has two.
    const math::real glyph = dialog.Description().GetTextStyle().glyphHeight;
    EXPECT_GE(dialog.Description().GetSize().y, 3 * glyph);
    EXPECT_LT(dialog.Name().GetSize().y, 2 * glyph);

    // Cancel at the left in red, Save at the right in green, below the fields.
    EXPECT_EQ(Translate("Cancel"), LabelOf(*dialog.cancel).GetText());
    EXPECT_EQ(kRed, LabelOf(*dialog.cancel).GetTextStyle().color);
    EXPECT_EQ(Translate("Save"), LabelOf(*dialog.save).GetText());
    EXPECT_EQ(kGreen, LabelOf(*dialog.save).GetTextStyle().color);
    EXPECT_EQ(0, dialog.cancel->GetPosition().x);
    // The right edge of Save, its position plus its outer width, falls exactly on the row's width,
    // so the button is flush right however wide the translated text makes it.
    EXPECT_EQ(dialog.row.GetSize().x, dialog.save->GetPosition().x + dialog.save->GetOuterSize().x);
    EXPECT_GT(dialog.save->GetPosition().x, dialog.cancel->GetOuterSize().x);
    EXPECT_GE(dialog.row.GetPosition().y,
              dialog.grid.GetPosition().y + dialog.grid.GetOuterSize().y);

    // The click takes the window out, so the plain reference to it must not be used below this
    // line.
    dialog.cancel->Click();
    EXPECT_EQ(0u, PopupCount());
}

TEST_F(SavingTest, TheVexoletDialogHasNoCloseButton)
{
    SetFileInfo("tower", "Ann", "");
    app::MakeSaveVexoletMenu(app::GroupPtr(new app::Group("parts")));
    ASSERT_EQ(1u, PopupCount());
    EXPECT_EQ(Translate("SaveVexoletMenu"), Popup().GetTitle());
    EXPECT_TRUE(Popup().GetTitleBar()->GetButtons()->GetChildren().empty());
    const Dialog dialog = PopupDialog();
    // The name comes from the file information and not from the group, which is called "parts".
    EXPECT_EQ("tower", dialog.Name().GetText());
    EXPECT_EQ("Ann", dialog.Author().GetText());
    EXPECT_EQ(0, dialog.Editing());
}

TEST_F(SavingTest, TabCyclesThroughTheFieldsAndShiftTabGoesBack)
{
    SetFileInfo("tower", "Ann", "two\nlines");
    const Dialog dialog(RecordingDialog());
    // From the field being edited to the one after the key, forward and back.
    const struct
    {
        int from;
        bool shift;
        int to;
    } rows[] = {
        {0, false, 1}, {1, false, 2}, {2, false, 0}, {0, true, 2}, {2, true, 1}, {1, true, 0},
    };
    // The rows form one walk, each starting where the one before ended: 0, 1, 2, 0, then back over
    // 2 and 1 to 0. The ASSERT stops at the first wrong step, because the rows after it would
    // start from the wrong field. A new row has to fit into this chain.
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.from, dialog.Editing());
        // The cursor somewhere else first, so that the move to the end shows.
        dialog.fields[row.to]->m_text->SetCursorPos(gui::Text::Position{0, 0});
        if (row.shift)
        {
            // Shift is held only inside this block and is let go before the checks and the next
            // row.
            const apptest::HeldKeys shift({apptest::kShift});
            Press(SDLK_TAB);
        }
        else
            Press(SDLK_TAB);
        EXPECT_EQ(row.to, dialog.Editing()) << row.from << " shift " << row.shift;
        EXPECT_TRUE(IsCursorAtEnd(*dialog.fields[row.to])) << row.from << " shift " << row.shift;
    }
    EXPECT_EQ("tower", dialog.Name().GetText());
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(SavingTest, EnterInTheNameOrAuthorSavesWhatIsTypedByThen)
{
    SetFileInfo("tower", "Ann", "old");
    const Dialog dialog(RecordingDialog());
    // The cursor starts at the end of the name, so the letter is appended and "tower" becomes
    // "towers".
    Type("s");
    // Shift+Enter types nothing into a one-line field and does not save.
    {
        const apptest::HeldKeys shift({apptest::kShift});
        Press(SDLK_RETURN);
    }
    EXPECT_TRUE(m_calls.empty());
    Press(SDLK_RETURN);
    ASSERT_EQ(1u, m_calls.size());
    EXPECT_EQ((SaveCall{"towers", "Ann", "old"}), m_calls.back());

    // Tab moves on to the author with the cursor at the end, so "Ann" becomes "Anne". The name's
    // change has to survive the move, as the second call shows.
    Press(SDLK_TAB);
    Type("e");
    Press(SDLK_KP_ENTER);
    ASSERT_EQ(2u, m_calls.size());
    EXPECT_EQ((SaveCall{"towers", "Anne", "old"}), m_calls.back());

    // Enter in the description breaks the line; the button reads the lines joined.
    Press(SDLK_TAB);
    EXPECT_EQ(2, dialog.Editing());
    Press(SDLK_RETURN);
    Type("er");
    EXPECT_EQ(2u, m_calls.size());
    EXPECT_EQ("old\ner", dialog.Description().GetText());
    dialog.save->Click();
    ASSERT_EQ(3u, m_calls.size());
    EXPECT_EQ((SaveCall{"towers", "Anne", "old\ner"}), m_calls.back());
}

// The pending action runs at once without a file on disk, and from the question with one.
TEST_F(SavingTest, AnExistingFileIsReplacedOnlyAfterTheQuestion)
{
    UseProgramLanguage();
    int runs = 0;
    const auto action = [&runs] { ++runs; };
    app::AskOverwrite(Scenes() + "fresh.vxz", action);
    EXPECT_EQ(1, runs);
    EXPECT_EQ(0u, PopupCount());
    // A file of the in-memory extra files is no file on disk.
    const char data[] = "x";
    Files()->AddExtraFile("scenes/packed.vxz", data, sizeof data, "pack.vxz");
    app::AskOverwrite(Scenes() + "packed.vxz", action);
    EXPECT_EQ(2, runs);
    EXPECT_EQ(0u, PopupCount());

    WriteFile(Scenes() + "old.vxz", "old");
    for (const char* answer : {"y", "n"})
    {
        SCOPED_TRACE(answer);
        // Counted afresh for each answer, since the calls above and the answer before have already
        // raised the counter.
        runs = 0;
        app::AskOverwrite(Scenes() + "old.vxz", action);
        ASSERT_EQ(1u, PopupCount());
        // Held: "no" may take the window out at once.
        const app::WindowPtr held(&Popup());
        app::Window& window = *held;
        EXPECT_EQ(Translate("OverwriteFileTitle"), window.GetTitle());
        EXPECT_EQ(1u, window.GetTitleBar()->GetButtons()->GetChildren().size());
        ASSERT_EQ(3u, window.GetChildren().size());
        const gui::TextBox& question = dynamic_cast<gui::TextBox&>(*window.GetChildren().at(1));
        // The question shows the path relative to the work directory, although AskOverwrite was
        // given the full one.
        EXPECT_EQ(Translate("OverwriteFileQuestion") + " \"scenes/old.vxz\"?", question.GetText());
        EXPECT_FALSE(question.IsEditing());
        EXPECT_FALSE(question.m_editOnClick);
        EXPECT_FALSE(question.m_editOnDrag);
        const gui::Component& row = *window.GetChildren().at(2);
        const auto& no = dynamic_cast<const gui::Button&>(*row.GetChildren().at(0));
        const auto& yes = dynamic_cast<const gui::Button&>(*row.GetChildren().at(1));
        EXPECT_EQ(Translate("NoOverwrite"), LabelOf(no).GetText());
        EXPECT_EQ(kRed, LabelOf(no).GetTextStyle().color);
        EXPECT_EQ(Translate("DoOverwrite"), LabelOf(yes).GetText());
        EXPECT_EQ(kGreen, LabelOf(yes).GetTextStyle().color);
        EXPECT_EQ(0, no.GetPosition().x);
        EXPECT_EQ(row.GetSize().x, yes.GetPosition().x + yes.GetOuterSize().x);
        EXPECT_TRUE(no.GetTooltip());
        EXPECT_TRUE(yes.GetTooltip());

        // No modifier may be held.
        const struct
        {
            bool alt, ctrl, shift;
        } modified[] = {{true, false, false}, {false, true, false}, {false, false, true}};
        // The hot key with Alt, Ctrl or Shift must neither run the action nor close the window.
        // This comes before the plain key, which settles the question.
        for (const auto& keys : modified)
            PressAtApp(answer[0], keys.alt, keys.ctrl, keys.shift);
        EXPECT_EQ(0, runs);
        EXPECT_FALSE(window.IsClosing());
        const bool accepted = answer[0] == 'y';
        PressAtApp(answer[0]);
        EXPECT_EQ(accepted ? 1 : 0, runs);
        // "No" closes the question; "yes" leaves the closing to the action.
        EXPECT_EQ(!accepted, window.IsClosing());
        // After "y" the question is still open, because the action here only counts. It has to go
        // before the next answer, or PopupCount() would be 2 there and Popup() would return the
        // old window.
        Clear();
    }
    // Asking must not touch the file itself; replacing it is left to the action, and the one used
    // here writes nothing.
    EXPECT_EQ("old", testsupport::ReadDiskFile(Scenes() + "old.vxz"));
}

TEST_F(SavingTest, TheQuestionIsAtMost256WideAndCentredAndItsTooltipsNeedTheLanguage)
{
    app::App& app = *app::App::GetInstance();
    const Vec2 appSize = app.GetSize();
    app.SetSize(Vec2(800, 600));
    // A language of its own without the tooltips.
    Files()->CreateDirectories(Files()->GetLanguageDir());
    // Only one text is defined, so the tooltips have none in this language and must be left out
    // altogether.
    Files()->WriteTextFile(Files()->GetLanguageDir() + "Plain.cfg", "DoOverwrite = \"Yes\";");
    app::Language::GetInstance()->Load("Plain");
    // 120 wide letters without a space can't fit into 256 on one row, so the question has to wrap
    // even inside a word.
    const String path = Scenes() + String(120, 'w') + ".vxz";
    WriteFile(path, "old");
    app::AskOverwrite(path, [] {});
    ASSERT_EQ(1u, PopupCount());
    app::Window& window = Popup();
    EXPECT_LE(window.GetSize().x, 256);
    EXPECT_EQ(256, window.GetMaxSize().x);
    EXPECT_EQ(std::numeric_limits<math::real>::infinity(), window.GetMaxSize().y);
    const gui::TextBox& question = dynamic_cast<gui::TextBox&>(*window.GetChildren().at(1));
    EXPECT_GT(question.m_text->GetRowCount(), 1u);
    const Vec2 outer = window.GetOuterSize();
    // (400, 300) is the middle of the 800 x 600 application. With an outer size of 256 x 100, for
    // example, the window would have to be at (272, 250).
    EXPECT_EQ(Vec2(400, 300) - outer / 2, window.GetPosition());
    const gui::Component& row = *window.GetChildren().at(2);
    EXPECT_FALSE(row.GetChildren().at(0)->GetTooltip());
    EXPECT_FALSE(row.GetChildren().at(1)->GetTooltip());
    app.SetSize(appSize);
}

TEST_F(SavingTest, ASceneSaveSetsTheTextsWritesTheFileAndClosesTheMenus)
{
    const struct
    {
        const char* typed;
        const char* file;
        const char* title;
        bool archive;
    } rows[] = {
        {"bridge", "bridge.vxz", "bridge", true},
        {"Bridge.VXN", "Bridge.VXN", "Bridge", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed);
        // With the directory gone, no file from an earlier round can bring up the question, and
        // the save has to create the directory itself.
        std::filesystem::remove_all(Scenes());
        app::Scene& scene = *app::Scene::GetInstance();
        scene.RemoveAllEntities();
        AddBox();
        // A title that differs from both typed names shows that the save replaces it.
        SetFileInfo("before", "", "");
        app::ShowSaveDialog();
        const Dialog dialog = PopupDialog();
        dialog.Name().SetText(row.typed);
        dialog.Author().SetText("Ann");
        dialog.Description().SetText("long\nspan");
        // Started just before the click, so that the log holds the messages of this save alone.
        testsupport::LogCapture log;
        dialog.save->Click();

        const String path = Scenes() + row.file;
        EXPECT_EQ(row.title, scene.m_title.Get());
        EXPECT_EQ("Ann", scene.m_author.Get());
        EXPECT_EQ("long\nspan", scene.m_description.Get());
        const app::FileInfo& info = *app::FileInfo::GetInstance();
        EXPECT_EQ(row.title, info.m_title.Get());
        EXPECT_EQ("Ann", info.m_author.Get());
        EXPECT_EQ("long\nspan", info.m_description.Get());
        EXPECT_EQ(path, info.m_filePath);
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        const String text = testsupport::ReadDiskFile(path);
        if (row.archive)
        {
            // unzip -t reads the whole archive and checks its sums, so a zero exit code means more
            // than a file that merely starts like a zip.
            const testsupport::ProgramResult tested =
                testsupport::RunProgram({"unzip", "-t", path});
            EXPECT_EQ(0, tested.exitCode) << tested.output;
        }
        else
        {
            // Zip files begin with the letters PK. The .vxn file must not, and its script has to
            // be readable as it stands, with the call that adds the box.
            EXPECT_NE("PK", text.substr(0, 2));
            EXPECT_NE(String::npos, text.find("addBox"));
        }
        EXPECT_EQ(util::StringList{"Scene saved to " + path}, log.Texts({logging::LOG_STATUS}));
        EXPECT_EQ(util::StringList{}, log.Texts({logging::LOG_ERROR}));
        EXPECT_EQ(0u, PopupCount());

        app::ShowSaveDialog();
        EXPECT_EQ(row.title, PopupDialog().Name().GetText());
        Clear();
    }
}

TEST_F(SavingTest, AVexoletSaveChangesOnlyTheFileInformationsTexts)
{
    app::Scene& scene = *app::Scene::GetInstance();
    // The scene's texts and file path get values unlike those typed below, so that any of them
    // overwritten by the Vexolet save would show.
    scene.m_title = "scene";
    scene.m_author = "Bo";
    scene.m_description = "whole";
    app::FileInfo::GetInstance()->m_filePath = "scenes/whole.vxz";
    const util::SharedPtr<app::BoxEntity> box = AddBox();
    const app::GroupPtr group(new app::Group("parts"));
    group->Add(box);
    app::MakeSaveVexoletMenu(group);
    const Dialog dialog = PopupDialog();
    dialog.Name().SetText("car");
    dialog.Author().SetText("Ann");
    dialog.Description().SetText("wheels");
    testsupport::LogCapture log;
    // Enter in the name field, as the dialog's keys come.
    Press(SDLK_RETURN);

    const String path = Vexolets() + "car.vxz";
    const testsupport::ProgramResult tested = testsupport::RunProgram({"unzip", "-t", path});
    EXPECT_EQ(0, tested.exitCode) << tested.output;
    EXPECT_EQ(util::StringList{"Vexolet saved to " + path}, log.Texts({logging::LOG_STATUS}));
    const app::FileInfo& info = *app::FileInfo::GetInstance();
    EXPECT_EQ("car", info.m_title.Get());
    EXPECT_EQ("Ann", info.m_author.Get());
    EXPECT_EQ("wheels", info.m_description.Get());
    // The path still names the scene's file: saving a part of the scene must not change which file
    // the scene belongs to.
    EXPECT_EQ("scenes/whole.vxz", info.m_filePath);
    EXPECT_EQ("scene", scene.m_title.Get());
    EXPECT_EQ("Bo", scene.m_author.Get());
    EXPECT_EQ("whole", scene.m_description.Get());
    EXPECT_EQ(0u, PopupCount());
}

// A failed write leaves the question open for another try and the old file as it was; the
// texts set before the write keep their new values.
TEST_F(SavingTest, AFailedWriteIsReportedAndTheQuestionStaysForAnotherTry)
{
    const app::GroupPtr group(new app::Group("parts"));
    const struct
    {
        const char* kind;
        String path;
        // Calls the handler that a dialog's Save leads to, without opening the dialog, so the
        // question is the only pop-up. The second row's closure holds the group by value and keeps
        // it alive.
        std::function<void()> save;
        const char* error;
        const char* status;
    } rows[] = {
        {"scene", Scenes() + "kept.vxn", [] { app::OnSaveSceneDialog("kept.vxn", "Ann", "new"); },
         "An error occurred while saving scene:", "Scene saved to "},
        {"vexolet", Vexolets() + "kept.vxn",
         [group] { app::OnSaveVexoletDialog(group, "kept.vxn", "Ann", "new"); },
         "An error occurred while saving vexolet:", "Vexolet saved to "},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.kind);
        // Emptied for each row, as both end with the title "kept"; a value left from the first row
        // would let the second pass without setting it.
        SetFileInfo("", "", "");
        // The old file is what brings up the question, so it has to exist before save() runs. The
        // block is in place by then as well, so that the first "y" already meets it.
        WriteFile(row.path, "old");
        const String block = BlockWrites(row.path);
        row.save();
        ASSERT_EQ(1u, PopupCount());
        // Held so that the comparison of addresses below proves it is the same window: without an
        // owner, a new question could be created at the address of a destroyed one.
        const app::WindowPtr question(&Popup());
        // The second round shows that a failure leaves nothing behind that would hinder or change
        // another try.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            // A new capture for each attempt, or the search below would find the error of the
            // first attempt again.
            testsupport::LogCapture log;
            PressAtApp('y');
            const std::vector<testsupport::LogCapture::Entry>& entries = log.Entries();
            const auto error =
                std::find_if(entries.begin(), entries.end(),
                             [](const auto& entry) { return entry.level == logging::LOG_ERROR; });
            ASSERT_NE(entries.end(), error) << attempt;
            const String prefix = row.error;
            ASSERT_EQ(prefix, error->text.substr(0, prefix.size())) << attempt;
            const String what = error->text.substr(prefix.size());
            EXPECT_FALSE(what.empty()) << attempt;
            // The message follows the prefix's colon directly. An empty message counts as a space
            // here, so it fails this check as well instead of reading past the end.
            EXPECT_NE(' ', what.empty() ? ' ' : what[0]) << attempt;
            // The warning is the entry right before the error, so there has to be one before error
            // - 1 is read.
            ASSERT_NE(entries.begin(), error) << attempt;
            EXPECT_EQ(logging::LOG_WARNING, (error - 1)->level) << attempt;
            // Only the start is compared, as other text follows it. "Caught exception: " has 18
            // characters and ", " has 2, hence the 20: a message of 30 characters compares the
            // first 50.
            EXPECT_EQ("Caught exception: " + what + ", ",
                      (error - 1)->text.substr(0, what.size() + 20))
                << attempt;
            EXPECT_TRUE(log.Texts({logging::LOG_STATUS}).empty()) << attempt;
            ASSERT_EQ(1u, PopupCount()) << attempt;
            EXPECT_EQ(question.Get(), &Popup()) << attempt;
            EXPECT_EQ("old", testsupport::ReadDiskFile(row.path)) << attempt;
            EXPECT_EQ("kept", app::FileInfo::GetInstance()->m_title.Get()) << attempt;
        }
        // Once the write can go through, the same question saves.
        std::filesystem::remove_all(block);
        // Hides nothing of the attempts above, whose captures ended with the loop, and collects
        // only the entries of the save that succeeds.
        testsupport::LogCapture log;
        PressAtApp('y');
        EXPECT_EQ(util::StringList{row.status + row.path}, log.Texts({logging::LOG_STATUS}));
        EXPECT_NE("old", testsupport::ReadDiskFile(row.path));
        EXPECT_EQ(0u, PopupCount());
    }
}

} // namespace
