/*
 * Drives the runtime core against a video layer that records its calls as text lines and can be
 * told to refuse some of them. A test gets the core from System(), which makes it on first use,
 * then acts on it through CreateWindow, script run by Run, or input events. It compares the
 * recorded calls, the captured log and the core's current and desired parameter sets with expected
 * text. The settings and records of m_video last for a whole test, so loops set them again and
 * clear the calls for each row. The last test runs the real SDL instead, in a child process.
 */
#include "SubsystemFixture.h"
#include "support/FakeClock.h"
#include "support/FakeVideo.h"

#include "gui/Runtime.h"
#include "input/Events.h"
#include "input/InputEnvironment.h"
#include "physics/Simulation.h"
#include "script/MirroredAttributes.h"
#include "support/LogCapture.h"
#include "support/SettingRows.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

namespace
{

using core::Subsystem;
using core::WindowParams;
using coretest::String;
using coretest::StringList;
using math::Vec2i;
using testsupport::FakeVideo;

// The fakes are members, so they are still alive while TearDown releases the core and the core
// makes its last SDL calls. A subclass that moved them into a test body would lose them before
// that.
class FakeVideoTest : public coretest::SubsystemTest
{
protected:
    // Flags of the video mode in a record line.
    static String Mode(int width, int height, Uint32 flags)
    {
        // The fixed 0 stands where SDL_SetVideoMode takes the bits per pixel; the colour depth is
        // asked for through the BUFFER_SIZE attribute instead. The default window gives "800 600 0
        // 18", since SDL_OPENGL is 2 and SDL_RESIZABLE is 16.
        return std::to_string(width) + " " + std::to_string(height) + " 0 " + std::to_string(flags);
    }

    // Both parameter sets as their script would write them.
    static String Sets(const Subsystem& system)
    {
        // The current set stands left of the slash and the desired one right; the expectations are
        // built in the same order.
        return Describe(system.GetCurrentParams()) + " / " + Describe(system.GetDesiredParams());
    }
    // Flattens every parameter the tests look at into one line, so that a single comparison
    // catches a change in any of them and a failure shows both sides in full. A parameter added to
    // the struct needs a place here, or the tests will not notice it changing.
    static String Describe(const WindowParams& p)
    {
        // Flags print as 0 or 1, so default parameters read "110 800x600 32/24/8 vsync 0 aa 1".
        return std::to_string(p.resizable) + std::to_string(p.framed) +
               std::to_string(p.fullScreen) + " " + std::to_string(p.resolution.x) + "x" +
               std::to_string(p.resolution.y) + " " + std::to_string(p.colorBits) + "/" +
               std::to_string(p.depthBits) + "/" + std::to_string(p.stencilBits) + " vsync " +
               std::to_string(p.vSync) + " aa " + std::to_string(p.antiAlias);
    }

    // Does the polling of one frame. The script variables for the window take over the core's
    // values only then, so a test calls this between making a window and reading a variable such
    // as System.resolution.
    static void Poll() { script::PokeMeOncePerFrame::PokeAll(); }

    // The tests keep the event const and read its handled flag after passing it on: that flag is
    // how the core answers whether it took the event.
    static input::InputEvent QuitEvent()
    {
        SDL_Event event{};
        event.type = SDL_QUIT;
        return input::InputEvent(event);
    }
    // Passing this to OnInputEvent makes the core create its window again at the given size, at
    // once and within the call.
    static input::InputEvent ResizeEvent(int width, int height)
    {
        SDL_Event event{};
        event.type = SDL_VIDEORESIZE;
        event.resize.w = width;
        event.resize.h = height;
        return input::InputEvent(event);
    }

    // Keeps the calls in the order they came; Calls(name) picks out one kind and drops its name
    // from the lines. A refusedAttribute of -1 refuses none, and a width of 0 in refusedWidths
    // refuses every mode.
    FakeVideo m_video;
    // The fake window has no GL context: the GUI's textures go to a recorder, not to GL.
    renderingtest::GLRecorder m_gl;
};

// Checks the core as it stands before any window: its script members, both parameter sets and the
// one SDL call made so far.
TEST_F(FakeVideoTest, SystemPublishesItsSettingsCommandsAndWindowVariables)
{
    Subsystem& system = System();
    EXPECT_EQ("System", system.GetReflectedName());
    const testsupport::SettingRow rows[] = {{"minFPS", testsupport::Default(10.0f)},
                                            {"maxFPS", testsupport::Default(60.0f)},
                                            {"vSync", testsupport::Default(false)},
                                            {"resizable", testsupport::Default(true)},
                                            {"fullscreen", testsupport::Default(false)},
                                            {"resolution", testsupport::Default(Vec2i(800, 600))},
                                            {"antiAlias", testsupport::Default(1)},
                                            {"depth", testsupport::Default(32)}};
    // Looks the variables up as the core holds them, without running script, and names the row
    // that differs.
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(system.FindVariablePtr(row.name))) << row.name;
    const char* const commands[] = {"exit", "time", "objectCurrent", "objectTotal",
                                    "recreateWindow"};
    for (const char* command : commands)
        EXPECT_TRUE(system.HasVariable(command)) << command;
    // The screenshot command is published by the first window creation, so it must be absent here.
    EXPECT_FALSE(system.HasVariable("screenshot"));
    // The two tables must cover the members completely: 8 settings and 5 commands make 13. A
    // member added to the core fails here until it is listed above.
    EXPECT_EQ(std::size(rows) + std::size(commands), system.GetVariables().size());
    EXPECT_EQ(Describe(WindowParams()) + " / " + Describe(WindowParams()), Sets(system));
    EXPECT_FALSE(system.IsExitRequested());

    // SDL first, with the timer, video, joysticks and no parachute; no window yet.
    EXPECT_EQ(StringList{std::to_string(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK |
                                        SDL_INIT_NOPARACHUTE)},
              m_video.Calls("init"));
    // Making the core starts SDL but opens nothing; the window waits for CreateWindow.
    EXPECT_TRUE(m_video.Calls("setVideoMode").empty());
}

// The variables edit the next window only: "depth" is the colour depth, not the z-buffer.
TEST_F(FakeVideoTest, WindowVariablesWriteTheDesiredParametersOnly)
{
    Subsystem& system = System();
    Run("System.depth = 16; System.resizable = false; System.fullscreen = true; "
        "System.resolution = [640, 480]; System.antiAlias = 4");
    // Built from the defaults with the same five changes, so any other parameter the script
    // touched would show as a difference.
    WindowParams desired;
    desired.colorBits = 16;
    desired.resizable = false;
    desired.fullScreen = true;
    desired.resolution = Vec2i(640, 480);
    desired.antiAlias = 4;
    EXPECT_EQ(Describe(WindowParams()) + " / " + Describe(desired), Sets(system));
    // Five assignments and still no video mode: script may change several settings and pay for one
    // new window.
    EXPECT_TRUE(m_video.Calls("setVideoMode").empty());

    Run("System.recreateWindow");
    // Full screen alone does not drop the frame: framed is still true, so SDL_NOFRAME is not among
    // the flags.
    EXPECT_EQ(StringList{Mode(640, 480, SDL_OPENGL | SDL_FULLSCREEN)},
              m_video.Calls("setVideoMode"));
    // A successful creation leaves both sets equal, the desired values now being the window's own.
    EXPECT_EQ(Describe(desired) + " / " + Describe(desired), Sets(system));
}

TEST_F(FakeVideoTest, CommandsAnswerTimeAndObjectCounts)
{
    System();
    {
        // The clock is faked for this block only. It stands at 2500 and the command answers 2.5,
        // so script gets seconds where the clock counts thousandths.
        const testsupport::FakeClock clock(2500);
        EXPECT_EQ("2.5", Run("System.time"));
    }

    // Both counts are taken before the extra object is made, as the comparisons below are
    // relative; the absolute numbers depend on what the core and the parser hold.
    const int current = std::stoi(Run("System.objectCurrent"));
    const int total = std::stoi(Run("System.objectTotal"));
    // Has to stay in scope until the counts are read again, or the number of living objects would
    // drop back.
    const util::SharedPtr<util::Pointee> extra(new util::Pointee);
    EXPECT_EQ(current + 1, std::stoi(Run("System.objectCurrent")));
    // Only growth is asked of the total, which never goes down and may also count objects made by
    // running the script itself. The current count is exact, because such objects are gone again
    // by then.
    EXPECT_LT(total, std::stoi(Run("System.objectTotal")));
}

// A quit request ends the loop unless the user is trapped; then the event stays unhandled,
// and "exit" does nothing either.
TEST_F(FakeVideoTest, QuitAndExitAreVetoedWhileTheUserIsTrapped)
{
    // In the two command rows no event is sent, so handled keeps its initial false there and says
    // nothing about the command.
    const struct
    {
        bool trapped;
        bool byCommand;
        bool handled;
        bool exitRequested;
    } cases[] = {
        {false, false, true, true},
        {true, false, false, false},
        {false, true, false, true},
        {true, true, false, false},
    };
    for (const auto& c : cases)
    {
        const String row =
            String(c.trapped ? "trapped" : "free") + (c.byCommand ? " exit" : " quit");
        Subsystem& system = System();
        const bool trapped = c.trapped;
        // The veto is kept by the core and asked when the quit arrives, so it carries its own copy
        // of the flag.
        system.SetExitVeto([trapped] { return trapped; });
        const input::InputEvent quit = QuitEvent();
        if (c.byCommand)
            Run("System.exit");
        else
            system.OnInputEvent(quit);
        EXPECT_EQ(c.handled, quit.handled) << row;
        EXPECT_EQ(c.exitRequested, system.IsExitRequested()) << row;
        // An exit request cannot be taken back, so each row needs a core of its own. Otherwise the
        // request of the first row would still stand in the second, which expects none.
        TearDown();
        SetUp();
    }

    // Without a veto installed nothing traps; a request once made stays.
    Subsystem& system = System();
    // The core is new after the last SetUp, so no veto from the loop is left in it.
    EXPECT_FALSE(system.IsUserTrapped());
    system.Exit();
    system.SetExitVeto([] { return true; });
    // The veto now holds, yet the request made before it must survive: a veto stops new requests
    // and does not withdraw an old one.
    system.Exit();
    EXPECT_TRUE(system.IsExitRequested());
}

TEST_F(FakeVideoTest, SceneCodeCannotExitOrTakeScreenshots)
{
    Subsystem& system = System();
    // Only a window creation publishes "screenshot"; without one the script would ask for a member
    // that does not exist, and no refusal would be tested.
    system.CreateWindow(WindowParams());
    // Starts after the creation, whose warnings about missing images and fonts would break the
    // exact list below.
    testsupport::LogCapture log;
    script::Parser::GetInstance()->ExecuteSceneCode("System.exit; System.screenshot", "trap");
    EXPECT_FALSE(system.IsExitRequested());
    // Both lines are expected, so a refused command does not end the script: the statement after
    // it still runs and is refused in turn.
    EXPECT_EQ((StringList{"System.exit refused in scene code",
                          "System.screenshot refused in scene code"}),
              log.Texts({logging::LOG_WARNING}));
    // The refusal comes before any work, so not even the directory for the pictures appears.
    EXPECT_FALSE(std::filesystem::exists(WorkDir() + "screenshots"));
}

// Each creation logs its steps in order, draws the loading message before the resources
// load, and tells the driver the stored swap setting.
TEST_F(FakeVideoTest, CreationRunsItsStepsInOrder)
{
    Subsystem& system = System();
    // The message writes a log line of its own, which gives it a place in the sequence of steps
    // compared below.
    system.SetLoadingMessage([] { logging::Log(logging::LOG_DETAIL, "loading message"); });
    // Drops the SDL start recorded while the core was made; the list below is that of the creation
    // alone.
    m_video.calls.clear();
    testsupport::LogCapture log;
    system.CreateWindow(WindowParams());
    // How many resources there are depends on what the GUI has loaded so far.
    StringList steps = log.Texts({logging::LOG_DETAIL, logging::LOG_STATUS});
    // Puts a fixed N in place of the number, so that the step can still be compared by position.
    for (String& step : steps)
        if (util::EndsWith(step, " resources loaded"))
            step = "N resources loaded";
    // The text of a type name depends on the compiler, so it is asked for here and not written
    // out.
    const String textureType = typeid(rendering::Texture).name();
    EXPECT_EQ(
        (StringList{"Creating window...", "Destroying GL resources", "Setting up SDL",
                    "Setting video mode", "Init GLEW...", "Setting vsync", "Setting viewport",
                    "Checking for alpha framebuffer", "loading message", "Loading all resources...",
                    "Reloading " + textureType, "Loading the rest...", "N resources loaded",
                    "Done loading resources.", "Window created."}),
        steps);
    // The order matters to the libraries: SDL applies GL attributes when the mode is set, so they
    // come first, and GLEW needs the context that the mode creates, so glewInit follows it. One
    // sample counts as no multisampling, hence 0 buffers and 0 samples.
    EXPECT_EQ((StringList{"setAttribute BUFFER_SIZE 32", "setAttribute RED_SIZE 8",
                          "setAttribute GREEN_SIZE 8", "setAttribute BLUE_SIZE 8",
                          "setAttribute ALPHA_SIZE 8", "setAttribute DEPTH_SIZE 24",
                          "setAttribute STENCIL_SIZE 8", "setAttribute MULTISAMPLEBUFFERS 0",
                          "setAttribute MULTISAMPLESAMPLES 0",
                          "setVideoMode " + Mode(800, 600, SDL_OPENGL | SDL_RESIZABLE), "glewInit",
                          "setSwapInterval 0", "viewport 0 0 800 600", "getAttribute ALPHA_SIZE"}),
              m_video.calls);
    EXPECT_TRUE(rendering::IsGLLoaded());
}

TEST_F(FakeVideoTest, BufferAttributesFollowColourBitsStencilAndAntiAliasing)
{
    // The rows show three rules. The four channel sizes are asked for at 32 bits only, not at 16
    // or 24. The stencil size is left out when it is 0. A sample count above 1 turns the buffers
    // on and is passed as it is, while 0 and 1 both give 0 and 0.
    const struct
    {
        int colorBits;
        int stencilBits;
        int antiAlias;
        StringList rows;
    } cases[] = {
        {16,
         8,
         1,
         {"BUFFER_SIZE 16", "DEPTH_SIZE 24", "STENCIL_SIZE 8", "MULTISAMPLEBUFFERS 0",
          "MULTISAMPLESAMPLES 0"}},
        {32,
         0,
         0,
         {"BUFFER_SIZE 32", "RED_SIZE 8", "GREEN_SIZE 8", "BLUE_SIZE 8", "ALPHA_SIZE 8",
          "DEPTH_SIZE 24", "MULTISAMPLEBUFFERS 0", "MULTISAMPLESAMPLES 0"}},
        {16,
         0,
         4,
         {"BUFFER_SIZE 16", "DEPTH_SIZE 24", "MULTISAMPLEBUFFERS 1", "MULTISAMPLESAMPLES 4"}},
        {24,
         1,
         2,
         {"BUFFER_SIZE 24", "DEPTH_SIZE 24", "STENCIL_SIZE 1", "MULTISAMPLEBUFFERS 1",
          "MULTISAMPLESAMPLES 2"}},
        // After a window with multisampling, one without it turns it off again.
        {16,
         0,
         1,
         {"BUFFER_SIZE 16", "DEPTH_SIZE 24", "MULTISAMPLEBUFFERS 0", "MULTISAMPLESAMPLES 0"}},
    };
    Subsystem& system = System();
    for (const auto& c : cases)
    {
        const String row = std::to_string(c.colorBits) + " bits, stencil " +
                           std::to_string(c.stencilBits) + ", aa " + std::to_string(c.antiAlias);
        WindowParams params;
        params.colorBits = c.colorBits;
        params.stencilBits = c.stencilBits;
        params.antiAlias = c.antiAlias;
        // One core serves all rows, so the record is emptied to hold this creation's attributes
        // only.
        m_video.calls.clear();
        system.CreateWindow(params);
        EXPECT_EQ(c.rows, m_video.Calls("setAttribute")) << row;
    }
}

TEST_F(FakeVideoTest, VideoModeFlagsFollowTheWindowKind)
{
    // Each parameter adds its flag by itself: SDL_NOFRAME comes from framed being false, in full
    // screen too, and SDL_RESIZABLE stays even when combined with full screen. SDL_OPENGL is in
    // every row.
    const struct
    {
        bool resizable;
        bool framed;
        bool fullScreen;
        Uint32 flags;
    } cases[] = {
        {true, true, false, SDL_OPENGL | SDL_RESIZABLE},
        {false, false, true, SDL_OPENGL | SDL_FULLSCREEN | SDL_NOFRAME},
        {false, true, false, SDL_OPENGL},
        {true, false, true, SDL_OPENGL | SDL_FULLSCREEN | SDL_RESIZABLE | SDL_NOFRAME},
    };
    Subsystem& system = System();
    for (const auto& c : cases)
    {
        WindowParams params;
        params.resizable = c.resizable;
        params.framed = c.framed;
        params.fullScreen = c.fullScreen;
        m_video.calls.clear();
        system.CreateWindow(params);
        EXPECT_EQ(StringList{Mode(800, 600, c.flags)}, m_video.Calls("setVideoMode")) << c.flags;
    }
}

// The clamped size is what the window gets, what the viewport covers and what "resolution"
// shows after the next poll.
TEST_F(FakeVideoTest, SizesAreClampedToOneTo4096AndToTheDesktop)
{
    // Width and height are limited separately: -7 by 700 becomes 1 by 700. With the desktop known
    // to be 1920x1080, 5000x5000 shrinks to it, and 1081 lines lose just the one too many. With no
    // desktop known only the 4096 limit is left, so 5000x3000 becomes 4096x3000.
    const struct
    {
        Vec2i asked;
        bool desktopKnown;
        Vec2i made;
    } cases[] = {
        {{0, 0}, true, {1, 1}},
        {{5000, 5000}, true, {1920, 1080}},
        {{-7, 700}, true, {1, 700}},
        {{5000, 3000}, false, {4096, 3000}},
        {{1920, 1081}, true, {1920, 1080}},
    };
    Subsystem& system = System();
    for (const auto& c : cases)
    {
        const String row = std::to_string(c.asked.x) + "x" + std::to_string(c.asked.y);
        m_video.desktopKnown = c.desktopKnown;
        WindowParams params;
        params.resolution = c.asked;
        m_video.calls.clear();
        system.CreateWindow(params);
        // Without the poll the script would still read the resolution from before this window.
        Poll();
        const String size = std::to_string(c.made.x) + " " + std::to_string(c.made.y);
        EXPECT_EQ(StringList{Mode(c.made.x, c.made.y, SDL_OPENGL | SDL_RESIZABLE)},
                  m_video.Calls("setVideoMode"))
            << row;
        EXPECT_EQ(StringList{"0 0 " + size}, m_video.Calls("viewport")) << row;
        EXPECT_EQ("[" + std::to_string(c.made.x) + ", " + std::to_string(c.made.y) + "]",
                  Run("System.resolution"))
            << row;
        // The core remembers the size it made, not the one asked for, so readers of the current
        // set agree with the window.
        EXPECT_EQ(c.made, system.GetCurrentParams().resolution) << row;
    }
}

// Every failure is logged where it is thrown and leaves both parameter sets as they were.
TEST_F(FakeVideoTest, EveryFailureIsThrownWithItsTextAndChangesNoParameters)
{
    // Each row breaks one step and leaves the others at their harmless values: -1 for no
    // attribute, false, and 0, which is GLEW's own code for success. The rows follow the order in
    // which a creation takes its steps.
    const struct
    {
        int refusedAttribute;
        bool modeFails;
        unsigned glewResult;
        bool alphaQueryFails;
        const char* message;
    } cases[] = {
        {SDL_GL_BUFFER_SIZE, false, 0, false, "Couldn't set buffer depth"},
        {SDL_GL_RED_SIZE, false, 0, false, "Couldn't set buffer red depth"},
        {SDL_GL_GREEN_SIZE, false, 0, false, "Couldn't set buffer green depth"},
        {SDL_GL_BLUE_SIZE, false, 0, false, "Couldn't set buffer blue depth"},
        {SDL_GL_ALPHA_SIZE, false, 0, false, "Couldn't set buffer alpha depth"},
        {SDL_GL_DEPTH_SIZE, false, 0, false, "Couldn't set z-buffer depth"},
        {SDL_GL_STENCIL_SIZE, false, 0, false, "Couldn't set stencil-buffer depth"},
        {SDL_GL_MULTISAMPLEBUFFERS, false, 0, false, "Couldn't set the AA buffer"},
        {SDL_GL_MULTISAMPLESAMPLES, false, 0, false, "Couldn't set the AA samples"},
        {-1, true, 0, false, "Couldn't set video mode, SDL-error: fake SDL failure"},
        {-1, false, 1, false, "GLEW Error: fake GLEW failure"},
        {-1, false, 0, true, "Your computer won't let me query the alpha bit depth"},
    };
    Subsystem& system = System();
    system.CreateWindow(WindowParams());
    // Makes the desired set differ from the current one, so that copying either over the other
    // would show in the comparison with the text kept here.
    Run("System.resolution = [300, 200]");
    const String before = Sets(system);
    WindowParams asked;
    asked.resolution = Vec2i(640, 480);
    // Asks for real multisampling, because a refused sample count only bites when it is not 0; the
    // fallback test relies on a request for 0 getting through.
    asked.antiAlias = 4;
    for (const auto& c : cases)
    {
        m_video.refusedAttribute = c.refusedAttribute;
        m_video.refusedWidths = c.modeFails ? std::vector<int>{0} : std::vector<int>{};
        m_video.glewResult = c.glewResult;
        m_video.alphaQueryFails = c.alphaQueryFails;
        // Made anew for each row, so the single warning counted below belongs to this failure.
        testsupport::LogCapture log;
        String thrown = "nothing";
        try
        {
            system.CreateWindow(asked);
        }
        catch (const std::runtime_error& e)
        {
            thrown = e.what();
        }
        EXPECT_EQ(c.message, thrown);
        const StringList warnings = log.Texts({logging::LOG_WARNING});
        // One warning also shows that the creation stopped there: going on to the resources would
        // add those about missing files. It is asserted because the lines below read the first
        // element.
        ASSERT_EQ(1u, warnings.size()) << c.message;
        const String start = "Exception thrown: " + String(c.message) + " from ";
        EXPECT_EQ(start, warnings[0].substr(0, start.size())) << c.message;
        EXPECT_NE(String::npos, warnings[0].find("core/Subsystem")) << warnings[0];
        // The warning ends with the function that threw. Its start and end are compared and the
        // middle only searched for the file, so code may move within that file without breaking
        // the test.
        const String signature = ": void core::Subsystem::CreateWindow(core::WindowParams)";
        EXPECT_EQ(signature, warnings[0].substr(warnings[0].size() - signature.size()))
            << warnings[0];
        EXPECT_EQ(before, Sets(system)) << c.message;
        EXPECT_FALSE(log.Contains("Window created.")) << c.message;
    }
}

TEST_F(FakeVideoTest, AMissingAlphaChannelOnlyWarns)
{
    // The query succeeds here and answers 0 bits, which is not the failing query that makes a
    // creation throw.
    m_video.alphaBits = 0;
    Subsystem& system = System();
    testsupport::LogCapture log;
    system.CreateWindow(WindowParams());
    // The GUI's images and fonts, missing from the scratch directory, warn as well.
    const StringList warnings = log.Texts({logging::LOG_WARNING});
    // Counted among the others rather than compared as a whole list, since how many more warnings
    // there are depends on the missing files.
    EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(),
                            "Your computer doesn't support alpha framebuffers; water may not be "
                            "rendered correctly."));
    EXPECT_TRUE(log.Contains("Window created."));
}

TEST_F(FakeVideoTest, TheScreenshotCommandIsPublishedOnce)
{
    Subsystem& system = System();
    // Taken before the first window, so that two creations can be shown to add one member between
    // them.
    const size_t members = system.GetVariables().size();
    system.CreateWindow(WindowParams());
    ASSERT_TRUE(system.HasVariable("screenshot"));
    const script::VariablePtr first = system.FindVariable("screenshot");
    system.CreateWindow(WindowParams());
    // The same variable must still be there: publishing again would put another in its place, and
    // script holding the first would be left with a stale one.
    EXPECT_EQ(first, system.FindVariable("screenshot"));
    EXPECT_EQ(members + 1, system.GetVariables().size());
}

// A creation applies the stored flag and records that flag in both sets, whatever the
// parameters carry; so "vSync" reads what the driver was told and is saved with the desired set.
TEST_F(FakeVideoTest, CreationAppliesTheStoredSwapSettingAndRecordsIt)
{
    Subsystem& system = System();
    system.SetVSync(true);
    WindowParams params;
    // Contradicts the stored flag on purpose, so the result tells which of the two wins.
    params.vSync = false;
    // SetVSync may already have told the driver if GL was loaded by an earlier test in this
    // process; only the creation's own call should count.
    m_video.calls.clear();
    system.CreateWindow(params);
    EXPECT_EQ(StringList{"1"}, m_video.Calls("setSwapInterval"));
    EXPECT_TRUE(system.GetCurrentParams().vSync);
    EXPECT_TRUE(system.GetDesiredParams().vSync);
    Poll();
    EXPECT_EQ("true", Run("System.vSync"));

    m_video.calls.clear();
    // With a window there, the assignment reaches the driver at once, with no new creation and no
    // poll.
    Run("System.vSync = false");
    EXPECT_EQ(StringList{"0"}, m_video.Calls("setSwapInterval"));
    EXPECT_FALSE(system.GetVSync());
}

// Before the first window the flag is only stored; the death-test child is a fresh process,
// where GL counts as not loaded.
TEST_F(FakeVideoTest, VSyncBeforeAWindowOnlyStoresTheFlag)
{
    // In this style the child starts the test program again and runs only this test, instead of
    // forking with the state earlier tests left behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations failing in the child would not reach the parent, so both checks go into the
    // exit code: 0 when no swap call was recorded and the flag is stored, otherwise 1.
    EXPECT_EXIT(
        {
            Subsystem& system = System();
            m_video.calls.clear();
            Run("System.vSync = true");
            // As the program does, the child ends without releasing its services.
            std::_Exit(m_video.Calls("setSwapInterval").empty() && system.GetVSync() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A resize makes the window anew at the event's size, kind and depth kept.
TEST_F(FakeVideoTest, AResizeCreatesTheWindowAtTheEventsSize)
{
    Subsystem& system = System();
    WindowParams params;
    params.resizable = true;
    params.colorBits = 16;
    system.CreateWindow(params);
    // Leaves an edit in the desired set that no window has taken up. The resize must start from
    // the current set with its 16 bits, not from this 32.
    Run("System.depth = 32");
    m_video.calls.clear();
    const input::InputEvent resize = ResizeEvent(640, 480);
    system.OnInputEvent(resize);
    EXPECT_TRUE(resize.handled);
    EXPECT_EQ(StringList{Mode(640, 480, SDL_OPENGL | SDL_RESIZABLE)},
              m_video.Calls("setVideoMode"));
    // BUFFER_SIZE is the first attribute a creation sets, so the first entry tells the colour
    // depth used.
    EXPECT_EQ("BUFFER_SIZE 16", m_video.Calls("setAttribute").at(0));
    Poll();
    EXPECT_EQ("[640, 480]", Run("System.resolution"));
    // The new window's parameters replace the desired set as well, so the pending 32 is gone and
    // script reads 16 after the poll.
    EXPECT_EQ("16", Run("System.depth"));
    EXPECT_EQ(Vec2i(640, 480), gui::GetWindowParams().resolution);
}

// A refused re-creation logs the reason and goes back to the window there was; only when
// that fails too does the failure reach the main loop, once.
TEST_F(FakeVideoTest, AFailedReCreationFallsBackToTheWindowBefore)
{
    Subsystem& system = System();
    system.CreateWindow(WindowParams());
    const String before = Sets(system);

    // Refuses this width only: the resize to 666 fails while the way back to 800 stays open.
    m_video.refusedWidths = {666};
    m_video.calls.clear();
    testsupport::LogCapture log;
    const input::InputEvent resize = ResizeEvent(666, 400);
    system.OnInputEvent(resize);
    EXPECT_TRUE(resize.handled);
    EXPECT_EQ((StringList{Mode(666, 400, SDL_OPENGL | SDL_RESIZABLE),
                          Mode(800, 600, SDL_OPENGL | SDL_RESIZABLE)}),
              m_video.Calls("setVideoMode"));
    EXPECT_EQ(StringList{"Couldn't make the window anew: Couldn't set video mode, SDL-error: "
                         "fake SDL failure; the window before is made again"},
              log.Texts({logging::LOG_ERROR}));
    const StringList texts = log.Texts();
    // Two attempts began, the refused one and the return to the old size, and the second ran to
    // its end.
    EXPECT_EQ(2, std::count(texts.begin(), texts.end(), String("Creating window...")));
    EXPECT_TRUE(log.Contains("Window created."));
    EXPECT_EQ(before, Sets(system));
    // Nothing is kept for the main loop once the old window is back, so this call does nothing.
    EXPECT_NO_THROW(system.RethrowWindowFailure());

    // "recreateWindow" takes the same way; now every mode fails.
    m_video.refusedWidths = {0};
    // The attempt and the return to the old window both fail now. The exception does not come out
    // of the script; the core keeps it until RethrowWindowFailure is called.
    Run("System.resolution = [666, 400]; System.recreateWindow");
    // Script run afterwards works as usual, which shows that the failure is not thrown into
    // whatever code happens to run next.
    EXPECT_NO_THROW(Run("1"));
    String thrown;
    try
    {
        system.RethrowWindowFailure();
    }
    catch (const std::runtime_error& e)
    {
        thrown = e.what();
    }
    EXPECT_EQ("Couldn't set video mode, SDL-error: fake SDL failure", thrown);
    // The first call handed the failure over and cleared it, so a second one has nothing to throw.
    EXPECT_NO_THROW(system.RethrowWindowFailure());
}

// Settings that cannot make a window give way once to the fallback, after a warning that
// names every one of them as it reads in script; the failure of the fallback itself, or of
// settings that are the fallback's own, goes on.
TEST_F(FakeVideoTest, AWindowThatCannotBeMadeFallsBackOnceAndNamesItsSettings)
{
    // Differs from the default 800x600, so a fallback that used default parameters instead of the
    // ones passed in would be noticed.
    WindowParams builtIn;
    builtIn.resolution = Vec2i(736, 536);
    // Copied from the fallback so that one setting differs, and the warning names that one alone.
    // The set below differs in four, which the warning lists in a fixed order.
    WindowParams antiAliased = builtIn;
    antiAliased.antiAlias = 1000;
    WindowParams several;
    several.resolution = Vec2i(1000, 700);
    several.fullScreen = true;
    several.resizable = false;
    several.colorBits = 16;
    // In the first row no mode is tried for the refused settings, as attributes are set before the
    // mode. Its fallback gets through although the attribute is still refused, because it asks for
    // 0 samples. Where every mode is refused, the modes show a single second attempt and no
    // further ones.
    const struct
    {
        const char* name;
        WindowParams params;
        int refusedAttribute;
        std::vector<int> refusedWidths;
        StringList modes;
        const char* warning;
        const char* thrown;
    } rows[] = {
        {"too many samples",
         antiAliased,
         SDL_GL_MULTISAMPLESAMPLES,
         {},
         {Mode(736, 536, SDL_OPENGL | SDL_RESIZABLE)},
         "The window could not be made with System.antiAlias = 1000 (Couldn't set the AA "
         "samples); it is made with the built-in settings",
         ""},
        {"a mode the display refuses",
         several,
         -1,
         {1000},
         {Mode(1000, 700, SDL_OPENGL | SDL_FULLSCREEN), Mode(736, 536, SDL_OPENGL | SDL_RESIZABLE)},
         "The window could not be made with System.resizable = false, System.fullscreen = true, "
         "System.resolution = [1000, 700], System.depth = 16 (Couldn't set video mode, "
         "SDL-error: fake SDL failure); it is made with the built-in settings",
         ""},
        {"settings that work",
         several,
         -1,
         {},
         {Mode(1000, 700, SDL_OPENGL | SDL_FULLSCREEN)},
         "",
         ""},
        {"no mode at all",
         several,
         -1,
         {0},
         {Mode(1000, 700, SDL_OPENGL | SDL_FULLSCREEN), Mode(736, 536, SDL_OPENGL | SDL_RESIZABLE)},
         "The window could not be made with System.resizable = false, System.fullscreen = true, "
         "System.resolution = [1000, 700], System.depth = 16 (Couldn't set video mode, "
         "SDL-error: fake SDL failure); it is made with the built-in settings",
         "Couldn't set video mode, SDL-error: fake SDL failure"},
        {"the built-in settings themselves",
         builtIn,
         -1,
         {0},
         {Mode(736, 536, SDL_OPENGL | SDL_RESIZABLE)},
         "",
         "Couldn't set video mode, SDL-error: fake SDL failure"},
    };
    Subsystem& system = System();
    for (const auto& row : rows)
    {
        m_video.refusedAttribute = row.refusedAttribute;
        m_video.refusedWidths = row.refusedWidths;
        m_video.calls.clear();
        testsupport::LogCapture log;
        String thrown;
        try
        {
            system.CreateWindowOrFallBack(row.params, builtIn);
        }
        catch (const std::runtime_error& e)
        {
            thrown = e.what();
        }
        EXPECT_EQ(row.thrown, thrown) << row.name;
        EXPECT_EQ(row.modes, m_video.Calls("setVideoMode")) << row.name;
        // The fake window has no data directory: the fonts warn that they are missing.
        StringList warnings;
        // Keeps only the lines about the fallback, recognised by how they begin.
        for (const String& text : log.Texts({logging::LOG_WARNING}))
            if (text.find("The window could not") == 0)
                warnings.push_back(text);
        // A row with no warning text expects no fallback line at all, not an empty one.
        EXPECT_EQ(row.warning[0] ? StringList{row.warning} : StringList(), warnings) << row.name;
        if (thrown.empty())
        {
            // The warning also tells which window must exist now: the fallback's if there was one,
            // otherwise the one asked for. Rows that throw are skipped, as they have no new window
            // to describe.
            const WindowParams& made = row.warning[0] ? builtIn : row.params;
            EXPECT_EQ(Describe(made) + " / " + Describe(made), Sets(system)) << row.name;
        }
    }
}

TEST_F(FakeVideoTest, InputAndTheGUIReadTheCurrentWindow)
{
    Subsystem& system = System();
    WindowParams params;
    params.resolution = Vec2i(640, 400);
    params.fullScreen = true;
    system.CreateWindow(params);
    const input::InputEnvironment& environment = input::InputEnvironment::Get();
    EXPECT_EQ(400, environment.GetWindowHeight());
    EXPECT_TRUE(environment.IsFullScreen());
    EXPECT_EQ(Vec2i(640, 400), gui::GetWindowParams().resolution);

    gui::GUI& gui = *gui::GUI::GetInstance();
    // Script can reach the GUI only once it is published under its name; the fixture does that for
    // the core alone.
    script::Reflected::Publish(script::ReflectedPtr(&gui));
    Run("GUI.scale = 2; GUI.clickTolerance = 7; GUI.clickTimeTolerance = 0.5");
    EXPECT_EQ(2, environment.GetScale());
    EXPECT_EQ(7, environment.GetClickTolerance());
    EXPECT_EQ(0.5f, environment.GetClickTimeTolerance());
    // The GUI measures in scaled units: 640x400 pixels at scale 2 are 320x200, and by the same
    // division the pixel (100, 50) lies at (50, 25).
    EXPECT_EQ(math::Vec2(320, 200), gui.GetSize());
    EXPECT_EQ(math::Vec2(50, 25), input::PixelsToGUI(100, 50));
    // Unpublish removes "System" only, so this test has to take out the second name itself before
    // the services are forgotten.
    script::Parser::GetInstance()->GetRootScope()->RemoveVariable("GUI");
}

// Chords that act only while the simulation runs learn it from the runtime core.
TEST_F(FakeVideoTest, InputReadsWhetherTheSimulationRuns)
{
    // Called for its effect alone: making the core connects the input environment to the
    // simulation.
    System();
    // A reference to the simulation's own flag, so writing it changes what the environment reads
    // without running a simulation.
    auto& running = physics::Simulation::GetInstance()->m_running;
    const input::InputEnvironment& environment = input::InputEnvironment::Get();
    for (const bool value : {false, true})
    {
        running = value;
        EXPECT_EQ(value, environment.IsSimulationRunning()) << "running " << value;
    }
}

TEST_F(FakeVideoTest, TheIconIsSetFromTheDataDirectoryBeforeAnyWindow)
{
    const String icon = WorkDir() + "data/textures/logos/icon.bmp";
    std::filesystem::create_directories(WorkDir() + "data/textures/logos");
    // The file has to be in place before System() is first called, because the icon is read while
    // the core is made.
    std::filesystem::copy_file(String(VEXO_SOURCE_DIR) + "/data/textures/logos/icon.bmp", icon);
    System();
    EXPECT_EQ(StringList{"32 32"}, m_video.Calls("setIcon"));
    EXPECT_TRUE(m_video.Calls("setVideoMode").empty());

    // A missing or broken file leaves the default icon.
    for (const char* content : {"", "BM not a bitmap"})
    {
        // The icon is looked for once per core, so each case needs a new one. The scratch
        // directory outlasts this restart, which is why the good icon is removed by hand below.
        TearDown();
        SetUp();
        m_video.calls.clear();
        std::filesystem::remove(icon);
        // No content stands for the missing file; otherwise a file is written that starts like a
        // bitmap and is none.
        if (*content)
        {
            std::filesystem::create_directories(WorkDir() + "data/textures/logos");
            std::ofstream(icon) << content;
        }
        System();
        EXPECT_TRUE(m_video.Calls("setIcon").empty()) << content;
    }
}

TEST_F(FakeVideoTest, CaptionGoesToTheWindowWithoutIconTitle)
{
    System().SetCaption("Starting Vexo...");
    // The caption reaches SDL although no window has been made yet, and it is recorded as the
    // title alone.
    EXPECT_EQ(StringList{"Starting Vexo..."}, m_video.Calls("setCaption"));
}

// A scene's title of megabytes would make an X request too long; the cut never splits a
// character of several bytes.
TEST_F(FakeVideoTest, LongCaptionsAreCut)
{
    // The limit counts bytes, not characters, and does not include the dots added after a cut.
    const size_t limit = Subsystem::s_maxCaption;
    const util::String ascii(limit, 'a');
    // The limit falls inside the last "\xC3\xA9".
    const util::String accents = util::String(limit - 1, 'b') + "\xC3\xA9";
    // A title of exactly the limit passes unchanged; one byte more is cut back to the limit and
    // gets the dots.
    System().SetCaption(ascii);
    System().SetCaption(ascii + "z");
    // This title is one byte over the limit, and a cut there would keep "\xC3" without its second
    // byte. The cut therefore steps back to limit - 1, leaving only the b's before the dots.
    System().SetCaption(accents);
    System().SetCaption(util::String(17 << 20, 'c'));
    EXPECT_EQ((StringList{ascii, ascii + "...", util::String(limit - 1, 'b') + "...",
                          util::String(limit, 'c') + "..."}),
              m_video.Calls("setCaption"));
}

// The services go with the runtime core, SDL last.
TEST_F(FakeVideoTest, ReleasingTheCoreReleasesItsServicesAndQuitsSDL)
{
    System().CreateWindow(WindowParams());
    // These two are not sure to exist after a window creation, so they are made here; otherwise
    // finding them gone below would prove nothing.
    rendering::TextureManager::GetInstance();
    util::ZipWrapper::GetInstance();
    ASSERT_TRUE(rendering::Renderer::s_instance && input::Input::s_instance &&
                gui::GUI::s_instance && script::Parser::s_instance);
    // The root scope holds a pointer to the core under "System", which has to go before the core
    // is forgotten, in the same order as in TearDown.
    Unpublish();
    m_video.calls.clear();
    renderingtest::ForgetService<Subsystem>();
    EXPECT_FALSE(rendering::Renderer::s_instance);
    EXPECT_FALSE(input::Input::s_instance);
    EXPECT_FALSE(gui::GUI::s_instance);
    EXPECT_FALSE(rendering::TextureManager::s_instance);
    EXPECT_FALSE(util::FileSystem::s_instance);
    EXPECT_FALSE(script::Parser::s_instance);
    EXPECT_FALSE(util::ZipWrapper::s_instance);
    // The whole record is compared: releasing the core makes one video call and no other.
    EXPECT_EQ(StringList{"quit"}, m_video.calls);
    // With the services gone, the input environment and the GUI answer with defaults, scale 1 and
    // height 600, and do not reach for what was released.
    EXPECT_EQ(1, input::InputEnvironment::Get().GetScale());
    EXPECT_EQ(600, gui::GetWindowParams().resolution.y);
}

TEST_F(FakeVideoTest, AFailingSDLStartIsThrownWithSDLsReason)
{
    // Has to be set before the core is made, since SDL is started in its constructor.
    m_video.initFails = true;
    testsupport::LogCapture log;
    String thrown;
    try
    {
        core::Subsystem::GetInstance();
    }
    catch (const std::runtime_error& e)
    {
        thrown = e.what();
    }
    EXPECT_EQ("Couldn't init SDL: fake SDL failure", thrown);
    const StringList warnings = log.Texts({logging::LOG_WARNING});
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(String::npos, warnings[0].find("core/Subsystem.cpp:"));
    EXPECT_NE(String::npos, warnings[0].find(": core::Subsystem::Subsystem()"));
    // A constructor that throws must leave no half-made core behind as the instance.
    EXPECT_FALSE(core::Subsystem::s_instance);
}

using RealSDLTest = coretest::SubsystemTest;

// The real SDL on a display that is not there, in a child process.
TEST_F(RealSDLTest, ADisplayWithoutServerFailsWithSDLsReason)
{
    // The child is a new process, so its changed environment and its SDL start do not touch the
    // other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 means that the core threw, and 0 that SDL started after all. The message is
    // printed in brackets so that the pattern can require some reason after the colon; its wording
    // is SDL's and is left open.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":9999", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            try
            {
                core::Subsystem::GetInstance();
            }
            catch (const std::runtime_error& e)
            {
                fprintf(stderr, "[%s]\n", e.what());
                std::_Exit(3);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(3), "\\[Couldn't init SDL: .+\\]");
}

} // namespace
