/*
 * Runs the process from the command line to its exit code. Main answers a version query itself and
 * otherwise hands over to RunProgram, which creates the services, loads the configuration,
 * prepares window and GUI, loads a scene and runs the main loop. The stages build on one another:
 * the OpenGL queries need the window that RunConfiguration makes, and the first scene needs the
 * GUI. When the loop returns, SaveAndExit ends the process; an exception from a stage goes to the
 * handlers in RunProgram, which log it and show a box.
 */
#include "app/Main.h"

#include "app/App.h"
#include "app/base/Defaults.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/base/Language.h"
#include "app/base/Meta.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "app/widgets/SplashScreen.h"
#include "appgui/LuckyAim.h"
#include "core/ExitSignals.h"
#include "core/ResourceManager.h"
#include "core/Subsystem.h"
#include "core/VideoCalls.h"
#include "gui/Console.h"
#include "gui/GUI.h"
#include "input/Tablet.h"
#include "logging/Log.h"
#include "logging/Logger.h"
#include "os/OS.h"
#include "physics/Simulation.h"
#include "physics/water/SPH.h"
#include "rendering/GL.h"
#include "script/Parser.h"
#include "script/Reflection.h"
#include "script/ThreadPoolSettings.h"
#include "threads/ThreadPool.h"
#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <new>
#include <type_traits>

namespace app
{

namespace
{

// Where the handlers and start-up's assertions report from: the program's entry point.
const char* const kMainSignature = "int main(int, char**)";
const char* const kOutOfMemoryText =
    "Out of memory! Install more RAM, or try decreasing App.maxUndo in config.autosave.cfg and "
    "config.cfg and restart Vexo.";
// GL_EXTENSIONS; no GL header here.
const unsigned int kGLExtensions = 0x1F03;

// The floating-point environment start-up checks: its NaNs must be recognised as such.
template <class T> T NaN()
{
    return std::numeric_limits<T>::quiet_NaN();
}

// Read when CreateServices makes its two NaN checks, so a replacement has to be set before
// RunProgram is called.
NaNTest s_nanTest = nullptr;

template <class T> bool IsNaN(T value)
{
    // One function pointer serves both precisions: a float is widened to double, which keeps a NaN
    // a NaN, and the flag tells which type it came from.
    return s_nanTest ? s_nanTest(double(value), std::is_same<T, float>::value) : std::isnan(value);
}

template <class T> void Publish(T* object)
{
    script::Reflected::Publish(script::ReflectedPtr(object));
}

// Every stream's buffered text is out before the process ends without its destructors.
[[noreturn]] void EndProcess(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // This skips atexit functions as well as destructors, so whatever must be saved or closed has
    // to be done before EndProcess is called.
    std::_Exit(code);
}

// glibc gives freed memory back to the system and adjusts its thresholds as it goes; the
// simulation's per-step buffers then cost a trim and a fresh mapping every frame.
void KeepFreedMemory()
{
    // Free memory at the top of the heap goes back to the system only beyond 64 MiB, and requests
    // below 32 MiB come from the heap instead of a mapping of their own. Setting these values also
    // switches off glibc's own adjustment of the mapping threshold.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

void CreateServices()
{
    core::Subsystem* system = core::Subsystem::GetInstance();
    core::InstallExitSignalHandlers();
    os::InitPlatform();
    system->SetCaption("Starting " + Meta::GetInstance()->GetFullName() + "...");
    Publish(system);

    // The log line comes before the work it names, here and below, so if start-up stops, the last
    // line shows which stage it had reached.
    logging::Log(logging::LOG_DETAIL, "Threadpool...");
    // Published before the configuration is loaded, while the threads themselves start only in
    // PrepareWindow.
    Publish(new script::ThreadPoolSettings(*threads::ThreadPool::GetInstance()));

    logging::Log(logging::LOG_DETAIL, "Resources...");
    Publish(core::ResourceManager::GetInstance());
    Publish(Defaults::GetInstance());
    InstallTranslation();

    logging::Log(logging::LOG_DETAIL, "Simulation...");
    Publish(physics::Simulation::GetInstance());
    logging::Log(logging::LOG_DETAIL, "SPH...");
    Publish(physics::SPH::GetInstance());
    logging::Log(logging::LOG_DETAIL, "Scene...");
    Publish(Scene::GetInstance());
    Publish(FileInfo::GetInstance());

    logging::Log(logging::LOG_DETAIL, "GUI...");
    Publish(gui::GUI::GetInstance());
    // The same App instance is a child of the main panel here and is published as a script object
    // further down.
    gui::GUI::GetInstance()->GetMainPanel()->AddChild(gui::ComponentPtr(App::GetInstance()));

    logging::Log(logging::LOG_DETAIL, "Looking for tablet...");
    // The result is unused; the call is made so that the instance exists from here on, as with the
    // Serializer below.
    input::Tablet::GetInstance();
    logging::Log(logging::LOG_DETAIL, "Adding console...");
    Publish(gui::GUI::GetInstance()->GetConsole().Get());
    logging::Log(logging::LOG_DETAIL, "Adding Reflection...");
    Publish(script::Reflection::GetInstance());
    logging::Log(logging::LOG_DETAIL, "Starting application...");
    Publish(App::GetInstance());
    Serializer::GetInstance();

    // A build that lets the compiler assume there are no NaNs can make std::isnan answer false,
    // and code such as HookEntity::GetPos uses NaN to mean "no position". Each precision is
    // checked because each has its own instantiation.
    CODE_ASSERT_AS(kMainSignature, IsNaN(NaN<float>()));
    CODE_ASSERT_AS(kMainSignature, IsNaN(NaN<double>()));
    logging::Log(logging::LOG_DETAIL, "Application created");
}

// The built-in window, fitted to the desktop.
core::WindowParams BuiltInWindow()
{
    core::WindowParams params;
    int desktop[2];
    // At least 64 pixels of the desktop stay free each way: a 1920 by 1080 desktop gives 800 by
    // 600, an 800 by 600 one gives 736 by 536. If the desktop size cannot be had, the defaults of
    // WindowParams stand.
    if (core::GetVideoCalls().getDesktopSize(desktop))
        params.resolution =
            math::Vec2i(std::min(800, desktop[0] - 64), std::min(600, desktop[1] - 64));
    return params;
}

// The autosave means the last run did not end normally; a first run has neither file and
// takes the built-in window, as a configured window that cannot be made does.
void RunConfiguration()
{
    core::Subsystem* system = core::Subsystem::GetInstance();
    script::Parser* parser = script::Parser::GetInstance();
    util::FileSystem* files = util::FileSystem::GetInstance();
    const util::String dir = files->GetConfigDir();
    // Loaded in every case and ahead of the other file, so where both set the same value the later
    // file has the last word.
    parser->LoadConfig(dir + AUTOEXEC_FILE);
    // SaveAndExit deletes this file, which is why finding it points to a crash. It is loaded in
    // place of the regular configuration, not on top of it.
    if (files->Exists(dir + AUTOSAVE_CONFIG_FILE, false))
    {
        logging::Log(logging::LOG_STATUS,
                     "Recovering " + AUTOSAVE_CONFIG_FILE + " from previous crash");
        parser->LoadConfig(dir + AUTOSAVE_CONFIG_FILE);
        system->CreateWindowOrFallBack(system->GetDesiredParams(), BuiltInWindow());
    }
    else if (files->Exists(dir + CONFIG_FILE, false))
    {
        parser->LoadConfig(dir + CONFIG_FILE);
        system->CreateWindowOrFallBack(system->GetDesiredParams(), BuiltInWindow());
    }
    else
    {
        App::GetInstance()->StartupDone();
        system->CreateWindow(BuiltInWindow());
    }
}

void PrepareWindow()
{
    // Needs a current OpenGL context, so the window must exist by now. The query returns null on
    // an error, and a string must not be built from null, hence the test.
    const unsigned char* extensions = rendering::GL().GetString(kGLExtensions);
    if (extensions)
        logging::Log(logging::LOG_DETAIL,
                     "Available OpenGL extensions: " +
                         util::String(reinterpret_cast<const char*>(extensions)));
    logging::Log(logging::LOG_DETAIL, rendering::HasActiveTextureARB()
                                          ? "Multi-texturing is supported"
                                          : "Multi-texturing is not supported");
    logging::Log(logging::LOG_STATUS, "Initializing thread-pool...");
    threads::ThreadPool::GetInstance()->StartThreads();
    core::ResourceManager::GetInstance()->Prefetch();
    logging::Log(logging::LOG_STATUS, "Creaing GUI...");
    App::GetInstance()->RebuildGUI();
}

void LoadFirstScene(int argc, char** argv)
{
    util::String scene = SceneArgument(argc, argv);
    if (!scene.empty())
    {
        logging::Log(logging::LOG_STATUS, "Loading argument " + scene);
        App::GetInstance()->GetGUI().LoadScene(scene, true);
    }
    else
        core::LoadStartScene();
    // Runs for a scene from the command line as well as for the start scene, once the load call
    // has returned.
    appgui::OnStartSceneLoaded();
}

[[noreturn]] void SaveAndExit()
{
    logging::Log(logging::LOG_DETAIL, "Subsystem::Run returned, saving config...");
    util::FileSystem* files = util::FileSystem::GetInstance();
    const util::String dir = files->GetConfigDir();
    // The window variables take what the program changed (a window made or resized since the
    // last frame's poll) only at a poll; the file must hold the window as it is.
    script::Parser::GetInstance()->Update();
    // The regular file is written before the autosave is removed, so a crash between the two steps
    // still leaves a configuration to recover.
    script::Parser::GetInstance()->SaveConfig(dir + CONFIG_FILE);
    files->Remove(dir + AUTOSAVE_CONFIG_FILE);
    App::GetInstance()->SaveOnExit();
    logging::Log(logging::LOG_DETAIL, "Destroying subsystem");
    // The instances are released by hand because EndProcess runs no destructors. The logger goes
    // last, since the lines before it still write to the log.
    script::Parser::s_instance = util::SharedPtr<script::Parser>();
    core::Subsystem::s_instance = util::SharedPtr<core::Subsystem>();
    logging::Log(logging::LOG_DETAIL, "Returning 0 from main");
    logging::Logger::s_instance = util::SharedPtr<logging::Logger>();
    EndProcess(0);
}

// Shows the box; when even that fails the exception goes on out of the program.
void ShowFatal(const util::String& title, const util::String& text)
{
    // A true result means the box could not be shown. The bare throw passes on the exception being
    // handled, so this function may be called only from inside a catch block; elsewhere it would
    // terminate the program.
    if (os::ShowErrorPopup(title, text))
        throw;
}

} // namespace

void SetNaNTest(NaNTest test)
{
    s_nanTest = test;
}

bool IsVersionArgument(const util::String& argument)
{
    return argument == "-version" || argument == "--version" || argument == "/version";
}

util::String SceneArgument(int argc, char** argv)
{
    if (argc < 2)
        return util::String();
    // The last argument decides because a path with blanks can arrive split: "my" and "scene.vxn"
    // are joined below to "my scene.vxn".
    const util::String last = argv[argc - 1];
    if (!util::EndsWithNoCase(last, ".vxn") && !util::EndsWithNoCase(last, ".vxz"))
        return util::String();
    util::String path = argv[1];
    for (int i = 2; i < argc; ++i)
        path += util::String(" ") + argv[i];
    // A file address, as a desktop hands it over, names a local path.
    if (util::StartsWithNoCase(path, "file://"))
    {
        const util::StringList paths = os::PathsFromUriList("file://" + path.substr(7));
        path = paths.empty() ? util::String() : paths.front();
    }
    return path;
}

[[noreturn]] void RunProgram(int argc, char** argv)
{
    try
    {
        // Comes first so that the thresholds already hold for the allocations of the later stages.
        KeepFreedMemory();
        CreateServices();
        RunConfiguration();
        PrepareWindow();
        LoadFirstScene(argc, argv);
        // Replaces the "Starting ..." caption that CreateServices set.
        core::Subsystem::GetInstance()->SetCaption(Meta::GetInstance()->GetFullName());
        logging::Log(logging::LOG_STATUS, "Running program...");
        ShowSplashScreen();
        core::Subsystem::GetInstance()->Run();
        // Stays inside the try block so that an exception while saving is reported too.
        SaveAndExit();
    }
    catch (const std::bad_alloc&)
    {
        logging::Log(logging::LOG_ERROR,
                     util::String("std::bad_alloc caught - ") + kOutOfMemoryText);
        ShowFatal("Out of memory!", kOutOfMemoryText);
        EndProcess(1);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, util::Where(__FILE__, __LINE__, kMainSignature));
        logging::Log(logging::LOG_ERROR, "Exception caught in main: " + util::String(e.what()));
        ShowFatal("Exception caught", e.what());
        EndProcess(1);
    }
    catch (...)
    {
        util::ReportUnknownException(util::Where(__FILE__, __LINE__, kMainSignature));
        logging::Log(logging::LOG_ERROR, "Unknown exception caught in main.");
        ShowFatal("Unknown exception caught", "Badness");
        EndProcess(2);
    }
}

int Main(int argc, char** argv)
{
    util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
    util::FileSystem::GetInstance()->SetWorkDir(argv[0]);
    // Checked before RunProgram, so a version query creates no window and loads no configuration.
    // Counting starts at 1 because argv[0] is the program's own path.
    for (int i = 1; i < argc; ++i)
        if (IsVersionArgument(argv[i]))
        {
            std::cout << Meta::GetInstance()->GetFullName() << std::endl;
            return 0;
        }
    // No return statement follows because RunProgram never comes back.
    RunProgram(argc, argv);
}

} // namespace app

void core::LoadStartScene()
{
    util::FileSystem* files = util::FileSystem::GetInstance();
    const util::String dir = files->GetSceneDir();
    // Stands when neither saved scene exists. The tests below use the full path, while LoadScene
    // is given the bare name.
    util::String name = app::WELCOME_SCENE;
    if (files->Exists(dir + app::AUTOSAVE_SCENE, false))
        name = app::AUTOSAVE_SCENE;
    else if (files->Exists(dir + app::ONEXITSAVE_SCENE, false))
        name = app::ONEXITSAVE_SCENE;
    app::App::GetInstance()->GetGUI().LoadScene(name, false);
}
