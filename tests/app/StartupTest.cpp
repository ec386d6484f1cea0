#include "PublishedSceneObjects.h"
#include "app/App.h"
#include "app/AppGUI.h"
#include "app/Main.h"
#include "app/undo/Undoer.h"
#include "app/widgets/Widget.h"
#include "core/Subsystem.h"
#include "logging/Log.h"
#include "rendering/GLTestHelpers.h"
#include "script/Parser.h"
#include "support/FakeVideo.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Time.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <vector>

// The program from its first service to its end, in a child process each time (it ends with
// std::_Exit), on a fake window system; the main loop ends at its first check.
namespace
{

using util::String;
using util::StringList;

void WriteFile(const String& path, const String& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

bool FileExists(const String& path)
{
    return std::filesystem::exists(path);
}

// Every log line of the child, as "level text", appended to a file at once, since the child
// ends without running anything after it.
class LogFileTap
{
public:
    explicit LogFileTap(const String& path) : m_file(path, std::ios::app)
    {
        logging::SetLogTap(&LogFileTap::Record, this);
    }

private:
    static void Record(void* context, logging::LogLevel level, const String& text)
    {
        std::ofstream& file = static_cast<LogFileTap*>(context)->m_file;
        file << int(level) << " " << text << "\n" << std::flush;
    }

    std::ofstream m_file;
};

// What the test's child throws from the loop's first sleep; the default asks for the exit.
enum class Ending
{
    kExit,
    kBadAlloc,
    kRuntimeError,
    kInt,
};

Ending s_ending = Ending::kExit;

// What start-up left in the application, which only the running program can tell.
const char* const kFirstRunDone = "(test) first-run step done";

// The undo history at the first frame, the oldest step first.
const char* const kHistory = "(test) history:";
// The open widget windows at the first frame with their places, in their order.
const char* const kWindows = "(test) windows:";

void EndAtFirstSleep(uint32_t)
{
    if (app::App::GetInstance()->IsStartupDone())
        logging::Log(logging::LOG_DETAIL, kFirstRunDone);
    String history = kHistory;
    for (const app::ActionPtr& step : app::Undoer::GetInstance()->GetUndoStack())
        history += " " + step->GetName();
    logging::Log(logging::LOG_DETAIL, history);
    String windows = kWindows;
    for (const app::WidgetPtr& window : app::App::GetInstance()->GetGUI().GetWidgets())
        windows += " " + window->GetWidgetID() + "@" +
                   std::to_string(int(window->GetPosition().x)) + "," +
                   std::to_string(int(window->GetPosition().y));
    logging::Log(logging::LOG_DETAIL, windows);
    switch (s_ending)
    {
    case Ending::kExit:
        core::Subsystem::GetInstance()->Exit();
        return;
    case Ending::kBadAlloc:
        throw std::bad_alloc();
    case Ending::kRuntimeError:
        throw std::runtime_error("loop failure");
    case Ending::kInt:
        throw 7;
    }
}

// The fake window system draws nothing but gives back the viewport it was given, as a driver
// does: the scene saved at exit grabs its thumbnail from the viewport.
void AnswerViewportQueries()
{
    static int viewport[4] = {0, 0, 0, 0};
    rendering::GLFunctions& gl = rendering::GL();
    gl.Viewport = [](int x, int y, int width, int height)
    {
        const int given[4] = {x, y, width, height};
        std::copy(given, given + 4, viewport);
    };
    // GL_VIEWPORT; no GL header here.
    gl.GetIntegerv = [](unsigned int name, int* values)
    {
        if (name == 0x0BA2)
            std::copy(viewport, viewport + 4, values);
    };
}

class StartupTest : public testing::Test
{
protected:
    String Work() const { return m_scratch / "work/"; }
    String TapPath() const { return m_scratch / "tap.txt"; }

    // Runs in the child: start-up in the scratch work directory with these arguments after
    // the program's name, on a desktop of that size, with the start scene in place.
    [[noreturn]] void Start(const StringList& arguments, Ending ending = Ending::kExit,
                            int desktopWidth = 1280, int desktopHeight = 1024)
    {
        std::filesystem::create_directories(Work());
        if (!FileExists(Work() + "scenes/Welcome.vxn"))
            WriteFile(Work() + "scenes/Welcome.vxn", "Scene.title = \"Welcome\"");
        static testsupport::FakeVideo video;
        video.desktop[0] = desktopWidth;
        video.desktop[1] = desktopHeight;
        video.refusedAttribute = m_refusedAttribute;
        static renderingtest::GLRecorder gl;
        AnswerViewportQueries();
        static LogFileTap tap(TapPath());
        s_ending = ending;
        util::SetDelayCall(&EndAtFirstSleep);
        setenv("CI", "1", 1);
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        util::FileSystem::GetInstance()->SetWorkDir(Work());
        static std::vector<String> texts;
        texts = {"vexo"};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        static std::vector<char*> argv;
        for (String& text : texts)
            argv.push_back(text.data());
        app::RunProgram(int(argv.size()), argv.data());
    }

    // The child's log lines of these levels, in order.
    StringList Tap(std::initializer_list<int> levels) const
    {
        StringList lines;
        std::ifstream file(TapPath());
        String line;
        while (std::getline(file, line))
        {
            const size_t blank = line.find(' ');
            const int level = std::stoi(line.substr(0, blank));
            for (int wanted : levels)
                if (level == wanted)
                    lines.push_back(line.substr(blank + 1));
        }
        return lines;
    }
    bool TapHas(const String& text) const
    {
        const StringList lines = Tap({1, 2, 4, 6, 8, 16});
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    String Config() const { return testsupport::ReadDiskFile(Work() + "config.cfg"); }
    // The child's detail and status lines hold these, in this order, each after the one before.
    void ExpectInOrder(const StringList& expected) const
    {
        const StringList lines = Tap({8, 16});
        auto at = lines.begin();
        for (const String& step : expected)
        {
            at = std::find(at, lines.end(), step);
            ASSERT_NE(lines.end(), at) << "missing or out of order: " << step;
        }
    }

    testsupport::ScratchDir m_scratch;
    // The window attribute the child's fake display refuses, -1 for none.
    int m_refusedAttribute = -1;
};

// The first start: every step announced in order, the window fitted to the desktop, and at
// the end the root scope in "config.cfg", the scene in "_ONEXITSAVE.vxz" and code 0.
TEST_F(StartupTest, AFirstRunAnnouncesEachStepAndSavesTheConfiguration)
{
    WriteFile(Work() + "autoexec.cfg", "// nothing");
    EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "");
    const StringList expected = {"Init SDL...",
                                 "Subsystem initialized",
                                 "Threadpool...",
                                 "Resources...",
                                 "Simulation...",
                                 "SPH...",
                                 "Scene...",
                                 "GUI...",
                                 "Looking for tablet...",
                                 "Adding console...",
                                 "Adding Reflection...",
                                 "Starting application...",
                                 "Application created",
                                 "Parsing " + Work() + "autoexec.cfg...",
                                 "Creating window...",
                                 "Window created.",
                                 "Multi-texturing is supported",
                                 "Initializing thread-pool...",
                                 "Prefetching resources...",
                                 "Creaing GUI...",
                                 "Loading " + Work() + "scenes/Welcome.vxn...",
                                 "Loaded scene " + Work() + "scenes/Welcome.vxn",
                                 "Start scene loaded",
                                 "Running program...",
                                 "Entering game loop",
                                 "Subsystem::Run returned, saving config...",
                                 "Destroying subsystem",
                                 "Returning 0 from main"};
    ExpectInOrder(expected);
    const StringList lines = Tap({8, 16});
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Start scene loaded"));
    EXPECT_TRUE(TapHas(kFirstRunDone));
    EXPECT_TRUE(Tap({6}).empty()) << Tap({6}).front();
    const String config = Config();
    EXPECT_EQ(0u, config.find("// Generated by Vexo v5.28\n\n")) << config.substr(0, 80);
    for (const char* object :
         {"System -> {", "Sim -> {", "Threading -> {", "Resources -> {", "Console -> {"})
        EXPECT_NE(String::npos, config.find(object)) << object;
    EXPECT_NE(String::npos, config.find("resolution = [800, 600]"));
    EXPECT_FALSE(FileExists(Work() + "config.autosave.cfg"));
    EXPECT_TRUE(FileExists(Work() + "scenes/_ONEXITSAVE.vxz"));
}

// The autosave wins over "config.cfg" and is gone after a normal end; "config.cfg" alone
// runs; neither is a first run; a missing "autoexec.cfg" is an error line and start-up goes on.
TEST_F(StartupTest, TheConfigurationBranches)
{
    const struct
    {
        bool autoexec;
        bool autosave;
        bool config;
        const char* resolution;
    } cases[] = {
        {true, true, true, "[640, 480]"},
        {true, false, true, "[700, 500]"},
        {false, false, true, "[700, 500]"},
        {true, false, false, "[800, 600]"},
    };
    for (const auto& c : cases)
    {
        const String row = String(c.autoexec ? "autoexec " : "") + (c.autosave ? "autosave " : "") +
                           (c.config ? "config" : "");
        std::filesystem::remove_all(Work());
        std::filesystem::remove(TapPath());
        if (c.autoexec)
            WriteFile(Work() + "autoexec.cfg", "System.maxFPS = 40");
        if (c.autosave)
            WriteFile(Work() + "config.autosave.cfg", "System.resolution = [640, 480]");
        if (c.config)
            WriteFile(Work() + "config.cfg", "System.resolution = [700, 500]");
        EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "") << row;

        const StringList status = Tap({16});
        const auto parsed = [&](const char* file) {
            return std::count(status.begin(), status.end(), "Parsing " + Work() + file + "...") ==
                   1;
        };
        EXPECT_TRUE(parsed("autoexec.cfg")) << row;
        EXPECT_EQ(c.autosave, parsed("config.autosave.cfg")) << row;
        EXPECT_EQ(c.config && !c.autosave, parsed("config.cfg")) << row;
        EXPECT_EQ(!c.autosave && !c.config, TapHas(kFirstRunDone)) << row;
        EXPECT_EQ(c.autosave, TapHas("Recovering config.autosave.cfg from previous crash")) << row;
        EXPECT_EQ(!c.autoexec, !Tap({6}).empty()) << row;
        if (!c.autoexec)
        {
            EXPECT_EQ(0u, Tap({6}).front().find("Failed loading config file: ")) << row;
        }
        EXPECT_NE(String::npos, Config().find(String("resolution = ") + c.resolution)) << row;
        EXPECT_EQ(c.autoexec, Config().find("maxFPS = 40") != String::npos) << row;
        EXPECT_FALSE(FileExists(Work() + "config.autosave.cfg")) << row;
    }
}

// A first run opens the start windows at their places; a later one keeps the windows its
// configuration restored.
TEST_F(StartupTest, AFirstRunOpensTheStartWindowsALaterOneKeepsTheRestoredOnes)
{
    EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(TapHas(String(kWindows) + " Toolbar@0,31 SimControl@0,70 EntityOptions@0,117"));
    String config = Config();
    const String toolbar = "widgetID = \"Toolbar\"";
    const size_t at = config.find(toolbar);
    ASSERT_NE(String::npos, at) << config;
    ASSERT_NE(String::npos, config.rfind("Scene.addWidget {", at)) << config;
    config.replace(at, toolbar.size(), "widgetID = \"Help\"");
    WriteFile(Work() + "config.cfg", config);
    std::filesystem::remove(TapPath());
    EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "");
    EXPECT_FALSE(TapHas(kFirstRunDone));
    String windows;
    for (const String& line : Tap({8}))
        if (line.find(kWindows) == 0)
            windows = line;
    for (const char* id : {" Help@", " SimControl@", " EntityOptions@"})
        EXPECT_NE(String::npos, windows.find(id)) << id << " in " << windows;
    EXPECT_EQ(String::npos, windows.find("Toolbar")) << windows;
}

// A configured window that cannot be made gives way to the built-in one, whichever file set
// it, and the program goes on; the file written at the end holds what was made.
TEST_F(StartupTest, AConfiguredWindowThatCannotBeMadeGivesWayToTheBuiltInOne)
{
    m_refusedAttribute = SDL_GL_MULTISAMPLESAMPLES;
    for (const char* file : {"config.cfg", "config.autosave.cfg"})
    {
        std::filesystem::remove_all(Work());
        std::filesystem::remove(TapPath());
        WriteFile(Work() + "autoexec.cfg", "");
        WriteFile(Work() + file, "System.antiAlias = 1000; System.maxFPS = 30;");
        EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "") << file;
        // The work directory has no data: fonts and textures warn that they are missing.
        StringList warnings;
        for (const String& line : Tap({1}))
            if (line.find("The window could not") == 0)
                warnings.push_back(line);
        EXPECT_EQ(StringList{"The window could not be made with System.antiAlias = 1000 "
                             "(Couldn't set the AA samples); it is made with the built-in "
                             "settings"},
                  warnings)
            << file;
        ExpectInOrder(
            {"Creating window...", "Creating window...", "Window created.", "Running program..."});
        EXPECT_NE(String::npos, Config().find("antiAlias = 1")) << file;
        EXPECT_EQ(String::npos, Config().find("antiAlias = 1000")) << file;
        EXPECT_NE(String::npos, Config().find("maxFPS = 30")) << file;
    }
}

// The first window keeps 64 pixels of the desktop free on each axis.
TEST_F(StartupTest, TheFirstWindowFitsTheDesktop)
{
    const struct
    {
        int width, height;
        const char* resolution;
    } cases[] = {{1024, 768, "[800, 600]"}, {800, 600, "[736, 536]"}, {640, 1024, "[576, 600]"}};
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(Work());
        EXPECT_EXIT(Start({}, Ending::kExit, c.width, c.height), testing::ExitedWithCode(0), "");
        EXPECT_NE(String::npos, Config().find(String("resolution = ") + c.resolution))
            << c.width << " x " << c.height;
    }
}

// The program's own entry with "--version", from the work directory: the test program's
// place is no install directory, so the current directory is the work directory. Standard
// output goes to the file.
[[noreturn]] void AskForTheVersion(const String& output)
{
    char program[] = "vexo";
    char version[] = "--version";
    char* argv[] = {program, version};
    if (!std::freopen(output.c_str(), "w", stdout))
        std::_Exit(3);
    std::exit(app::Main(2, argv));
}

TEST_F(StartupTest, TheCommandLineNamesTheScene)
{
    const struct
    {
        StringList arguments;
        bool version;
        const char* scene;
    } cases[] = {
        {{"-version"}, true, ""},
        {{"--version"}, true, ""},
        {{"a.vxn", "/version"}, true, ""},
        {{"x/versionx"}, false, ""},
        {{"/home/u/versions/a.vxn"}, false, "/home/u/versions/a.vxn"},
        {{"my", "scene.vxz"}, false, "my scene.vxz"},
        {{"-x", "a.vxn"}, false, "-x a.vxn"},
        {{"FILE:///home/u/s.vxn"}, false, "/home/u/s.vxn"},
        {{"file:///home/u/a%20b.vxn"}, false, "/home/u/a b.vxn"},
        {{"S.VXZ"}, false, "S.VXZ"},
        {{"a.vxn", "b.cfg"}, false, ""},
        {{}, false, ""},
    };
    for (const auto& c : cases)
    {
        std::vector<String> texts = {"vexo"};
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (String& text : texts)
            argv.push_back(text.data());
        String row;
        for (const String& argument : c.arguments)
            row += "'" + argument + "' ";
        bool version = false;
        for (size_t i = 1; i < texts.size(); ++i)
            version = version || app::IsVersionArgument(texts[i]);
        EXPECT_EQ(c.version, version) << row;
        EXPECT_EQ(c.scene, app::SceneArgument(int(argv.size()), argv.data())) << row;
    }

    // The version is told before any service exists, and nothing is written.
    std::filesystem::create_directories(Work());
    std::filesystem::current_path(Work());
    const String output = m_scratch / "version.txt";
    EXPECT_EXIT(AskForTheVersion(output), testing::ExitedWithCode(0), "");
    // After the work directory's lines (the program's place is none), the full name.
    EXPECT_EQ("exe name = vexo\nworkdir =  \nVexo v5.28\n", testsupport::ReadDiskFile(output));
    EXPECT_TRUE(std::filesystem::is_empty(Work()));

    // The scene named is loaded quietly, and the start hook follows as after the start scene.
    EXPECT_EXIT(Start({"my", "scene.vxz"}), testing::ExitedWithCode(0), "");
    ExpectInOrder({"Creaing GUI...", "Loading argument my scene.vxz", "Start scene loaded",
                   "Running program..."});
    const StringList errors = Tap({6});
    // A name without a folder is looked for in the scene directory.
    const String missing = "Could not find file \"" + Work() + "scenes/my scene.vxz\"";
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), missing));
    EXPECT_TRUE(TapHas(String(kHistory) + " UndoLoadScene")) << "a missing scene is a step too";
}

// The start scene is the first step of the history, unless the configuration turned
// recording off.
TEST_F(StartupTest, TheStartSceneIsTheFirstUndoStep)
{
    const struct
    {
        const char* autoexec;
        const char* history;
    } rows[] = {
        {"// nothing", " UndoLoadScene"},
        {"App.maxUndo = 0", ""},
    };
    for (const auto& row : rows)
    {
        std::filesystem::remove_all(Work());
        std::filesystem::remove(TapPath());
        WriteFile(Work() + "autoexec.cfg", row.autoexec);
        EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "") << row.autoexec;
        EXPECT_TRUE(TapHas("Loaded scene " + Work() + "scenes/Welcome.vxn")) << row.autoexec;
        EXPECT_TRUE(TapHas(String(kHistory) + row.history)) << row.autoexec;
    }
}

// A normal end saves the scene and deletes the autosave of the crash before, so that the next
// start opens the scene as it was left.
TEST_F(StartupTest, ANormalEndLeavesItsSceneForTheNextStart)
{
    WriteFile(Work() + "autoexec.cfg", "");
    WriteFile(Work() + "scenes/_AUTOSAVE.vxn", "Scene.title = \"crashed\"");
    EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(TapHas("Loading " + Work() + "scenes/_AUTOSAVE.vxn..."));
    EXPECT_FALSE(FileExists(Work() + "scenes/_AUTOSAVE.vxn"));
    EXPECT_TRUE(FileExists(Work() + "scenes/_ONEXITSAVE.vxz"));

    std::filesystem::remove(TapPath());
    EXPECT_EXIT(Start({}), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(TapHas("Loading " + Work() + "scenes/_ONEXITSAVE.vxz..."));
    EXPECT_TRUE(Tap({6}).empty()) << Tap({6}).front();
}

// Without a scene on the command line: the periodic autosave, else the scene saved at exit,
// else "Welcome".
TEST_F(StartupTest, TheStartSceneWithoutArguments)
{
    // Loading takes a snapshot first, whose settings statements name the published objects.
    const apptest::PublishedSceneObjects published;
    util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
    testing::internal::CaptureStdout();
    util::FileSystem::GetInstance()->SetWorkDir(Work());
    testing::internal::GetCapturedStdout();
    const struct
    {
        bool autosave;
        bool onExit;
        const char* scene;
    } cases[] = {{true, true, "_AUTOSAVE.vxn"},
                 {true, false, "_AUTOSAVE.vxn"},
                 {false, true, "_ONEXITSAVE.vxz"},
                 {false, false, "Welcome"}};
    renderingtest::ForgetService<app::Undoer>();
    const app::Undoer& history = *app::Undoer::GetInstance();
    size_t steps = 0;
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(Work());
        if (c.autosave)
            WriteFile(Work() + "scenes/_AUTOSAVE.vxn", "");
        if (c.onExit)
            WriteFile(Work() + "scenes/_ONEXITSAVE.vxz", "");
        testsupport::LogCapture log;
        core::LoadStartScene();
        const String loading = String("Loading ") + Work() + "scenes/" + c.scene + "...";
        EXPECT_TRUE(c.autosave || c.onExit
                        ? log.Contains(loading)
                        : log.Contains("Could not find file \"" + Work() + "scenes/Welcome.vxz\""))
            << c.scene;
        ASSERT_EQ(++steps, history.GetUndoStack().size()) << c.scene;
        EXPECT_EQ("UndoLoadScene", history.GetUndoTop()->GetName()) << c.scene;
    }
    // The program never releases the application; a test process must, before the static
    // registries it uses go.
    renderingtest::ForgetService<app::Undoer>();
    renderingtest::ForgetService<app::App>();
}

// Start-up's checks of the floating-point environment: a NaN not recognised, of either
// precision, is a failed code assertion from the entry point, caught by the handlers before the
// configuration runs.
TEST_F(StartupTest, AFloatingPointEnvironmentWithoutNaNsEndsStartUp)
{
    const struct
    {
        app::NaNTest test;
        const char* expression;
    } cases[] = {
        {[](double, bool) { return false; }, "IsNaN(NaN<float>())"},
        {[](double value, bool single) { return single && std::isnan(value); },
         "IsNaN(NaN<double>())"},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(Work());
        std::filesystem::remove(TapPath());
        WriteFile(Work() + "autoexec.cfg", "");
        EXPECT_EXIT(
            {
                app::SetNaNTest(c.test);
                Start({});
            },
            testing::ExitedWithCode(1), "Exception caught: Code assertion failed")
            << c.expression;
        const String failure = String("Code assertion failed: \"") + c.expression +
                               "\" in function int main(int, char**) inf ";
        const StringList errors = Tap({6});
        ASSERT_EQ(1u, errors.size()) << c.expression;
        EXPECT_EQ(0u, errors[0].find("Exception caught in main: " + failure)) << errors[0];
        EXPECT_NE(String::npos, errors[0].find("Main.cpp:")) << errors[0];
        StringList assertions;
        for (const String& line : Tap({8}))
            if (line.find("assertion failed") != String::npos)
                assertions.push_back(line);
        ASSERT_EQ(1u, assertions.size()) << c.expression;
        EXPECT_EQ(0u, assertions[0].find(failure)) << assertions[0];
        EXPECT_TRUE(TapHas("Starting application...")) << c.expression;
        EXPECT_FALSE(TapHas("Application created")) << c.expression;
        EXPECT_FALSE(TapHas("Parsing " + Work() + "autoexec.cfg...")) << c.expression;
        EXPECT_FALSE(FileExists(Work() + "config.cfg")) << c.expression;
    }
}

// An exception out of the loop: its log line, the box's title and text on standard error,
// the code, and no configuration written.
TEST_F(StartupTest, TheTopLevelHandlers)
{
    const struct
    {
        Ending ending;
        int code;
        const char* error;
        const char* box;
    } cases[] = {
        {Ending::kBadAlloc, 1,
         "std::bad_alloc caught - Out of memory! Install more RAM, or try decreasing App.maxUndo "
         "in config.autosave.cfg and config.cfg and restart Vexo.",
         "Out of memory!: Out of memory! Install more RAM"},
        {Ending::kRuntimeError, 1, "Exception caught in main: loop failure",
         "Exception caught: loop failure"},
        {Ending::kInt, 2, "Unknown exception caught in main.", "Unknown exception caught: Badness"},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(Work());
        std::filesystem::remove(TapPath());
        WriteFile(Work() + "autoexec.cfg", "");
        WriteFile(Work() + "config.autosave.cfg", "// left by a crash");
        EXPECT_EXIT(Start({}, c.ending), testing::ExitedWithCode(c.code), c.box) << c.error;
        EXPECT_EQ(StringList{c.error}, Tap({6})) << c.error;
        EXPECT_FALSE(FileExists(Work() + "config.cfg")) << c.error;
        EXPECT_TRUE(FileExists(Work() + "config.autosave.cfg")) << c.error;
    }
}

} // namespace
