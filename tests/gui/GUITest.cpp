/*
 * Checks the one GUI object from two sides: scripts set and print its settings through the parser,
 * and C++ getters show what callers read. The fixture gives the GUI a window size and a font
 * reload counter as hooks, so a test can change the window or count reloads by itself. GUI and
 * parser outlive the single test, so changes have to be undone: the fixture resets the GUI's
 * settings and takes its hooks out, while other state, such as a pressed key, is put back by the
 * test that touched it.
 */
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "input/Input.h"
#include "input/KeyEvent.h"
#include "math/Math.h"
#include "script/Parser.h"
#include "support/FakeClock.h"
#include "support/FakeWintab.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/SettingRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

using math::Vec2;
using math::Vec2i;
using math::Vec4;
using testsupport::Default;
using util::String;

// The GUI lives for the whole program, as at run time; each test gets it back with every
// setting at its default, a window of its own and a count of font reloads.
class GUITest : public ::testing::Test
{
protected:
    // The hooks go in before the test body, with window and counter already fresh. The variable
    // "GUI" stays in the parser's root scope from test to test, so it is published just once; the
    // check keeps a second test in the same process from publishing it again.
    GUITest() : m_gui(*gui::GUI::GetInstance())
    {
        s_window = core::WindowParams();
        s_fontReloads = 0;
        gui::SetWindowParamsSource([] { return s_window; });
        gui::SetFontReloader([] { ++s_fontReloads; });
        if (!Parser().GetRootScope()->HasVariable("GUI"))
            script::Reflected::Publish(script::ReflectedPtr(&m_gui));
    }

    // The settings are reset while the hooks are still in place, so whatever a reset sets off,
    // such as a font reload, reaches this fixture's counter and not a missing hook.
    ~GUITest() override
    {
        for (const script::VariablePtr& variable : m_gui.GetVariables())
            variable->ResetToDefault();
        gui::SetWindowParamsSource(nullptr);
        gui::SetFontReloader(nullptr);
    }

    static script::Parser& Parser() { return *script::Parser::GetInstance(); }
    static String Run(const String& code) { return Parser().ExecuteToString(code); }

    // Changes nothing in the GUI itself: the hook returns s_window afresh on each call, so the GUI
    // sees the new size when it next asks.
    static void SetWindow(int width, int height) { s_window.resolution = Vec2i(width, height); }

    // Reads the stored attribute, which can differ from what a getter makes of it, as with an
    // unusable scale. T must be the exact type of the setting: for another type the cast gives
    // null, the check fails, and T() is returned so that the test can go on without following a
    // null pointer.
    template <class T> T Value(const String& name) const
    {
        const auto* attrib = dynamic_cast<const script::TAttrib<T>*>(m_gui.FindVariablePtr(name));
        EXPECT_TRUE(attrib) << name;
        return attrib ? attrib->Get() : T();
    }

    // Counts entries of exactly the warning level; more severe ones are left out. The count runs
    // over all that m_log holds, so a test that wants the warnings of one step clears the log
    // before it.
    int CountWarnings() const
    {
        int count = 0;
        for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
            count += entry.level == logging::LOG_WARNING;
        return count;
    }

    // Static because the hooks are lambdas without captures and can reach no member of the fixture
    // object. The constructor has to reset both, or values would leak into the next test.
    static core::WindowParams s_window;
    static int s_fontReloads;

    gui::GUI& m_gui;
    testsupport::LogCapture m_log;
};

core::WindowParams GUITest::s_window;
int GUITest::s_fontReloads = 0;

TEST_F(GUITest, PublishesTheFifteenSettingsWithTheirDefaults)
{
    struct Row
    {
        // Matches both the C++ type and the default of the attribute, so a float setting turned
        // into a double would fail here even if it printed the same.
        testsupport::SettingRow setting;
        const char* script;
    };
    // A single float prints with the digits needed to tell it from its neighbours, so 0.3f comes
    // out as 0.30000001, while the components of a vector print in the short form: 0.2f is 0.2 in
    // bgColor.
    const Row rows[] = {
        {{"clickTolerance", Default(5.0f)}, "5"},
        {{"clickTimeTolerance", Default(0.3f)}, "0.30000001"},
        {{"cursor", Default(true)}, "true"},
        {{"forceOSCursor", Default(false)}, "false"},
        {{"font", Default(String("arial_black"))}, "arial_black"},
        {{"crispFonts", Default(false)}, "false"},
        {{"crispFontFactor", Default(0.5f)}, "0.5"},
        {{"fontShadow", Default(true)}, "true"},
        {{"fontShadowOffset", Default(Vec2(0.125f, 0.125f))}, "[0.125, 0.125]"},
        {{"tooltips", Default(true)}, "true"},
        {{"penInput", Default(false)}, "false"},
        {{"bgColor", Default(Vec4(0.2f, 0.2f, 0.2f, 1))}, "[0.2, 0.2, 0.2, 1]"},
        {{"fgColor", Default(Vec4(1, 1, 1, 1))}, "[1, 1, 1, 1]"},
        {{"scale", Default(1.0f)}, "1"},
        {{"opacity", Default(0.8f)}, "0.80000001"},
    };
    for (const Row& row : rows)
    {
        const String name = row.setting.name;
        EXPECT_TRUE(row.setting.matches(m_gui.FindVariablePtr(name))) << name;
        EXPECT_EQ(row.script, Run("GUI." + name)) << name;
    }
    // And the root of the component tree.
    EXPECT_EQ(16u, m_gui.GetVariables().size());
    // Scripts and saved configurations address the settings by this name.
    EXPECT_EQ("GUI", m_gui.GetReflectedName());
}

TEST_F(GUITest, ListensToTheInputServiceAtPriority99)
{
    EXPECT_EQ(99, m_gui.GetPriority());
    input::Input& service = *input::Input::GetInstance();
    // The key event goes to the input service and not to the GUI, so the key can show as down only
    // if the GUI is registered as a listener.
    service.OnKey(input::KeyEvent(97, 'a', true, Vec2(0, 0)));
    EXPECT_TRUE(m_gui.IsKeyDown(97));
    // The release also cleans up: the GUI is shared, and a key left down would still be down in
    // the next test.
    service.OnKey(input::KeyEvent(97, 'a', false, Vec2(0, 0)));
    EXPECT_FALSE(m_gui.IsKeyDown(97));
}

TEST_F(GUITest, SettingsReadChangesAtOnceAndReadTheLiveValues)
{
    // Each value differs from its default, so a getter that returned a default or a copy taken
    // earlier would fail.
    Run("GUI.cursor = false; GUI.forceOSCursor = true; GUI.font = \"verdana\"; "
        "GUI.crispFonts = true; GUI.crispFontFactor = 0.25; GUI.fontShadow = false; "
        "GUI.fontShadowOffset = [1, -2]; GUI.tooltips = false; GUI.bgColor = [0, 0.5, 1, 0]; "
        "GUI.fgColor = [0.1, 0.2, 0.3, 0.4]; GUI.opacity = 1");
    EXPECT_FALSE(m_gui.IsCursorOn());
    EXPECT_TRUE(m_gui.IsOSCursorForced());
    EXPECT_EQ("verdana", m_gui.GetFontName());
    EXPECT_TRUE(m_gui.AreFontsCrisp());
    EXPECT_EQ(0.25f, m_gui.GetCrispFontFactor());
    EXPECT_FALSE(m_gui.IsFontShadowOn());
    EXPECT_EQ(Vec2(1, -2), m_gui.GetFontShadowOffset());
    EXPECT_FALSE(m_gui.AreTooltipsOn());
    EXPECT_EQ(Vec4(0, 0.5f, 1, 0), m_gui.GetBgColor());
    EXPECT_EQ(Vec4(0.1f, 0.2f, 0.3f, 0.4f), m_gui.GetFgColor());
    EXPECT_EQ(1.0f, m_gui.GetOpacity());
}

TEST_F(GUITest, SavedConfigurationReadsBackToTheSameValues)
{
    // Pen input switches tooltips off; the user may switch them on again afterwards.
    Run("GUI.clickTolerance = 7.5; GUI.clickTimeTolerance = 0.45; GUI.cursor = false; "
        "GUI.forceOSCursor = true; GUI.font = \"dejavu \\\"sans\\\"\"; GUI.crispFonts = true; "
        "GUI.crispFontFactor = 0.1; GUI.fontShadow = false; "
        "GUI.fontShadowOffset = [0.1, -0.3]; GUI.penInput = true; GUI.tooltips = true; "
        "GUI.bgColor = [0.3, 0.7, 1e-7, 0.5]; GUI.fgColor = [0.9, 0.1, 0, 1]; GUI.scale = 1.5; "
        "GUI.opacity = 0.65");
    // The state worth saving is pen input and tooltips both on. If a load set tooltips first and
    // penInput second, the latter would switch them off again.
    ASSERT_TRUE(m_gui.AreTooltipsOn());
    util::StringList written;
    for (const script::VariablePtr& variable : m_gui.GetVariables())
        written.push_back(variable->GetName() + " = " + Run("GUI." + variable->GetName()));

    const testsupport::ScratchDir dir;
    Parser().SaveConfig(dir / "config.cfg");
    const String text = testsupport::ReadDiskFile(dir / "config.cfg");
    // Whatever the order of the other members, "tooltips" follows the "penInput" it depends on.
    EXPECT_NE(std::string::npos, text.find("    tooltips = true\n}")) << text;
    // Without this reset the GUI would still hold the values, and the comparison below would pass
    // even if the load did nothing.
    for (const script::VariablePtr& variable : m_gui.GetVariables())
        variable->ResetToDefault();
    Parser().LoadConfig(dir / "config.cfg");

    util::StringList read;
    for (const script::VariablePtr& variable : m_gui.GetVariables())
        read.push_back(variable->GetName() + " = " + Run("GUI." + variable->GetName()));
    // Both lists follow the order of GetVariables(), so they can be compared entry by entry. The
    // getters below then check exact floats, which equal texts alone would not prove.
    EXPECT_EQ(written, read);
    EXPECT_EQ("dejavu \"sans\"", m_gui.GetFontName());
    EXPECT_EQ(Vec2(0.1f, -0.3f), m_gui.GetFontShadowOffset());
    EXPECT_EQ(Vec4(0.3f, 0.7f, 1e-7f, 0.5f), m_gui.GetBgColor());
    EXPECT_EQ(Vec4(0.9f, 0.1f, 0, 1), m_gui.GetFgColor());
    EXPECT_EQ(1.5f, m_gui.GetScale());
    EXPECT_TRUE(m_gui.IsPenInput());
    EXPECT_TRUE(m_gui.AreTooltipsOn());
}

TEST_F(GUITest, PenInputWidensTheClickTolerancesAndSwitchesTooltips)
{
    EXPECT_EQ(5.0f, m_gui.GetClickTolerance());
    EXPECT_EQ(0.3f, m_gui.GetClickTimeTolerance());

    Run("GUI.penInput = true");
    EXPECT_TRUE(m_gui.IsPenInput());
    EXPECT_EQ(25.0f, m_gui.GetClickTolerance());
    // The expected value is the same float product, since the check is for exact equality and a
    // written 0.9f might differ in the last bit.
    EXPECT_EQ(3 * 0.3f, m_gui.GetClickTimeTolerance());
    EXPECT_FALSE(m_gui.AreTooltipsOn());
    // The base values are read live under pen input too.
    Run("GUI.clickTolerance = 2; GUI.clickTimeTolerance = 0.5");
    // Pen input multiplies the base distance by five and the base time by three: 2 becomes 10 and
    // 0.5 becomes 1.5.
    EXPECT_EQ(10.0f, m_gui.GetClickTolerance());
    EXPECT_EQ(1.5f, m_gui.GetClickTimeTolerance());

    // Switching pen input off brings tooltips back, whatever the user had chosen.
    Run("GUI.tooltips = false; GUI.penInput = false");
    EXPECT_FALSE(m_gui.IsPenInput());
    EXPECT_TRUE(m_gui.AreTooltipsOn());
    EXPECT_EQ(2.0f, m_gui.GetClickTolerance());
    EXPECT_EQ(0.5f, m_gui.GetClickTimeTolerance());
    // Setting the same value again changes nothing.
    Run("GUI.tooltips = false; GUI.penInput = false");
    // penInput was false already, so no change takes place that could bring the tooltips back.
    EXPECT_FALSE(m_gui.AreTooltipsOn());
}

// Without the setting, a pen used within the last tenth of a second counts while the tablet
// lets it.
TEST_F(GUITest, RecentPenUseOnATabletCountsAsPenInput)
{
    testsupport::FakeClock clock(50000);
    {
        // The driver lives in this inner block, so the tablet made after the block finds none.
        testsupport::FakeWintab driver{testsupport::FakeWintab::Device()};
        testsupport::FakeWintab::MakeTablet();
        // The steps build on each other, as the clock is never set back. The packet is 0 ms old in
        // the first step, 90 in the second and 110 in the third, past the limit of 100. The fourth
        // queues a new packet, but the tablet setting is off; the fifth turns it on again, and
        // that same packet, still 0 ms old, counts. Ending with the setting on also matters for
        // later tests, as the fixture resets only the GUI's own settings.
        const struct
        {
            const char* script;
            bool packet;
            // Milliseconds on.
            uint32_t later;
            bool penInput;
        } steps[] = {
            {"", true, 0, true},
            {"", false, 90, true},
            {"", false, 20, false},
            {"Tablet.improveClickTolerance = false", true, 0, false},
            {"Tablet.improveClickTolerance = true", false, 0, true},
        };
        for (const auto& step : steps)
        {
            Run(step.script);
            if (step.packet)
                driver.QueueAt(0, 599);
            // The clock moves on after the packet is queued, so "later" adds to the age of the
            // last packet.
            clock.Advance(step.later);
            EXPECT_EQ(m_gui.IsPenInput(), step.penInput) << step.script << " " << step.later;
            EXPECT_EQ(m_gui.GetClickTolerance(), step.penInput ? 25.0f : 5.0f) << step.script;
        }
        // The tooltips follow the setting alone.
        EXPECT_TRUE(m_gui.AreTooltipsOn());
    }
    // Without a tablet only the setting counts.
    testsupport::FakeWintab::MakeTablet();
    EXPECT_FALSE(m_gui.IsPenInput());
    Run("GUI.penInput = true");
    EXPECT_TRUE(m_gui.IsPenInput());
}

TEST_F(GUITest, UnitsFollowTheWindowAndTheScale)
{
    // Before the runtime core installs its window, the default one is used.
    gui::SetWindowParamsSource(nullptr);
    const Vec2i defaults = core::WindowParams().resolution;
    EXPECT_EQ(Vec2(float(defaults.x), float(defaults.y)), m_gui.GetSize());
    gui::SetWindowParamsSource([] { return s_window; });

    SetWindow(1024, 768);
    Run("GUI.scale = 2");
    EXPECT_EQ(Vec2(512, 384), m_gui.GetSize());
    EXPECT_EQ(Vec2(50, 25), m_gui.PixelsToGUI(100, 50));
    // Halves round up, towards positive infinity: 10.25 * 2 = 20.5 gives 21 and 7.5 gives 8, but
    // -20.5 gives -20 and -7.5 gives -7. Rounding away from zero would fail on the negative pair.
    EXPECT_EQ(Vec2i(21, 8), m_gui.GUIToPixels(10.25f, 3.75f));
    EXPECT_EQ(Vec2i(-20, -7), m_gui.GUIToPixels(-10.25f, -3.75f));

    // The very next call sees a new scale or window.
    Run("GUI.scale = 4");
    EXPECT_EQ(Vec2(256, 192), m_gui.GetSize());
    EXPECT_EQ(Vec2(25, 12.5f), m_gui.PixelsToGUI(100, 50));
    EXPECT_EQ(Vec2i(41, 15), m_gui.GUIToPixels(10.25f, 3.75f));
    SetWindow(640, 480);
    EXPECT_EQ(Vec2(160, 120), m_gui.GetSize());
    EXPECT_EQ(0, CountWarnings());
}

TEST_F(GUITest, PositionsBeyondThePixelRangeStayInside)
{
    // A float this large cannot simply be cast to int. The upper limit 2147483520 is the largest
    // float below 2^31, whereas -2^31 is itself a float and so is reached exactly; it is written
    // as a difference because 2147483648 does not fit an int. NaN becomes 0.
    const float inf = math::Infinity();
    const struct
    {
        float x, y;
        Vec2i pixels;
    } rows[] = {
        {inf, -inf, Vec2i(2147483520, -2147483647 - 1)},
        {3e9f, -3e9f, Vec2i(2147483520, -2147483647 - 1)},
        {math::NaN(), 0.4f, Vec2i(0, 0)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.pixels, m_gui.GUIToPixels(row.x, row.y)) << row.x << ", " << row.y;
}

TEST_F(GUITest, ABadScaleCountsAsOneWithOneWarningAndReadsBackAsSet)
{
    SetWindow(1024, 768);
    const struct
    {
        const char* code;
        const char* script;
    } rows[] = {
        {"0", "0"},
        {"-1", "-1"},
        {"0.0 / 0", "NaN"},
        {"1.0 / 0", "+inf"},
    };
    for (const auto& row : rows)
    {
        // Each row starts from a usable scale of 2, so a result for scale 1 cannot be left over
        // from the row before. The log is cleared afterwards, so the count covers the bad
        // assignment alone.
        Run("GUI.scale = 2");
        m_log.Clear();
        Run(String("GUI.scale = ") + row.code);
        EXPECT_EQ(1, CountWarnings()) << row.code;
        EXPECT_EQ(row.script, Run("GUI.scale")) << row.code;
        EXPECT_EQ(1.0f, m_gui.GetScale()) << row.code;
        EXPECT_EQ(Vec2(1024, 768), m_gui.GetSize()) << row.code;
        EXPECT_EQ(Vec2(100, 50), m_gui.PixelsToGUI(100, 50)) << row.code;
        EXPECT_EQ(Vec2i(10, 4), m_gui.GUIToPixels(10.25f, 3.75f)) << row.code;
    }
    // The last row stored +inf, and the attribute still holds it although GetScale() answers 1.
    // NaN would fail the first comparison, so the two conditions together leave only +inf.
    const float written = Value<float>("scale");
    EXPECT_TRUE(written > 0 && !math::IsFinite(written));

    // A usable scale again: no warning, and it is used.
    m_log.Clear();
    Run("GUI.scale = 0.5");
    EXPECT_EQ(0, CountWarnings());
    EXPECT_EQ(Vec2(2048, 1536), m_gui.GetSize());
}

TEST_F(GUITest, AChangedFontAsksForOneReloadOfEveryFont)
{
    // The default is "arial_black", so this is a real change, and so is the way back below. The
    // repeated assignment between them must not count.
    Run("GUI.font = \"verdana\"");
    EXPECT_EQ(1, s_fontReloads);
    Run("GUI.font = \"verdana\"");
    EXPECT_EQ(1, s_fontReloads);
    Run("GUI.font = \"arial_black\"");
    EXPECT_EQ(2, s_fontReloads);
    // Without a reloader the request does nothing.
    gui::SetFontReloader(nullptr);
    Run("GUI.font = \"verdana\"");
    EXPECT_EQ("verdana", m_gui.GetFontName());
    EXPECT_EQ(2, s_fontReloads);
}

TEST_F(GUITest, ASecondGUIFailsAndNoneIsMadeAfterTheRelease)
{
    try
    {
        // The constructor throws, so nothing is left to delete: the language frees the memory of
        // the failed "new".
        new gui::GUI();
        FAIL() << "a second GUI was built";
    }
    catch (const BadCoderException& e)
    {
        // The exception text quotes the condition that failed, which tells this exception from
        // others of the same type.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("\"!s_instance\"")) << e.what();
    }
    EXPECT_EQ(&m_gui, gui::GUI::GetInstance());

    // Released for good only in a child process, started afresh: the other tests need the GUI.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the "threadsafe" style the child runs the test program again up to this statement, so
    // clearing the instance here leaves the parent's GUI alone. The expected text ends in the
    // mangled name of gui::GUI, as typeid gives it under the Itanium C++ ABI used by GCC and
    // Clang.
    EXPECT_EXIT(
        {
            gui::GUI::s_instance = nullptr;
            Parser().GetRootScope()->RemoveVariable("GUI");
            try
            {
                gui::GUI::GetInstance();
            }
            catch (const BadCoderException& e)
            {
                // The death test matches its pattern against stderr, so the message has to go
                // there. _Exit leaves without running static destructors, which would otherwise
                // meet a GUI already released; the codes 0 and 1 tell the expected exception from
                // none.
                std::fprintf(stderr, "%s\n", e.what());
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "Phoenix singleton detected: N3gui3GUIE");
}

} // namespace
