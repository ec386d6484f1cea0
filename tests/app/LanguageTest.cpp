#include "LanguageFixture.h"
#include "app/base/Meta.h"
#include "gui/Font.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

using LanguageTest = apptest::LanguageFixture;
using util::String;

const char* const kEnglish = "OnlyEnglish = \"english only\";\n"
                             "Both = \"english both\";\n";

// The other language of most tests: a font of its own, a tooltip and the statements that
// are no plain texts.
const char* const kTest = "Both = \"test both\";\n"
                          "Both_Tooltip = \"a tooltip\";\n"
                          "Font = \"fixedsys\";\n"
                          "Twice = \"first\";\n"
                          "Twice = \"second\";\n"
                          "a.b = \"dotted\";\n"
                          "Number = 3;\n"
                          "After = \"after the failure\";\n"
                          "App.lineWidth = \"9\";\n"
                          "touch();\n"
                          "Joined = \"con\" + \"cat\";\n";

String FontReload()
{
    return "Reloading " + String(typeid(gui::Font).name());
}

// Lookups take the language's text, then the English one, then the key in brackets; only
// the last is reported. Loading evaluates the right sides of assignments and nothing else.
TEST_F(LanguageTest, LookupsTakeTheLanguageThenEnglishThenTheKey)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", kTest);
    Run("touched = 0; touch = ()=>{touched = 1}");
    Run("touch()");
    ASSERT_EQ("1", Run("touched"));
    Run("touched = 0");

    Tables().Load("Test");
    EXPECT_TRUE(m_log.Contains("Error in language file Test: Not a string"));
    EXPECT_EQ("0", Run("touched"));
    EXPECT_EQ("3", Run("App.lineWidth"));
    EXPECT_EQ("Test", Tables().GetName());

    struct Row
    {
        const char* key;
        const char* text;
        const char* warning;
    } rows[] = {
        {"", "", nullptr},
        {"OnlyEnglish", "english only", nullptr},
        {"Both", "test both", nullptr},
        {"Twice", "second", nullptr},
        {"a.b", "dotted", nullptr},
        {"Joined", "concat", nullptr},
        {"After", "after the failure", nullptr},
        {"App.lineWidth", "9", nullptr},
        {"both", "[both]", "English and Test translation missing for both"},
        {"Number", "[Number]", "English and Test translation missing for Number"},
        {"touch", "[touch]", "English and Test translation missing for touch"},
    };
    for (const Row& row : rows)
    {
        m_log.Clear();
        EXPECT_EQ(row.text, Tables().Translate(row.key)) << row.key;
        const util::StringList expected =
            row.warning ? util::StringList{row.warning} : util::StringList();
        EXPECT_EQ(expected, Warnings()) << row.key;
    }
    EXPECT_TRUE(Tables().HasTranslation("Both"));
    EXPECT_FALSE(Tables().HasTranslation("OnlyEnglish"));
    EXPECT_FALSE(Tables().HasTranslation(""));
}

// The reports name every key one language has and the other lacks, all lacking ones first;
// the font and the tooltips are a language's own affair in any letter case.
TEST_F(LanguageTest, TheReportsNameLackingKeysThenAddedOnes)
{
    Write("English.cfg", "Font = \"e\"; Shared = \"s\"; GoneA = \"a\"; GoneB = \"b\";"
                         "Help_Tooltip = \"t\"; Other_tooltip = \"t\";");
    Write("Test.cfg", "Shared = \"s\"; FONT = \"f\"; x_TOOLTIP = \"t\"; ExtraA = \"1\";"
                      "ExtraB = \"2\";");
    Tables();
    m_log.Clear();
    Tables().Load("Test");

    const util::StringList warnings = Warnings();
    const auto firstAdded =
        std::find_if(warnings.begin(), warnings.end(),
                     [](const String& w) { return !util::StartsWith(w, "Missing "); });
    const std::set<String> lacking(warnings.begin(), firstAdded);
    const std::set<String> added(firstAdded, warnings.end());
    EXPECT_EQ((std::set<String>{"Missing Test translation for GoneA",
                                "Missing Test translation for GoneB"}),
              lacking);
    EXPECT_EQ((std::set<String>{"Test had \"ExtraA\" which was not found in the english original",
                                "Test had \"ExtraB\" which was not found in the english original"}),
              added);

    // Back to the unchanged English file: the same table, nothing to report.
    m_log.Clear();
    Tables().Load("English");
    EXPECT_EQ(util::StringList(), Warnings());
    EXPECT_EQ("English", Tables().GetName());
    EXPECT_TRUE(Tables().HasTranslation("GoneA"));
}

// The first load has nothing to compare with: an empty English file loads without a word,
// and so does every language after it.
TEST_F(LanguageTest, AnEmptyEnglishFileLoadsWithoutReports)
{
    Write("English.cfg", "");
    Write("Test.cfg", "A = \"a\";");
    Tables();
    EXPECT_EQ(util::StringList(), Warnings());
    EXPECT_EQ("English", Tables().GetName());

    Tables().Load("Test");
    EXPECT_EQ(util::StringList(), Warnings());
    EXPECT_EQ("a", Tables().Translate("A"));
}

// Without an English file there is no name and no fallback: every key shows bracketed.
TEST_F(LanguageTest, WithoutEnglishEveryKeyIsBracketed)
{
    Write("Test.cfg", "A = \"a\";");
    Tables();
    EXPECT_EQ(util::StringList{"Error loading language English: Failed to open file \"" + Dir() +
                               "English.cfg\": No such file or directory"},
              Warnings());
    EXPECT_EQ("", Tables().GetName());
    m_log.Clear();
    EXPECT_EQ("[k]", Tables().Translate("k"));
    EXPECT_EQ(util::StringList{"English and  translation missing for k"}, Warnings());

    m_log.Clear();
    Tables().Load("Test");
    EXPECT_EQ(util::StringList(), Warnings());
    EXPECT_EQ("a", Tables().Translate("A"));
}

// A load that fails keeps every text, tooltip, font and the name of the language in use,
// and reloads no font. A name that is no plain file name is never read.
TEST_F(LanguageTest, AFailedLoadKeepsTheLanguageInUse)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", kTest);
    Write("Broken.cfg", "Both = \"broken\"; Font = \"arial_black\"; ) (");
    Files()->CreateDirectories(Dir() + "sub");
    Write("sub/x.cfg", "Both = \"escaped\";");
    Files()->WriteTextFile(Files()->GetDataDir() + "x.cfg", "Both = \"escaped\";");
    Tables().Load("Test");

    struct Row
    {
        const char* what;
        const char* name;
        String warning;
    } rows[] = {
        {"a missing file", "Nope",
         "Error loading language Nope: Failed to open file \"" + Dir() +
             "Nope.cfg\": No such file or directory"},
        {"a file that does not parse", "Broken", "Failed to load language Broken"},
        {"a name leading out", "../x", "Error loading language ../x: Bad language name"},
        {"a name with a folder", "sub/x", "Error loading language sub/x: Bad language name"},
        {"a backslash", "sub\\x", "Error loading language sub\\x: Bad language name"},
        {"no name", "", "Error loading language : Bad language name"},
    };
    for (const Row& row : rows)
    {
        m_log.Clear();
        Tables().Load(row.name);
        EXPECT_TRUE(m_log.Contains(row.warning)) << row.what;
        EXPECT_FALSE(m_log.Contains(FontReload())) << row.what;
        EXPECT_EQ("Test", Tables().GetName()) << row.what;
        EXPECT_EQ("test both", Tables().Translate("Both")) << row.what;
        EXPECT_TRUE(Tables().HasTranslation("Both_Tooltip")) << row.what;
        EXPECT_EQ("fixedsys", Tables().Translate("Font")) << row.what;
    }
}

// Setting "App.language" loads the language and then rebuilds the windows, once for each
// change; the fonts are reloaded after a load that worked, and only then.
TEST_F(LanguageTest, SettingTheLanguageLoadsItThenRebuildsTheGUI)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", kTest);
    Tables();
    app::AppGUI& appGUI = app::App::GetInstance()->GetGUI();

    struct Row
    {
        const char* name;
        bool changes;
        bool loads;
    } rows[] = {
        {"Test", true, true},
        {"Test", false, false},
        {"Nope", true, false},
        {"English", true, true},
    };
    for (const Row& row : rows)
    {
        // The rebuilds counted when the load announces itself.
        struct Recorder
        {
            const app::AppGUI& gui;
            std::vector<std::pair<String, int>> lines;
            static void Record(void* self, logging::LogLevel, const String& text)
            {
                Recorder& recorder = *static_cast<Recorder*>(self);
                recorder.lines.emplace_back(text, recorder.gui.GetRebuildCount());
            }
        } recorder{appGUI, {}};
        const int before = appGUI.GetRebuildCount();
        logging::SetLogTap(&Recorder::Record, &recorder);
        Run(String("App.language = \"") + row.name + "\"");
        logging::SetLogTap(nullptr, nullptr);

        const String loading = String("Loading language ") + row.name + "...";
        std::vector<int> loads;
        bool reloadedAfterLoad = false;
        for (const auto& line : recorder.lines)
        {
            if (line.first == loading)
                loads.push_back(line.second);
            reloadedAfterLoad |= !loads.empty() && line.first == FontReload();
        }
        EXPECT_EQ(row.changes ? std::vector<int>{before} : std::vector<int>(), loads) << row.name;
        EXPECT_EQ(before + (row.changes ? 1 : 0), appGUI.GetRebuildCount()) << row.name;
        EXPECT_EQ(row.loads, reloadedAfterLoad) << row.name;
    }
    EXPECT_EQ("English", Tables().GetName());
}

// The help of the language "App" names, else the English help, else a built-in note, each
// missing file reported once; a language whose table cannot load may still have its help.
TEST_F(LanguageTest, TheHelpFallsBackToEnglishThenToTheBuiltInNote)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", kTest);
    Files()->WriteTextFile(Files()->GetDataDir() + "x_help.txt", "escaped help");
    const String builtIn =
        "WARNING: Language file missing (see console and Logfile.txt for details)\n\n"
        "Play around a bit, you'll figure it out. Ctrl-Z undos.";
    const auto missing = [](const String& name)
    { return "Missing help file: " + Dir() + name + "_help.txt"; };

    struct Row
    {
        const char* what;
        const char* language;
        std::vector<const char*> helpFiles;
        String text;
        util::StringList warnings;
    } rows[] = {
        {"its own help", "Test", {"Test", "English"}, "Test help", {}},
        {"a language without a table", "Nope", {"Nope", "English"}, "Nope help", {}},
        {"English in its place", "Test", {"English"}, "English help", {missing("Test")}},
        {"a name leading out", "../x", {"English"}, "English help", {missing("../x")}},
        {"no help at all", "Test", {}, builtIn, {missing("Test"), missing("English")}},
    };
    for (const Row& row : rows)
    {
        for (const char* name : {"Test", "Nope", "English"})
            Remove(String(name) + "_help.txt");
        for (const char* name : row.helpFiles)
            Write(String(name) + "_help.txt", String(name) + " help");
        Run(String("App.language = \"") + row.language + "\"");
        m_log.Clear();
        EXPECT_EQ(row.text, Tables().GetHelpText()) << row.what;
        EXPECT_EQ(row.warnings, Warnings()) << row.what;
    }
}

// The about text is the program's name and version over the language's own words.
TEST_F(LanguageTest, TheAboutTextFollowsTheProgramsName)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", "AboutText = \"All about it\";");
    const String name = app::Meta::GetInstance()->GetFullName();
    EXPECT_EQ("Vexo v", name.substr(0, 6));
    EXPECT_EQ(name + "\n[AboutText]", Tables().GetAboutText());
    Tables().Load("Test");
    EXPECT_EQ(name + "\nAll about it", Tables().GetAboutText());
}

// Once installed, every caller of the GUI's seam reads these tables.
TEST_F(LanguageTest, TheGUIReadsTheseTablesOnceInstalled)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", kTest);
    app::InstallTranslation();
    Tables().Load("Test");
    EXPECT_EQ("test both", gui::Translate("Both"));
    EXPECT_EQ("english only", gui::Translate("OnlyEnglish"));
    EXPECT_TRUE(gui::HasTranslation("Font"));
    EXPECT_FALSE(gui::HasTranslation("OnlyEnglish"));
}

// The GUI's font is the one a language names, from the moment the language is loaded.
TEST_F(LanguageTest, ALanguagesFontBecomesTheGUIFont)
{
    Write("English.cfg", kEnglish);
    Write("Test.cfg", kTest);
    // Fonts whose glyphs are all as wide as the font's number, so that a font tells which
    // files it came from.
    Files()->CreateDirectories(Files()->GetFontDir());
    for (const auto& font : {std::make_pair("arial_black", 7), std::make_pair("fixedsys", 3)})
    {
        const String path = Files()->GetFontDir() + font.first;
        Files()->WriteTextFile(path + ".raw", String(16 * 16, '\0'));
        Files()->WriteTextFile(path + ".dat", String(256, char(font.second)));
    }
    app::InstallTranslation();
    gui::LookAndFeel::s_instance = nullptr;
    const gui::FontProxy font = gui::LookAndFeel::GetInstance()->GetGUIFont();

    EXPECT_EQ(7, font->Get()->GetWidth('a'));
    Tables().Load("Test");
    EXPECT_EQ(3, font->Get()->GetWidth('a'));
    Tables().Load("English");
    EXPECT_EQ(7, font->Get()->GetWidth('a'));
    gui::LookAndFeel::s_instance = nullptr;
}

// The program's own English texts load without a report and hold every key that the code
// built so far asks for: the sliders' tooltips, the groups' descriptions, the names of the
// undo steps it records, the background menu's entries and the save dialogs' texts.
TEST_F(LanguageTest, TheShippedEnglishTextsHoldTheKeysInUse)
{
    for (const char* name : {"English.cfg", "English_help.txt"})
        std::filesystem::copy_file(String(VEXO_SOURCE_DIR) + "/data/language/" + name,
                                   Dir() + name);
    Tables();
    EXPECT_EQ(util::StringList(), Warnings());
    EXPECT_FALSE(Tables().HasTranslation("Font"));
    EXPECT_EQ(Files()->ReadTextFile(Dir() + "English_help.txt"), Tables().GetHelpText());

    util::StringList keys = {"Slider_Tooltip", "LabeledSlider_Tooltip", "WaterGroup",
                             "EmptyGroup",     "UndoDestroy",           "UndoLiquify",
                             "AboutText",      "BackgroundOptions"};
    for (const char* key :
         {"ZoomToScene", "ResetView", "NoFollow", "NoGravityGroup", "ImportVexoletButton",
          "BackgroundOptionsButton", "SaveVexoletButton", "SelectMenuButton", "SelectAlike",
          "InvertSelection", "MoveToBack", "MoveToFront", "Group", "Ungroup", "FollowObject",
          "TrackRotation", "GravityGroup"})
        for (const char* form : {"", "_Tooltip"})
            keys.push_back(String(key) + form);
    for (const char* kind : {"Box", "Circle", "Polygon", "Plane", "Geom", "FixJoint", "Hinge",
                             "Spring", "Tracer", "LaserPen", "Entity"})
        for (const char* form : {"", "_plural"})
            keys.push_back(String("Type_") + kind + form);
    for (const char* key :
         {"SaveAsWhat", "SaveVexoletMenu", "LoadSceneMenu", "Scene_FileName", "Scene_Author",
          "Scene_Description", "Cancel", "Save", "OverwriteFileTitle", "OverwriteFileQuestion",
          "DoOverwrite", "DoOverwrite_Tooltip", "NoOverwrite", "NoOverwrite_Tooltip"})
        keys.push_back(key);
    for (const String& key : keys)
        EXPECT_TRUE(Tables().HasTranslation(key)) << key;
}

} // namespace
