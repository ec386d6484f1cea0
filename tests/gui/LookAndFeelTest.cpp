/*
 * Checks the look and feel the GUI shares: its borders, its live colours, the text styles that
 * keep the colour they were built with, and the font chosen by the language or a setting. The
 * fonts are written to disk with a different glyph width per name, so a width read back through a
 * loaded font tells which one was taken. Look() hands out the current instance; a test that needs
 * a new one clears gui::LookAndFeel::s_instance first. Translations are read from the shared map
 * s_language, and they take effect only while HasText and Text are installed through
 * gui::SetTranslation.
 */
#include "gui/LookAndFeel.h"
#include "LookFixture.h"
#include "gui/Border.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{

using guitest::Bytes;
using math::Vec4;
using util::String;

// The language the tests install: keys and their texts.
std::map<String, String> s_language;

bool HasText(const String& key)
{
    return s_language.count(key) != 0;
}

String Text(const String& key)
{
    // The parentheses mark a key the language lacks, so a lookup made without asking HasText first
    // shows up as "(Font)" and not as an empty text.
    const auto found = s_language.find(key);
    return found == s_language.end() ? "(" + key + ")" : found->second;
}

class LookAndFeelTest : public guitest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        // The map lives as long as the program, so without this the entries of one test would
        // reach the next.
        s_language.clear();
    }

    // A font of the font directory whose glyphs are all `width` texels wide, so that a
    // loaded font tells which files it came from.
    void WriteNamedFont(const String& name, unsigned char width)
    {
        WriteFont(name, Sheet(16), Bytes(256, width));
    }
};

TEST_F(LookAndFeelTest, TheStandardBordersAreSharedAsTheLookHandsThemOut)
{
    const gui::LookAndFeel& look = Look();
    const gui::BorderPtr button = look.GetButtonBorder();
    // A failed cast gives null and ends the test here, before the border is used below.
    ASSERT_TRUE(dynamic_cast<gui::FastTextureBorder*>(button.Get()));
    EXPECT_EQ(4, button->GetLeft());
    // The raw pointers are compared, so the four must be the very object the button border is, not
    // merely borders of the same width.
    for (const gui::BorderPtr& border : {look.GetTooltipBorder(), look.GetWindowBorder(),
                                         look.GetTextBoxBorder(), look.GetSliderBorder()})
        EXPECT_EQ(button.Get(), border.Get());

    const gui::BorderPtr titleBar = look.GetTitleBarBorder(), thin = look.GetThinBorder();
    // Two separate objects although both are 2 wide, unlike the group above, which shares one
    // border.
    EXPECT_NE(titleBar.Get(), thin.Get());
    for (const gui::BorderPtr& border : {titleBar, thin})
    {
        ASSERT_TRUE(dynamic_cast<gui::FastTextureBorder*>(border.Get()));
        EXPECT_EQ(2, border->GetTop());
    }

    // These three handles are empty, so a caller has to test them before using the border.
    EXPECT_FALSE(look.GetDefaultBorder());
    EXPECT_FALSE(look.GetSelectorBorder());
    EXPECT_FALSE(look.GetSelectorBorder2());
    EXPECT_EQ(&look, gui::LookAndFeel::GetInstance().Get());
}

TEST_F(LookAndFeelTest, TheColoursAreLiveAndTheTextStylesKeepTheirs)
{
    const Vec4 white(1, 1, 1, 1), red(1, 0, 0, 1), blue(0, 0, 1, 1);
    // The look is built before the two settings change, so its styles take the colour "fgColor"
    // has now, which is white, while the getters below follow the settings.
    const gui::LookAndFeel& look = Look();
    Set("fgColor", red);
    Set("bgColor", blue);
    EXPECT_EQ(red, look.GetForegroundColor());
    EXPECT_EQ(blue, look.GetBackgroundColor());
    EXPECT_EQ(white, look.GetTextStyle().color);
    EXPECT_EQ(white, look.GetFixedTextStyle().color);

    // The styles are on the look's own font handles.
    EXPECT_EQ(look.GetGUIFont().Get(), look.GetTextStyle().font.Get());
    EXPECT_EQ(look.GetFixedFont().Get(), look.GetFixedTextStyle().font.Get());
    EXPECT_NE(look.GetGUIFont().Get(), look.GetFixedFont().Get());

    // Made while "fgColor" is red, a new look's styles are red.
    gui::LookAndFeel::s_instance = nullptr;
    EXPECT_EQ(red, Look().GetTextStyle().color);
    EXPECT_EQ(red, Look().GetFixedTextStyle().color);
}

TEST_F(LookAndFeelTest, TheGUIFontComesFromTheLanguageOrTheSetting)
{
    // Four widths, 7, 5, 3 and 11, tell the default, the setting, the language and the fixed font
    // apart.
    WriteNamedFont("arial_black", 7);
    WriteNamedFont("theirs", 5);
    WriteNamedFont("mine", 3);
    WriteNamedFont("fixedsys", 11);
    // A font beside the font directory, where a name with ".." would lead.
    Files()->CreateDirectories(Files()->GetDataDir());
    WriteBytes(Files()->GetDataDir() + "x.raw", Sheet(16));
    // Width 9 belongs to no font of the directory: had "../x" been followed, the rows below would
    // read 9 and not 7.
    WriteBytes(Files()->GetDataDir() + "x.dat", Bytes(256, 9));

    struct Row
    {
        const char* name;
        std::map<String, String> language;
        // Null stands for a setting put back to its default, not for an empty name.
        const char* setting;
        int width;
        bool warns;
    } rows[] = {
        {"the setting", {}, "theirs", 5, false},
        {"the language's Font", {{"Font", "mine"}}, "theirs", 3, false},
        {"a language without Font", {{"Slider_Tooltip", "mine"}}, "theirs", 5, false},
        {"the default setting", {}, nullptr, 7, false},
        {"a setting with ..", {}, "../x", 7, true},
        {"a setting with a backslash", {}, "..\\x", 7, true},
        {"a setting of ..", {}, "..", 7, true},
        {"a language Font with a path", {{"Font", "/tmp/mine"}}, "theirs", 7, true},
    };
    gui::SetTranslation(&HasText, &Text);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The functions installed above read the map at each call, so replacing its content is
        // enough to change the language for the row.
        s_language = row.language;
        if (row.setting)
            Set("font", String(row.setting));
        else
            Settings().FindVariablePtr("font")->ResetToDefault();
        // The font handle loads once, so a row needs a new look to choose its font again.
        gui::LookAndFeel::s_instance = nullptr;
        // A warning left from an earlier row would otherwise be found for this one.
        m_log.Clear();

        EXPECT_EQ(row.width, Look().GetGUIFont()->Get()->GetWidth('a'));
        EXPECT_EQ(11, Look().GetFixedFont()->Get()->GetWidth('a'));
        // The text names the refused font, and the language's "Font" goes before the setting: the
        // last row must complain about "/tmp/mine", not about "theirs". In rows that don't warn,
        // the same text must be absent.
        const String warning =
            "The GUI font \"" +
            (row.language.count("Font") ? row.language.at("Font")
                                        : String(row.setting ? row.setting : "")) +
            "\" is no font of the font directory; \"arial_black\" is used";
        EXPECT_EQ(row.warns, m_log.Contains(warning));
    }
}

TEST_F(LookAndFeelTest, TheGUIFontHandleAsksAgainAtEveryLoad)
{
    WriteNamedFont("theirs", 5);
    WriteNamedFont("mine", 3);
    Set("font", String("theirs"));
    const gui::FontProxy font = Look().GetGUIFont();
    EXPECT_EQ(5, font->Get()->GetWidth('a'));

    gui::SetTranslation(&HasText, &Text);
    s_language = {{"Font", "mine"}};
    EXPECT_EQ(5, font->Get()->GetWidth('a')) << "loaded once";
    // Loading again repeats the choice of the name as well as the reading of the file: the setting
    // gave 5, and the language installed since then gives 3.
    font->ForceLoad();
    EXPECT_EQ(3, font->Get()->GetWidth('a'));
}

TEST_F(LookAndFeelTest, WithoutALanguageNoKeyIsTranslated)
{
    // With no functions installed, no key counts as translated and Translate hands the key itself
    // back; installing null functions below returns to that state.
    EXPECT_FALSE(gui::HasTranslation("Font"));
    EXPECT_EQ("Font", gui::Translate("Font"));
    s_language = {{"Font", "mine"}};
    gui::SetTranslation(&HasText, &Text);
    EXPECT_TRUE(gui::HasTranslation("Font"));
    EXPECT_EQ("mine", gui::Translate("Font"));
    EXPECT_FALSE(gui::HasTranslation("Slider_Tooltip"));
    gui::SetTranslation(nullptr, nullptr);
    EXPECT_FALSE(gui::HasTranslation("Font"));
    EXPECT_EQ("Font", gui::Translate("Font"));
}

// Only in a child process, started afresh: the other tests keep their GUI.
TEST_F(LookAndFeelTest, TheFirstRequestMakesTheGUIRootOnce)
{
    // In this style the child runs the test binary again from its start instead of going on from a
    // fork, so the root it clears belongs to the child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves through _Exit, which skips the destructors of static objects, and reports
    // twice: by its exit code and by the text on stderr, which shows which half failed. The second
    // GetInstance must give the same look and leave the root as it is.
    EXPECT_EXIT(
        {
            gui::GUI::s_instance = nullptr;
            gui::GUI::s_created = 0;
            const util::SharedPtr<gui::LookAndFeel> look = gui::LookAndFeel::GetInstance();
            const bool once = gui::GUI::s_instance && gui::GUI::s_created == 1;
            const bool shared = gui::LookAndFeel::GetInstance().Get() == look.Get();
            std::fprintf(stderr, "root %d, shared %d\n", int(once), int(shared));
            std::_Exit(once && shared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "root 1, shared 1");
}

} // namespace
