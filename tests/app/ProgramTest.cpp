#include "ProgramUnderX.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program as a user runs it: its own window on the test's X server (Mesa's software
// rasteriser), closed by a window manager's request or ended by signals.
namespace
{

using apptest::Ending;
using apptest::ProgramUnderX;
using util::String;

const char* const kCaption = "Vexo v5.28";

// One error line of the log file, "!! ERROR: ..." after the time.
bool LogHasErrors(const ProgramUnderX& program)
{
    return program.ReadFile("Logfile.txt").find("!! ERROR: ") != String::npos;
}

String Describe(const Ending& ending)
{
    return ending.signal ? "signal " + std::to_string(ending.signal)
                         : "code " + std::to_string(ending.exitCode);
}

// Starts the program and waits for its window with the running caption.
unsigned long StartAndWait(ProgramUnderX& program, const String& display = "")
{
    program.Start(display);
    const unsigned long window = program.WaitForWindow(kCaption);
    EXPECT_NE(0ul, window) << program.Errors();
    return window;
}

void ExpectCleanEnd(ProgramUnderX& program, const String& what)
{
    const Ending ending = program.Wait();
    EXPECT_EQ(0, ending.exitCode) << what << ": " << Describe(ending) << "\n" << program.Errors();
    EXPECT_TRUE(program.HasFile("config.cfg")) << what;
    EXPECT_FALSE(program.HasFile("config.autosave.cfg")) << what;
}

// A window manager's close request ends the program normally: configuration saved, the
// crash marker gone.
TEST(ProgramTest, ClosingTheWindowSavesTheConfiguration)
{
    ProgramUnderX program;
    program.WriteFile("config.autosave.cfg", "System.maxFPS = 30;\n");
    const unsigned long window = StartAndWait(program);
    ASSERT_NE(0ul, window);
    EXPECT_TRUE(program.WaitForLogLine("Recovering config.autosave.cfg from previous crash"));
    ASSERT_TRUE(apptest::SendCloseRequest(program.Display(), window));
    ExpectCleanEnd(program, "close request");
    EXPECT_NE(String::npos, program.ReadFile("config.cfg").find("maxFPS = 30"));
    EXPECT_EQ(testsupport::ReadDiskFile(VEXO_SOURCE_DIR "/autoexec.cfg"),
              program.ReadFile("autoexec.cfg"));
}

// With the user trapped a close request does nothing; the window then still takes a resize,
// and SIGTERM still ends the program cleanly. The next start opens at the new size.
TEST(ProgramTest, TheTrapHoldsTheWindowOpenButNotAgainstSignals)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", "App.GUI.trapUser = true;\n");
    const unsigned long window = StartAndWait(program);
    ASSERT_NE(0ul, window);
    ASSERT_TRUE(apptest::SendCloseRequest(program.Display(), window));
    // The resize comes after the close request in the window's event order, so once the
    // window is made anew the request has been seen.
    program.WaitForLogLine("Window created.");
    program.RunOnDisplay({"xdotool", "windowsize", std::to_string(window), "500", "400"});
    EXPECT_TRUE(program.WaitForLogLine("Window created.", 2)) << program.Errors();
    EXPECT_TRUE(program.IsRunning());
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "SIGTERM while trapped");

    const unsigned long next = StartAndWait(program);
    EXPECT_EQ(std::make_pair(500, 400), program.WindowSize(next));
    program.Signal(SIGINT);
    ExpectCleanEnd(program, "SIGINT");
}

// SIGTERM while start-up still reads "autoexec.cfg", before any window: the program goes on
// to its first exit check and ends normally. The file is a pipe that start-up waits on.
TEST(ProgramTest, ASignalDuringStartUpEndsAtTheFirstCheck)
{
    ProgramUnderX program;
    const String pipe = program.WorkDir() + "autoexec.cfg";
    ::unlink(pipe.c_str());
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    program.Start();
    ASSERT_TRUE(program.WaitForLogLine("Parsing " + pipe + "...")) << program.Errors();
    EXPECT_FALSE(program.WaitForLogLine("Creating window...", 1, 0));
    program.Signal(SIGTERM);
    {
        std::ofstream writer(pipe);
        writer << "// let go\n";
    }
    ExpectCleanEnd(program, "SIGTERM in start-up");
    EXPECT_TRUE(program.WaitForLogLine("Running program...", 1, 0));
}

// Every value set in "config.cfg" comes back after a run, the file loads without an error,
// and a second run writes it byte for byte again. A killed run leaves it as it was.
TEST(ProgramTest, TheConfigurationComesBackAsItWasWritten)
{
    ProgramUnderX program;
    // The start scene, whose absence would be an error of its own.
    std::filesystem::create_directories(program.WorkDir() + "scenes");
    program.WriteFile("scenes/Welcome.vxn", "Scene.title = \"Welcome\"");
    program.WriteFile("config.cfg", "System.maxFPS = 45.5;\n"
                                    "System.minFPS = 7;\n"
                                    "System.resolution = [640, 480];\n"
                                    "System.vSync = true;\n"
                                    "Threading.numThreads = 3;\n"
                                    "Resources.force16BitTextures = true;\n"
                                    "GUI.scale = 1.5;\n"
                                    "Tablet.rightClickOverride = true;\n"
                                    "Keys.bind(\"f6\", {System.time});\n"
                                    "Keys.bind(\"on toggle f5\", {System.time});\n");
    unsigned long window = StartAndWait(program);
    ASSERT_NE(0ul, window);
    EXPECT_EQ(std::make_pair(640, 480), program.WindowSize(window));
    ASSERT_TRUE(apptest::SendCloseRequest(program.Display(), window));
    ExpectCleanEnd(program, "first run");

    const String written = program.ReadFile("config.cfg");
    const char* const values[] = {"maxFPS = 45.5",
                                  "minFPS = 7",
                                  "resolution = [640, 480]",
                                  "vSync = true",
                                  "numThreads = 3",
                                  "force16BitTextures = true",
                                  "scale = 1.5",
                                  "rightClickOverride = true",
                                  "Keys.bind(\"f6\", {System.time})",
                                  "Keys.bind(\"on toggle f5\", {System.time})"};
    for (const char* value : values)
        EXPECT_NE(String::npos, written.find(value)) << value << "\n" << written;

    window = StartAndWait(program);
    ASSERT_TRUE(apptest::SendCloseRequest(program.Display(), window));
    ExpectCleanEnd(program, "second run");
    EXPECT_EQ(written, program.ReadFile("config.cfg"));
    EXPECT_FALSE(LogHasErrors(program)) << program.ReadFile("Logfile.txt");

    StartAndWait(program);
    program.Signal(SIGKILL);
    EXPECT_EQ(SIGKILL, program.Wait().signal);
    EXPECT_EQ(written, program.ReadFile("config.cfg"));
}

// Waits until the log file holds the text somewhere; false when it does not come in time.
bool WaitForLogText(const ProgramUnderX& program, const String& text, double seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (program.ReadFile("Logfile.txt").find(text) == String::npos)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A run killed after an autosave comes back from both autosaves; a normal exit deletes them
// and the next start opens the exit save, into a scene folder that no one made before.
TEST(ProgramTest, AutosavesComeBackAfterACrashAndGoAtANormalExit)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", "App.autosaveTime = 0;\n");
    StartAndWait(program);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(program.HasFile("config.autosave.cfg") && program.HasFile("scenes/_AUTOSAVE.vxn")) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(program.HasFile("scenes/_AUTOSAVE.vxn")) << program.ReadFile("Logfile.txt");
    program.Signal(SIGKILL);
    EXPECT_EQ(SIGKILL, program.Wait().signal);

    StartAndWait(program);
    EXPECT_TRUE(program.WaitForLogLine("Recovering config.autosave.cfg from previous crash"));
    EXPECT_TRUE(WaitForLogText(program, "scenes/_AUTOSAVE.vxn...")) << program.Errors();
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "after the recovery");
    EXPECT_FALSE(program.HasFile("scenes/_AUTOSAVE.vxn"));
    EXPECT_TRUE(program.HasFile("scenes/_ONEXITSAVE.vxz"));

    StartAndWait(program);
    EXPECT_TRUE(WaitForLogText(program, "scenes/_ONEXITSAVE.vxz...")) << program.Errors();
    // The log file goes on over the runs: the recovery only in the second, "config.cfg" read
    // in the first and the third.
    const String log = program.ReadFile("Logfile.txt");
    const auto count = [&log](const String& text)
    {
        int found = 0;
        for (size_t at = log.find(text); at != String::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(1, count("Recovering config.autosave.cfg from previous crash")) << log;
    EXPECT_EQ(2, count("Parsing " + program.WorkDir() + "config.cfg...")) << log;
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "after the exit save");
}

// A downloaded scene, left as the start scene by a crash, sets settings, binds one to code
// that ends the program and keeps a value too deep to write. The configuration of the next
// start holds the user's settings and nothing of the scene; the scene's save leaves that
// value out; and an exit save that cannot be written leaves the autosave in place.
TEST(ProgramTest, AHostileSceneLeavesTheNextStartAsTheUserHadIt)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", "System.maxFPS = 45;\n");
    String scene = "System.maxFPS = 4; App.maxUndo = 0; App.pointSize = {f = {System.exit}; 3.0};\n"
                   "sceneMade = {Reflection.ExecuteFile(\"config.cfg\")};\n"
                   "Scene.my.deep := 0;\n";
    for (int i = 0; i < 1100; ++i)
        scene += "Scene.my.deep = [Scene.my.deep];\n";
    // Where a folder of its name stands the exit save cannot be written.
    std::filesystem::create_directories(program.WorkDir() + "scenes/_ONEXITSAVE.vxz");
    program.WriteFile("scenes/_AUTOSAVE.vxn", scene);
    StartAndWait(program);
    EXPECT_TRUE(WaitForLogText(program, "scenes/_AUTOSAVE.vxn...")) << program.Errors();
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "after the hostile scene");
    const String config = program.ReadFile("config.cfg");
    EXPECT_NE(String::npos, config.find("maxFPS = 45")) << config;
    for (const char* sceneText :
         {"maxFPS = 4.0", "maxUndo = 0", "System.exit", "ExecuteFile", "sceneMade"})
        EXPECT_EQ(String::npos, config.find(sceneText)) << sceneText << " in\n" << config;
    const String log = program.ReadFile("Logfile.txt");
    EXPECT_NE(String::npos, log.find("Scene.my.deep cannot be written (Value nested too deeply) "
                                     "and is not saved"))
        << log;
    EXPECT_TRUE(program.HasFile("scenes/_AUTOSAVE.vxn"));
    EXPECT_NE(String::npos, log.find("_AUTOSAVE.vxn is kept")) << log;
}

// A first run in a work directory with nothing but the program takes 800 x 600, less where the
// desktop leaves no 64 pixels; its configuration is there for the next start.
TEST(ProgramTest, AFirstRunFitsItsWindowToTheDesktop)
{
    ProgramUnderX program;
    ::unlink((program.WorkDir() + "autoexec.cfg").c_str());
    unsigned long window = StartAndWait(program);
    EXPECT_EQ(std::make_pair(800, 600), program.WindowSize(window));
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "first run");
    StartAndWait(program);
    EXPECT_TRUE(program.WaitForLogLine("Parsing " + program.WorkDir() + "config.cfg...", 1, 0));
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "second run");

    apptest::OwnXServer small(800, 600);
    ASSERT_FALSE(small.Display().empty());
    ProgramUnderX onSmall;
    window = StartAndWait(onSmall, small.Display());
    EXPECT_EQ(std::make_pair(736, 536), onSmall.WindowSize(window));
    onSmall.Signal(SIGTERM);
    ExpectCleanEnd(onSmall, "small desktop");
}

TEST(ProgramTest, WithoutADisplayTheProgramSaysWhyAndEnds)
{
    ProgramUnderX program;
    program.Start(":999");
    const Ending ending = program.Wait();
    EXPECT_EQ(1, ending.exitCode) << Describe(ending);
    EXPECT_NE(String::npos, program.Errors().find("Exception caught: Couldn't init SDL: "))
        << program.Errors();
    EXPECT_FALSE(program.HasFile("config.cfg"));
}

// Over three seconds the running program sleeps through most of its time.
void ExpectSleeping(const ProgramUnderX& program, const String& what)
{
    // The work that follows start-up (textures, the first frames) can run past the log line
    // on a crowded machine: it is not the idle frame being measured, so wait (ten seconds at
    // most) for a second in which the program sleeps more than it works.
    for (int second = 0; second < 10; ++second)
    {
        const double start = program.CPUSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (program.CPUSeconds() - start < 0.5)
            break;
    }
    const double before = program.CPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = program.CPUSeconds() - before;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(cpu, 0.5 * wall) << what << ": " << cpu << " s of processor time in " << wall << " s";
}

// The frame rate the sleeping tests hold: a sanitized frame drawn in software on a crowded
// machine can take 130 ms of processor time, so a budget of a whole second leaves it most
// of its time asleep.
const char* const kSleepyFrameRate = "System.maxFPS = 1;\n";

// An idle program at a low "maxFPS" sleeps through most of its time.
TEST(ProgramTest, AnIdleProgramSleeps)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", kSleepyFrameRate);
    StartAndWait(program);
    ASSERT_TRUE(program.WaitForLogLine("Running program..."));
    ExpectSleeping(program, "idle");
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "idle");
}

// The red of a pixel of the window's grab, and its green and blue; -1 when the grab failed.
struct Pixel
{
    int r = -1, g = -1, b = -1;
};

// The window as the server shows it, a PNG in the work directory.
String Grab(const ProgramUnderX& program, unsigned long window)
{
    const String shot = program.WorkDir() + "grab.png";
    program.RunOnDisplay({"import", "-window", std::to_string(window), shot});
    return shot;
}

Pixel PixelAt(const String& shot, int x, int y)
{
    const String at = "255*p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    const String format = "%[fx:int(" + at + ".r)] %[fx:int(" + at + ".g)] %[fx:int(" + at + ".b)]";
    const String text =
        testsupport::RunProgram({"convert", shot, "-format", format, "info:"}).output;
    Pixel pixel;
    std::sscanf(text.c_str(), "%d %d %d", &pixel.r, &pixel.g, &pixel.b);
    return pixel;
}

// F11 opens the console over the top 0.35 of the window's 600 rows in its colour; below it the
// scene's sky in the colour configured. A screenshot typed into it is a PNG of the window's size.
TEST(ProgramTest, TheConsoleOpensOnF11AndTakesScreenshots)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", "Console.color = [1, 0, 0, 1];\nConsole.scroll = false;\n"
                                    "Console.fade = false;\nGUI.cursor = false;\n"
                                    "App.Background.skyColor = [0, 0, 0.5, 1];\n");
    const unsigned long window = StartAndWait(program);
    ASSERT_NE(0ul, window);
    const String id = std::to_string(window);
    program.RunOnDisplay({"xdotool", "key", "--window", id, "F11"});
    // The panel is the console's colour at its right end, away from the text and the input.
    String shot;
    Pixel top;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do
    {
        shot = Grab(program, window);
        top = PixelAt(shot, 790, 60);
    } while (top.r < 128 && std::chrono::steady_clock::now() < deadline);
    EXPECT_GE(top.r, 128);
    EXPECT_LE(top.g, 40);
    EXPECT_LE(top.b, 40);
    const auto isSky = [](const Pixel& pixel)
    { return pixel.r == 0 && pixel.g == 0 && pixel.b >= 126 && pixel.b <= 129; };
    const Pixel below = PixelAt(shot, 400, 500);
    EXPECT_TRUE(isSky(below)) << below.r << " " << below.g << " " << below.b;
    // Its lower edge, across the width: a couple of rows above it, below the input line, the
    // console's colour; a couple below, the sky. The start-up splash covers the middle.
    const int edge = 210; // 0.35 of 600
    for (const int x : {10, 200, 790})
    {
        for (const int y : {edge - 3, edge - 2})
        {
            const Pixel inside = PixelAt(shot, x, y);
            EXPECT_GE(inside.r, 128) << x << ", " << y;
            EXPECT_LE(inside.g + inside.b, 80) << x << ", " << y;
        }
        for (const int y : {edge + 2, edge + 3})
        {
            const Pixel outside = PixelAt(shot, x, y);
            EXPECT_TRUE(isSky(outside))
                << x << ", " << y << ": " << outside.r << " " << outside.g << " " << outside.b;
        }
    }

    // Typed without a pause: the two "e"s come in one batch of the window's events.
    program.RunOnDisplay({"xdotool", "type", "--window", id, "--delay", "0", "System.screenshot"});
    program.RunOnDisplay({"xdotool", "key", "--window", id, "Return"});
    String png;
    const auto pngDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (png.empty() && std::chrono::steady_clock::now() < pngDeadline)
    {
        if (program.HasFile("screenshots"))
            for (const auto& entry :
                 std::filesystem::directory_iterator(program.WorkDir() + "screenshots"))
                // Written under a temporary name first.
                if (entry.path().extension() == ".png")
                    png = entry.path().string();
        if (png.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(png.empty()) << program.ReadFile("Logfile.txt");
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "console");
    EXPECT_EQ(0, testsupport::RunProgram({"pngcheck", "-q", png}).exitCode);
    EXPECT_EQ("800 600", testsupport::RunProgram({"identify", "-format", "%w %h", png}).output);
}

// What a user's hand-edited file can do to a start. A configuration file that does not
// parse is kept, byte for byte, beside itself before anything writes over it, and the log
// names the file, its line and the reason; once mended, the next start applies it.
TEST(ProgramTest, AConfigurationThatDoesNotParseIsKeptUntilItIsMended)
{
    const String broken = "keepMe = 42;\nSystem.maxFPS = 30;\nx = 99999999999;\n";
    const String mended = "keepMe = 42;\nSystem.maxFPS = 30;\n";
    // The end of a normal run writes "config.cfg" afresh and removes the autosave; the
    // program never writes "autoexec.cfg".
    const struct
    {
        String file;
        bool untouched;
    } rows[] = {{"config.cfg", false}, {"config.autosave.cfg", false}, {"autoexec.cfg", true}};
    for (const auto& row : rows)
    {
        const String& file = row.file;
        ProgramUnderX program;
        program.WriteFile(file, broken);
        StartAndWait(program);
        program.Signal(SIGTERM);
        ExpectCleanEnd(program, file);
        const String path = program.WorkDir() + file;
        EXPECT_EQ(broken, program.ReadFile(file + ".broken")) << file;
        EXPECT_EQ(row.untouched, program.ReadFile(file) == broken) << file;
        EXPECT_TRUE(program.WaitForLogLine("!! ERROR: Failed loading config file: " + path +
                                               ": line 3 '99999999999': Bad integer: "
                                               "\"99999999999\"; kept as " +
                                               path + ".broken",
                                           1, 0))
            << file << "\n"
            << program.ReadFile("Logfile.txt");
        EXPECT_EQ(String::npos, program.ReadFile("config.cfg").find("keepMe")) << file;

        // What a run wrote to "config.cfg" would run after "autoexec.cfg".
        ::unlink((program.WorkDir() + "config.cfg").c_str());
        program.WriteFile(file, mended);
        StartAndWait(program);
        program.Signal(SIGTERM);
        ExpectCleanEnd(program, file + " mended");
        const String written = program.ReadFile("config.cfg");
        EXPECT_NE(String::npos, written.find("keepMe = 42")) << file << "\n" << written;
        EXPECT_NE(String::npos, written.find("maxFPS = 30")) << file << "\n" << written;
        EXPECT_EQ(broken, program.ReadFile(file + ".broken")) << file;
    }
}

// A window setting the display cannot give (here more samples than any visual has) no longer
// ends every start: the program opens the built-in window, says which setting it set aside,
// and the file written at the end no longer holds it.
TEST(ProgramTest, AWindowSettingThatCannotBeMetGivesWayToTheBuiltInWindow)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", "System.antiAlias = 1000;\n");
    const unsigned long window = StartAndWait(program);
    ASSERT_NE(0ul, window);
    EXPECT_EQ(std::make_pair(800, 600), program.WindowSize(window));
    EXPECT_NE(String::npos,
              program.ReadFile("Logfile.txt")
                  .find("-- Warning: The window could not be made with System.antiAlias = 1000 ("))
        << program.ReadFile("Logfile.txt");
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "antialias");
    EXPECT_EQ(String::npos, program.ReadFile("config.cfg").find("antiAlias = 1000"));
}

// A solver count that would take every step for ever is refused where the configuration sets
// it, naming the attribute; the frames keep their pace, and the idle program sleeps.
TEST(ProgramTest, AnIterationCountBeyondItsCeilingIsRefused)
{
    ProgramUnderX program;
    program.WriteFile("config.cfg", String(kSleepyFrameRate) + "Sim.solveIter = 2000000000;\n");
    StartAndWait(program);
    ASSERT_TRUE(program.WaitForLogLine("Running program..."));
    EXPECT_NE(String::npos, program.ReadFile("Logfile.txt")
                                .find("Refused solveIter = 2000000000: it may be at most 10000"))
        << program.ReadFile("Logfile.txt");
    ExpectSleeping(program, "iterations");
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "iterations");
    EXPECT_EQ(String::npos, program.ReadFile("config.cfg").find("2000000000"));
}

// The shipped English texts load at start-up without a report, and nothing the program
// builds asks for a key they lack.
TEST(ProgramTest, TheEnglishTextsLoadWithoutAWord)
{
    ProgramUnderX program;
    StartAndWait(program);
    ASSERT_TRUE(program.WaitForLogLine("Running program..."));
    program.Signal(SIGTERM);
    ExpectCleanEnd(program, "English");

    const String log = program.ReadFile("Logfile.txt");
    EXPECT_NE(String::npos, log.find("Loading language English...")) << log;
    for (const char* report :
         {"translation missing for ", "Missing English translation", "Error loading language",
          "Failed to load language", "Error in language file"})
        EXPECT_EQ(String::npos, log.find(report)) << report << "\n" << log;
}

} // namespace
