/*
 * Checks the File menu from its entry table down to the pages, dialogs and language list that its
 * entries open. Each test builds the menu or a dialog through the app's own functions, clicks real
 * components and compares texts, positions and pop-ups. Web links are checked end to end: a shell
 * script placed first on PATH takes the place of the system's opener, writes its arguments to a
 * file, and Recorded() waits for that file and removes it. PATH and the web pages are process-wide
 * state, so SetUp saves them before changing them and TearDown puts them back.
 */
#include "IconControlsFixture.h"

#include "app/base/Meta.h"
#include "app/base/Settings.h"
#include "app/widgets/FileMenu.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/InfoLabel.h"
#include "app/widgets/Menu.h"
#include "app/widgets/TitleBar.h"
#include "app/widgets/WebPages.h"
#include "app/widgets/Widget.h"
#include "app/widgets/Window.h"
#include "gui/components/Label.h"
#include "rendering/PNGManager.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace filemenutest
{

using math::Vec2;
using util::String;

// The position matters as much as the name: child i of a full menu is compared with kKeys[i], and
// the tests also reach entries by bare index, such as 0 and 1 for the dialogs and 5 for the
// language entry. Moving a key means changing those indices, kDots and the numbered rows below.
const char* const kKeys[] = {
    "SaveSceneButton", "LoadSceneButton", "ClearScene", "NewScene",   "EraseWater",
    "ChangeLanguage",  "ZoomToScene",     "ResetView",  "InfoButton", "ToggleFullscreen",
    "FindMoreScenes",  "CheckForUpdates", "BuyProduct", "Exit"};
// Parallel to kKeys: true where the label ends in "...". Indices 0, 1 and 10 to 12 are true, the
// save, load and three web entries.
const bool kDots[] = {true,  true,  false, false, false, false, false,
                      false, false, false, true,  true,  true,  false};

// Filled by position: the page for more scenes, the update page, then the product page. The three
// differ, so a link that opens the wrong one shows up.
const app::WebPages kTestPages = {"https://scenes.vexo.example/", "https://vexo.example/update",
                                  "https://vexo.example/"};

// The English texts and the File menu's pictures; a stand-in opener first on PATH that writes
// its arguments, one a line, to a file; the test's web addresses. Level, "trapUser", the
// addresses, PATH and the language are given back.
class FileMenuTest : public apptest::IconControlsTest
{
protected:
    void SetUp() override
    {
        IconControlsTest::SetUp();
        CopyTextures({"save", "open", "clear", "new", "erasewater", "blank", "zoom2scene", "center",
                      "info", "fullscreen", "url", "exit"});
        m_pages = app::GetWebPages();
        app::GetWebPages() = kTestPages;
        // The record lies in the same scratch directory as the opener, so both the script's
        // temporary file and its final name are on one file system.
        m_record = m_bin / "arguments";
        const String opener = m_bin / "xdg-open";
        // The script writes to a ".part" file and then renames it, so a reader polling for the
        // final name can't find it half written. The first line is the argument count, then each
        // argument follows on its own line. The stream is a temporary and closes at the end of
        // this statement, before the script can be run.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << m_record
                              << ".part'\n/bin/mv '" << m_record << ".part' '" << m_record << "'\n";
        // A file made by a stream has no execute permission, and without it the search along PATH
        // would pass the script over.
        chmod(opener.c_str(), 0755);
        // Copied before PATH is changed, since setenv may invalidate what getenv returned. The old
        // path stays behind the scratch directory, so other programs are still found by name.
        m_path = std::getenv("PATH");
        UsePath(m_bin.Path() + ":" + m_path);
    }
    void TearDown() override
    {
        // The test's own changes are undone while the fixture below is still up; its TearDown
        // comes last, the reverse of SetUp.
        UsePath(m_path);
        app::GetWebPages() = m_pages;
        GUI().FindVariable("trapUser")->ResetToDefault();
        app::GetSettings().GetLanguageAttrib()->ResetToDefault();
        IconControlsTest::TearDown();
    }

    // The last argument makes setenv overwrite the present value; with 0 a PATH that exists would
    // stay as it is. Programs started later inherit the change.
    static void UsePath(const String& path) { setenv("PATH", path.c_str(), 1); }
    static void Run(const String& code) { script::Parser::GetInstance()->ExecuteCode(code); }
    // Goes through the script parser, as a scene script would: level 3 untrapped runs
    // "App.GUI.level = 3" and then "App.GUI.trapUser = false".
    static void SetLevels(int level, bool trapped)
    {
        Run("App.GUI.level = " + std::to_string(level));
        Run(String("App.GUI.trapUser = ") + (trapped ? "true" : "false"));
    }
    // The File window opened as the menu bar opens it.
    static app::WidgetPtr OpenFile()
    {
        // "FileTitle" is the key of the translated title, "File" the name by which the tests find
        // the window again.
        const app::WidgetPtr file =
            app::Widget::CreateTranslated("FileTitle", "File", app::GroupPtr());
        GUI().AddWindow(file);
        return file;
    }
    static String Label(const char* key, bool dots) { return T(key) + (dots ? "..." : ""); }
    // The opener's arguments once it has written them; empty after ten seconds without.
    String Recorded() const
    {
        // The opener is a process of its own and may still be running when the call that started
        // it returns, hence the polling: 1000 rounds of 10 ms.
        for (int i = 0; i < 1000 && access(m_record.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const String text = testsupport::ReadDiskFile(m_record);
        // Without this the next call would find the old record at once and return the previous
        // link's address. Removing a file that isn't there is no error.
        std::filesystem::remove(m_record);
        return text;
    }

    testsupport::ScratchDir m_bin;
    String m_record;
    String m_path;
    app::WebPages m_pages;
};

// The entries each setting shows, in the table's order; an empty address hides its entry.
TEST_F(FileMenuTest, TheEntriesFollowLevelTrapAndAddresses)
{
    // Entries are numbered from 1. Level 1 gives 1 to 5 and 10 to 14, level 2 adds 6 to 8 and
    // level 3 adds 9; trapping the user takes 10 to 14 away, and the row without addresses lacks
    // 11 to 13.
    const struct
    {
        int level;
        bool trapped;
        bool addresses;
        std::vector<int> entries;
    } rows[] = {
        {1, false, true, {1, 2, 3, 4, 5, 10, 11, 12, 13, 14}},
        {2, false, true, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}},
        {3, false, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {3, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, true, true, {1, 2, 3, 4, 5}},
        {3, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14}},
    };
    for (const auto& row : rows)
    {
        // Each row sets pages, level and trap before its menu is made, so no row leans on what the
        // one before left behind.
        app::GetWebPages() = row.addresses ? kTestPages : app::kShippedWebPages;
        SetLevels(row.level, row.trapped);
        std::vector<String> expected;
        // Entry 6 becomes index 5, "ChangeLanguage", whose label has no dots.
        for (int entry : row.entries)
            expected.push_back(Label(kKeys[entry - 1], kDots[entry - 1]));
        const gui::ComponentPtr body = app::MakeFileMenu(app::GroupPtr());
        EXPECT_EQ(expected, EntryTexts(*body)) << "level " << row.level << ", trapped "
                                               << row.trapped << ", addresses " << row.addresses;
    }
}

// "Exit" in red, the rest white; the tooltips of the bare keys; the language entry a menu.
TEST_F(FileMenuTest, TheEntriesLooks)
{
    // With the test's addresses from SetUp this setting shows every entry, so child i belongs to
    // kKeys[i].
    SetLevels(3, false);
    const gui::ComponentPtr body = app::MakeFileMenu(app::GroupPtr());
    const gui::ComponentList& entries = body->GetChildren();
    // Must stop the test on a mismatch: the loop runs over the children and would read past kKeys
    // if there were more.
    ASSERT_EQ(14u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const String key = kKeys[i];
        if (key == "ChangeLanguage")
        {
            EXPECT_TRUE(dynamic_cast<app::Menu*>(entries[i].Get()));
            EXPECT_EQ("(none)", TooltipOf(*entries[i]));
            continue;
        }
        ASSERT_TRUE(dynamic_cast<app::IconButton*>(entries[i].Get())) << key;
        // Child 1 of an icon entry carries the text and its colour.
        EXPECT_EQ(key == "Exit" ? math::Vec4(1, 0, 0, 1) : math::Vec4(1, 1, 1, 1),
                  entries[i]->GetChildren().at(1)->GetTextStyle().color)
            << key;
        EXPECT_EQ(T((key + "_Tooltip").c_str()), TooltipOf(*entries[i])) << key;
    }
}

// Every icon entry but those that end the program or change the video mode: the File window
// is gone at once; its own action ran first, while the window was still there.
TEST_F(FileMenuTest, EachEntryRemovesTheFileWindowAfterItsAction)
{
    SetLevels(3, false);
    // The history's change is the clear's and the new scene's own step.
    std::vector<String> openDuringStep;
    // Declared after the vector that the callback writes to, so this pointer is released first
    // when the test ends.
    const gui::ComponentPtr owner(new gui::Component(gui::LayoutPtr()));
    History().GetChangeCallbacks().Add(util::CallbackPtr(new util::Callback(
        [&] { openDuringStep.push_back(GUI().FindWidget("File") ? "open" : "gone"); },
        owner.Get())));
    for (size_t i = 0; i < std::size(kKeys); ++i)
    {
        const String key = kKeys[i];
        if (key == "ChangeLanguage" || key == "Exit" || key == "ToggleFullscreen")
            continue;
        // Steps noted during the previous entry must not count for this one.
        openDuringStep.clear();
        AddedBoxGroup();
        const app::WidgetPtr file = OpenFile();
        // The cast to a reference throws if the child is no button, which fails the test instead
        // of clicking nothing.
        auto& entry = dynamic_cast<gui::AbstractButton&>(*file->GetBody()->GetChildren().at(i));
        entry.Click();
        EXPECT_FALSE(GUI().FindWidget("File")) << key;
        if (key == "ClearScene" || key == "NewScene")
        {
            // The next check compares with a list of the same length, so an empty list would pass
            // it; this one proves that a step was seen at all. Two steps, for example, must give
            // "open" twice.
            EXPECT_FALSE(openDuringStep.empty()) << key;
            EXPECT_EQ(std::vector<String>(openDuringStep.size(), "open"), openDuringStep) << key;
        }
        if (key == "FindMoreScenes" || key == "CheckForUpdates" || key == "BuyProduct")
        {
            // Reading also removes the record, so each link has to produce its own.
            EXPECT_NE("", Recorded()) << key;
        }
        Clear();
    }

    // The language entry only opens its list beside itself.
    const app::WidgetPtr file = OpenFile();
    // Index 5 is "ChangeLanguage", left out of the loop because its click must keep the File
    // window.
    auto& languages = dynamic_cast<app::Menu&>(*file->GetBody()->GetChildren().at(5));
    languages.Click();
    EXPECT_EQ(file, GUI().FindWidget("File"));
    EXPECT_TRUE(languages.IsOpen());
}

// The save and load dialogs: windows with close buttons beside the pointer, the one pop-up.
TEST_F(FileMenuTest, TheDialogsOpenAsThePopupAtThePointer)
{
    // Indices from 0 here, unlike the numbers in the table of entries above.
    const struct
    {
        size_t entry;
        const char* title;
    } rows[] = {{0, "SaveAsWhat"}, {1, "LoadSceneMenu"}};
    for (const auto& row : rows)
    {
        // An earlier pop-up is put up first; finding just one afterwards shows that the dialog
        // replaced it.
        GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        // Click() is called directly and moves no pointer, so the position has to be set here. The
        // dialog is expected two to the right of it, at (32, 40).
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(30, 40), Vec2()));
        const app::WidgetPtr file = OpenFile();
        dynamic_cast<gui::AbstractButton&>(*file->GetBody()->GetChildren().at(row.entry)).Click();
        const gui::ComponentList& popups = GUI().GetPopupLayer()->GetChildren();
        ASSERT_EQ(1u, popups.size()) << row.title;
        const auto* window = dynamic_cast<const app::Window*>(popups[0].Get());
        ASSERT_TRUE(window) << row.title;
        EXPECT_EQ(T(row.title), window->GetTitle());
        EXPECT_EQ(1u, window->GetTitleBar()->GetButtons()->GetChildren().size()) << row.title;
        EXPECT_EQ(Vec2(32, 40), window->GetPosition()) << row.title;
        Clear();
    }
}

// A flag picture of the size for a language file of the name.
void WriteFlag(const String& dir, const String& name, uint32_t width, uint32_t height)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(width, height));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image->GetPixels()(x, y) = rendering::ImageRGBA32::Pixel(200, 40, 40, 255);
    // The name is appended to the directory as it stands, so the directory must end in a
    // separator. The picture shares its stem with the language's ".cfg" file.
    rendering::PNGManager::GetInstance()->SaveImage(image, true, dir + name + ".png");
}

// Flags 16 high and at most 32 wide, the labels in one column, the names as the files have
// them in the directory's order; ".cfg" alone names nothing.
TEST_F(FileMenuTest, TheLanguageListShowsEveryLanguageFile)
{
    const String dir = Files()->GetLanguageDir();
    // The height decides the scale and the width is then capped. "Tall", 16 by 32, is halved to 8
    // by 16; "Wide", 64 by 16, already has the height and is only limited to 32.
    const struct
    {
        const char* name;
        uint32_t width, height;
        Vec2 icon;
    } flags[] = {
        {"English", 32, 16, Vec2(32, 16)},
        {"Wide", 64, 16, Vec2(32, 16)},
        {"Tall", 16, 32, Vec2(8, 16)},
    };
    for (const auto& flag : flags)
    {
        // The English file stays as it is; only the other two are written.
        if (String(flag.name) != "English")
            Files()->WriteTextFile(dir + flag.name + ".cfg", "Exit = \"Quit\";\n");
        WriteFlag(dir, flag.name, flag.width, flag.height);
    }
    // Matches "*.cfg" but has nothing before the extension. If the list took it in, the count
    // below would be one too high.
    Files()->WriteTextFile(dir + ".cfg", "");
    // The expected order comes from the same directory listing, not from the table, because a
    // listing need not be sorted. Cutting four characters turns "Wide.cfg" into "Wide".
    std::vector<String> order;
    for (const String& file : Files()->GetFiles(dir, "*.cfg"))
        if (file != ".cfg")
            order.push_back(file.substr(0, file.size() - 4));

    const gui::ComponentPtr list = app::MakeLanguageMenu();
    const gui::ComponentList& entries = list->GetChildren();
    // One more than the languages, for the entry about further translations at the end.
    ASSERT_EQ(order.size() + 1, entries.size());
    EXPECT_EQ(T("MoreTranslations"), Text(*entries.back()));
    const math::real labelX = entries[0]->GetChildren().at(2)->GetPosition().x;
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(order[i], Text(*entries[i]->GetChildren().at(2)));
        // Looked up by name since the directory's order may differ from the table's. A language
        // file without a row here stops the test before the pointer is used.
        const auto* flag = std::find_if(std::begin(flags), std::end(flags),
                                        [&](const auto& f) { return order[i] == f.name; });
        ASSERT_NE(std::end(flags), flag) << order[i];
        EXPECT_EQ(flag->icon, entries[i]->GetChildren().at(0)->GetOuterSize()) << order[i];
        // Icons are 32 or 8 wide, yet each label must start where the first one does.
        EXPECT_FLOAT_EQ(labelX, entries[i]->GetChildren().at(2)->GetPosition().x) << order[i];
    }
}

// The language in force changes nothing, another one loads; both close the menus.
TEST_F(FileMenuTest, ChoosingALanguageSetsItAndClosesTheMenus)
{
    const String dir = Files()->GetLanguageDir();
    Files()->WriteTextFile(dir + "Other.cfg", "Exit = \"Quit\";\n");
    const gui::ComponentPtr list = app::MakeLanguageMenu();
    int changes = 0;
    // Counts the changes from here on. TearDown resets the language after this counter is gone, so
    // the callback must not outlast the list, which is given as its owner.
    app::GetSettings().GetLanguageAttrib()->AddCallback(
        util::CallbackPtr(new util::Callback([&changes] { ++changes; }, list.Get())));
    const auto entry = [&](const String& name) -> gui::AbstractButton&
    {
        // The count of three is tested before child 2 is read, since the closing entry need not be
        // built like a language's.
        for (const gui::ComponentPtr& child : list->GetChildren())
            if (child->GetChildren().size() == 3 && Text(*child->GetChildren()[2]) == name)
                return dynamic_cast<gui::AbstractButton&>(*child);
        // There is no button to return a reference to, so a missing name ends the test here.
        throw std::runtime_error("no entry " + name);
    };
    // The counts are running totals and the order matters: "English" is in force at first and adds
    // nothing, then "Other" brings the total to 1.
    const struct
    {
        const char* name;
        int changes;
    } rows[] = {{"English", 0}, {"Other", 1}};
    for (const auto& row : rows)
    {
        // A pop-up to be closed, so that the empty layer afterwards is the click's doing, even
        // when the language stays the same.
        GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        entry(row.name).Click();
        EXPECT_EQ(row.changes, changes) << row.name;
        EXPECT_EQ(row.name, app::Language::GetInstance()->GetName());
        EXPECT_TRUE(GUI().GetPopupLayer()->GetChildren().empty()) << row.name;
    }

    // Comes last because the clicks above need the files. With no directory to list, the menu
    // still holds one child, a plain label.
    std::filesystem::remove_all(dir);
    const gui::ComponentPtr none = app::MakeLanguageMenu();
    ASSERT_EQ(1u, none->GetChildren().size());
    EXPECT_TRUE(dynamic_cast<gui::Label*>(none->GetChildren()[0].Get()));
}

// One function does both: the first call puts up the window named "SimInfo", the second finds it
// there and takes it away.
TEST_F(FileMenuTest, TheInformationToggleOpensAndRemovesTheStatusWindow)
{
    app::ToggleSimInfo();
    const app::WidgetPtr info = GUI().FindWidget("SimInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(Vec2(0, 92), info->GetPosition());
    EXPECT_EQ(T("InfoTitle"), info->GetTitle());
    EXPECT_TRUE(dynamic_cast<app::InfoLabel*>(info->GetBody().Get()));
    app::ToggleSimInfo();
    EXPECT_FALSE(GUI().FindWidget("SimInfo"));
}

// Each link opens its address with the query straight after it and closes the menus.
TEST_F(FileMenuTest, TheLinksOpenTheirPagesWithTheQuery)
{
    // The version is taken from the program, so a new release needs no change here; the language
    // is the one in force at the start.
    const String query =
        "?os=Linux&version=" + app::Meta::GetInstance()->GetVersion() + "&language=English";
    EXPECT_EQ(query, app::MakeWebQuery());
    const struct
    {
        void (*open)();
        String address;
    } rows[] = {
        {&app::OpenFindMoreScenesPage, "https://scenes.vexo.example/"},
        {&app::OpenUpdatePage, "https://vexo.example/update"},
        {&app::OpenProductPage, "https://vexo.example/"},
    };
    for (const auto& row : rows)
    {
        GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        row.open();
        EXPECT_TRUE(GUI().GetPopupLayer()->GetChildren().empty()) << row.address;
        // The leading "1" is the argument count: address and query must reach the opener as a
        // single argument, not split at "?" or "&".
        EXPECT_EQ("1\n" + row.address + query + "\n", Recorded());
    }
}

// Values that would end the query or add parameters read back whole; nothing runs them.
TEST_F(FileMenuTest, TheQueryValuesAreEncoded)
{
    const String dir = Files()->GetLanguageDir();
    // The opener runs in the test's directory: a shell would make the file there.
    const String names[] = {"a&b #c", "$(touch pwned)", "x=y+z%20"};
    // The names cover characters with a meaning in a query or a shell: "&" starts a parameter, "#"
    // a fragment, "+" reads back as a space, and "%20" would too if the percent sign were not
    // encoded itself.
    for (const String& name : names)
    {
        Files()->WriteTextFile(dir + name + ".cfg", "Exit = \"Quit\";\n");
        app::Language::GetInstance()->Load(name);
        // If the load had not taken effect, the query would carry the previous name and the rest
        // would test nothing new.
        ASSERT_EQ(name, app::Language::GetInstance()->GetName());
        app::OpenProductPage();
        String url = Recorded();
        ASSERT_EQ("1\n", url.substr(0, 2)) << name;
        // Drops the count line, two characters, and the final newline: three in all.
        url = url.substr(2, url.size() - 3);
        // Python's URL parser serves as an independent reader. It prints the sorted parameter
        // names as well as the values, so an extra parameter would show.
        const testsupport::ProgramResult parsed =
            testsupport::RunProgram({"python3", "-c",
                                     "import sys, urllib.parse as p\n"
                                     "q = p.parse_qs(p.urlsplit(sys.argv[1]).query)\n"
                                     "print(sorted(q), q['os'], q['version'], q['language'])",
                                     url});
        // Python prints strings in single quotes; the names hold no quote or backslash, so they
        // appear unchanged between them.
        EXPECT_EQ("['language', 'os', 'version'] ['Linux'] ['" +
                      app::Meta::GetInstance()->GetVersion() + "'] ['" + name + "']\n",
                  parsed.output)
            << url;
    }
    // Looked for both in the current directory and in the test's working directory, the places
    // where a shell run by the opener could have made it.
    EXPECT_NE(0, access("pwned", F_OK));
    EXPECT_NE(0, access((WorkDir() + "pwned").c_str(), F_OK));
    // The signs, the space and the slash become their hexadecimal codes while letters stay: "$" is
    // 24, "(" is 28, the space 20 and "/" 2F.
    EXPECT_EQ("%24%28touch%20%2F", app::PercentEncode("$(touch /"));
}

// An empty directory becomes the whole PATH, so neither the script from SetUp nor a real opener
// can be found. The menus must close even though the page did not open.
TEST_F(FileMenuTest, WithoutAnOpenerTheFailureIsLoggedAndTheMenusClose)
{
    testsupport::ScratchDir empty;
    UsePath(empty.Path());
    GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
    // Set up before the call, so that the message is caught.
    testsupport::LogCapture log;
    app::OpenUpdatePage();
    EXPECT_TRUE(log.Contains("Failed to open URL"));
    EXPECT_TRUE(GUI().GetPopupLayer()->GetChildren().empty());
}

// Besides not being in editing now, the box must not enter it later, so the switches for starting
// by click and by drag are checked too.
TEST_F(FileMenuTest, TheAboutTextIsReadOnly)
{
    const util::SharedPtr<gui::TextBox> about = app::MakeAboutTextBox();
    EXPECT_EQ(app::Language::GetInstance()->GetAboutText(), about->GetText());
    EXPECT_FALSE(about->IsEditing());
    EXPECT_FALSE(about->m_editOnClick);
    EXPECT_FALSE(about->m_editOnDrag);
}

} // namespace filemenutest
