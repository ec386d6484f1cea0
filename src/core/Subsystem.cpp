#include <GL/glew.h>

#include "core/Subsystem.h"

#include "core/ExitSignals.h"
#include "core/ResourceManager.h"
#include "core/VideoCalls.h"
#include "gui/Component.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/InputEnvironment.h"
#include "logging/FileLogger.h"
#include "logging/Log.h"
#include "logging/Logger.h"
#include "logging/StreamLogger.h"
#include "physics/EventManager.h"
#include "physics/PositiveAttrib.h"
#include "physics/Simulation.h"
#include "physics/mesh/PolygonManager.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "script/Commands.h"
#include "script/MirroredAttributes.h"
#include "script/Parser.h"
#include "script/SceneBudget.h"
#include "script/SceneCode.h"
#include "threads/MutexLock.h"
#include "util/FileSystem.h"
#include "util/FrameTime.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"
#include "util/Time.h"
#include "util/Version.h"
#include "util/Zip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace core
{

namespace
{

const Uint32 kSDLSystems =
    SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE;
const int kMaxWindowSide = 4096;

// The window as last created; defaults while there is no runtime core.
WindowParams CurrentWindow()
{
    const Subsystem* system = Subsystem::s_instance.Get();
    return system ? system->GetCurrentParams() : WindowParams();
}

// What input reads of the layers above: the GUI's units and tolerances and whether the
// simulation runs, each service made on first use, and the current window.
class CoreInputEnvironment : public input::InputEnvironment
{
public:
    int GetWindowHeight() const override { return CurrentWindow().resolution.y; }
    bool IsFullScreen() const override { return CurrentWindow().fullScreen; }
    math::real GetScale() const override { return gui::GUI::GetInstance()->GetScale(); }
    math::real GetClickTolerance() const override
    {
        return gui::GUI::GetInstance()->GetClickTolerance();
    }
    math::real GetClickTimeTolerance() const override
    {
        return gui::GUI::GetInstance()->GetClickTimeTolerance();
    }
    util::SharedPtr<input::InputDelegator> GetRelayHost() const override
    {
        return util::SharedPtr<input::InputDelegator>(gui::GUI::GetInstance()->GetRoot().Get());
    }
    bool IsSimulationRunning() const override
    {
        return physics::Simulation::GetInstance()->m_running->Get();
    }
};

// Scene files come from other people: their code may neither end the program nor write files.
// A scene's code that runs long (a load of many statements) still ends at a signal to end or
// a close request; the request stays queued for the main loop.
bool SceneCodeMustStop()
{
    if (ExitSignalReceived())
        return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

bool RefusedInSceneCode(const char* command)
{
    if (!script::SceneCode::IsRunning())
        return false;
    logging::Log(logging::LOG_WARNING,
                 util::String("System.") + command + " refused in scene code");
    return true;
}

template <class T> void ReleaseService()
{
    if (util::Singleton<T>::s_instance)
        util::Singleton<T>::s_instance = util::SharedPtr<T>();
}

template <class T> void AddMirror(script::ClassObject* owner, const char* name, T* field)
{
    owner->AddVariable(script::VariablePtr(script::AttribRemotePoker<T>::Create(name, field)));
}

// Each side to 1..4096, then to the desktop when its size is known.
void ClampSize(math::Vec2i& size, const VideoCalls& calls)
{
    size.x = std::clamp(size.x, 1, kMaxWindowSide);
    size.y = std::clamp(size.y, 1, kMaxWindowSide);
    int desktop[2];
    if (calls.getDesktopSize(desktop))
    {
        size.x = std::min(size.x, desktop[0]);
        size.y = std::min(size.y, desktop[1]);
    }
}

// The OpenGL buffer attributes in the order they are set; the failure of the first refused
// one, or null.
const char* SetBufferAttributes(const VideoCalls& calls, const WindowParams& params)
{
    const bool rgba8 = params.colorBits == 32;
    const bool multisample = params.antiAlias > 1;
    const struct
    {
        SDL_GLattr attribute;
        int value;
        bool applies;
        const char* failure;
    } rows[] = {
        {SDL_GL_BUFFER_SIZE, params.colorBits, true, "Couldn't set buffer depth"},
        {SDL_GL_RED_SIZE, 8, rgba8, "Couldn't set buffer red depth"},
        {SDL_GL_GREEN_SIZE, 8, rgba8, "Couldn't set buffer green depth"},
        {SDL_GL_BLUE_SIZE, 8, rgba8, "Couldn't set buffer blue depth"},
        {SDL_GL_ALPHA_SIZE, 8, rgba8, "Couldn't set buffer alpha depth"},
        {SDL_GL_DEPTH_SIZE, params.depthBits, true, "Couldn't set z-buffer depth"},
        {SDL_GL_STENCIL_SIZE, params.stencilBits, params.stencilBits != 0,
         "Couldn't set stencil-buffer depth"},
        // SDL keeps these from one video mode to the next: a window without multisampling
        // sets them back.
        {SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0, true, "Couldn't set the AA buffer"},
        {SDL_GL_MULTISAMPLESAMPLES, multisample ? params.antiAlias : 0, true,
         "Couldn't set the AA samples"},
    };
    for (const auto& row : rows)
        if (row.applies && calls.setAttribute(row.attribute, row.value) != 0)
            return row.failure;
    return nullptr;
}

Uint32 VideoModeFlags(const WindowParams& params)
{
    Uint32 flags = SDL_OPENGL;
    if (params.fullScreen)
        flags |= SDL_FULLSCREEN;
    if (params.resizable)
        flags |= SDL_RESIZABLE;
    if (!params.framed)
        flags |= SDL_NOFRAME;
    return flags;
}

// Seconds between two tick counts; the unsigned difference survives the counter's wrap.
float Seconds(uint32_t from, uint32_t to)
{
    return uint32_t(to - from) / 1000.0f;
}

// Always four decimals, "1.0000".
util::String FourDecimals(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(4) << value;
    return text.str();
}

// The sleep's and the timer's resolution in milliseconds, logged for diagnosis.
void LogTimerPrecision()
{
    const uint32_t beforeSleep = util::GetTicks();
    util::Delay(1);
    const double sleepPrecision = uint32_t(util::GetTicks() - beforeSleep);
    const double first = util::GetTime();
    double next = first;
    while (next == first)
        next = util::GetTime();
    logging::Log(logging::LOG_DETAIL,
                 "sleep precision=" + FourDecimals(sleepPrecision) +
                     "ms, timer precision: " + FourDecimals((next - first) * 1000) + "ms");
}

util::String FailureText(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

util::String BoolText(bool value)
{
    return value ? "true" : "false";
}

// The script variables of "System" in which the two sets differ, as assignments.
util::String DescribeDifferences(const WindowParams& params, const WindowParams& base)
{
    const auto size = [](const math::Vec2i& size)
    { return "[" + util::ToString(size.x) + ", " + util::ToString(size.y) + "]"; };
    const struct
    {
        const char* name;
        util::String value;
        util::String baseValue;
    } rows[] = {
        {"resizable", BoolText(params.resizable), BoolText(base.resizable)},
        {"fullscreen", BoolText(params.fullScreen), BoolText(base.fullScreen)},
        {"resolution", size(params.resolution), size(base.resolution)},
        {"antiAlias", util::ToString(params.antiAlias), util::ToString(base.antiAlias)},
        {"depth", util::ToString(params.colorBits), util::ToString(base.colorBits)},
    };
    util::String text;
    for (const auto& row : rows)
        if (row.value != row.baseValue)
            text +=
                util::String(text.empty() ? "" : ", ") + "System." + row.name + " = " + row.value;
    return text;
}

} // namespace

Subsystem::Subsystem()
    : InputListener(50), m_minFPS(physics::CreateNonNegativeAttrib(
                             this, "minFPS", 10.0f, "the frame's simulation budget is 1/minFPS")),
      m_maxFPS(script::CreateAttrib(this, "maxFPS", 60.0f)),
      m_vSync(script::AttribGetSet<bool, Subsystem>::Create(
          this, "vSync", false, [](Subsystem& system) { return system.GetVSync(); },
          [](Subsystem& system, bool vsync) { system.SetVSync(vsync); })),
      m_screenshotCommandAdded(false), m_exitRequested(false)
{
    SetReflectedName("System");
    util::ZipWrapper::Create();
    logging::Logger* logger = logging::Logger::GetInstance();
    logger->AddLogger(util::SharedPtr<logging::ILogger>(new logging::StreamLogger(6, std::cerr)));
    logger->AddLogger(util::SharedPtr<logging::ILogger>(new logging::FileLogger(
        23, util::FileSystem::GetInstance()->GetWorkDir() + "Logfile.txt", true)));
    logging::Log(logging::LOG_DETAIL, "Init SDL...");
    // The window needs X (GL, the clipboard, drops): without a display SDL would take over
    // the terminal with a text driver and fail only at the video mode.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    const VideoCalls& calls = GetVideoCalls();
    if (calls.init(kSDLSystems) < 0)
        THROW(std::runtime_error, "Couldn't init SDL: " + util::String(calls.error()));
    input::Input* input = input::Input::GetInstance();
    input->Init();
    input->Add(this);
    // The keypad works the profilers: minus and multiply switch them, period, the digits and
    // enter move through the tree.
    util::Profiler::SetKeys({SDLK_KP_MINUS, SDLK_KP_PERIOD, SDLK_KP0, SDLK_KP_ENTER});
    util::Profiler2::SetToggleKey(SDLK_KP_MULTIPLY);
    input::InputEnvironment::Install(
        util::SharedPtr<input::InputEnvironment>(new CoreInputEnvironment()));
    gui::SetWindowParamsSource(&CurrentWindow);
    script::SetSceneStopCheck(&SceneCodeMustStop);
    SetIcon();
    AddCommands();
    AddWindowVariables();
    AddMemberCmd<Subsystem>("recreateWindow", &Subsystem::RecreateWindow);
    logging::Log(logging::LOG_DETAIL, "Subsystem initialized");
}

// The services go in a fixed order, the window with SDL last.
Subsystem::~Subsystem()
{
    input::InputEnvironment::Install(util::SharedPtr<input::InputEnvironment>());
    gui::SetWindowParamsSource(nullptr);
    script::SetSceneStopCheck(nullptr);
    ReleaseService<rendering::Renderer>();
    ReleaseService<input::Input>();
    ReleaseService<gui::GUI>();
    ReleaseService<rendering::TextureManager>();
    ReleaseService<util::FileSystem>();
    ReleaseService<script::Parser>();
    ReleaseService<util::ZipWrapper>();
    GetVideoCalls().quit();
}

// SDL wants the icon before the first video mode; without the file the default stays.
void Subsystem::SetIcon()
{
    const util::String path =
        util::FileSystem::GetInstance()->GetDataTextureDir() + "logos/icon.bmp";
    if (!util::FileSystem::GetInstance()->Exists(path, false))
        return;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file)
        return;
    SDL_Surface* icon = SDL_LoadBMP_RW(file, 1);
    if (!icon)
        return;
    GetVideoCalls().setIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

void Subsystem::AddCommands()
{
    AddVoidCmd("exit",
               [this]
               {
                   if (!RefusedInSceneCode("exit"))
                       Exit();
               });
    AddCmd("time", [] { return script::ToObject(util::GetTime()); });
    AddCmd("objectCurrent", [] { return script::ToObject(int(util::Pointee::GetCurrentCount())); });
    AddCmd("objectTotal", [] { return script::ToObject(int(util::Pointee::GetTotalCount())); });
}

void Subsystem::AddWindowVariables()
{
    AddMirror(this, "resizable", &m_desiredParams.resizable);
    AddMirror(this, "fullscreen", &m_desiredParams.fullScreen);
    AddMirror(this, "resolution", &m_desiredParams.resolution);
    AddMirror(this, "antiAlias", &m_desiredParams.antiAlias);
    AddMirror(this, "depth", &m_desiredParams.colorBits);
}

void Subsystem::Exit()
{
    if (!IsUserTrapped())
        m_exitRequested = true;
}

// A title comes from the scene; X refuses a request that long, so the window shows its start.
void Subsystem::SetCaption(const util::String& text)
{
    if (text.size() <= s_maxCaption)
    {
        GetVideoCalls().setCaption(text.c_str(), nullptr);
        return;
    }
    size_t end = s_maxCaption;
    // Not inside a character of several bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    GetVideoCalls().setCaption((text.substr(0, end) + "...").c_str(), nullptr);
}

void Subsystem::SetVSync(bool vsync)
{
    if (rendering::IsGLLoaded())
        GetVideoCalls().setSwapInterval(vsync ? 1 : 0);
    m_currentParams.vSync = vsync;
}

void Subsystem::OnInputEvent(const input::InputEvent& event)
{
    switch (event.event.type)
    {
    case SDL_QUIT:
        if (IsUserTrapped())
            return;
        Exit();
        event.SetHandled(true);
        break;
    case SDL_VIDEORESIZE:
    {
        WindowParams params = m_currentParams;
        params.resolution = math::Vec2i(event.event.resize.w, event.event.resize.h);
        RecreateOrRestore(params);
        event.SetHandled(true);
        break;
    }
    default:
        break;
    }
}

// The event stays unhandled for the listeners after this one; the flat profiler hears only
// a key the tree profiler did not use.
void Subsystem::OnKey(const input::KeyEvent& event)
{
    if (event.handled)
        return;
    if (!util::Profiler::GetInstance()->OnKey(event.key, event.pressed))
        util::Profiler2::GetInstance()->OnKey(event.key, event.pressed);
}

bool Subsystem::ExitCheck()
{
    if (!ExitSignalReceived() && (!m_exitRequested || IsUserTrapped()))
        return false;
    ResourceManager::GetInstance()->UnloadAll();
    return true;
}

// Taken out before it is called, so that a call a deferred call adds runs next frame.
void Subsystem::CallDeferred()
{
    const util::CallbackSet calls = m_doLater;
    m_doLater.Clear();
    calls.CallAll();
}

void Subsystem::HoldFrameRate(uint32_t frameStart)
{
    if (!(m_maxFPS.Get() >= 1))
        m_maxFPS = 1.0f;
    const float budget = 1 / m_maxFPS.Get();
    const float elapsed = Seconds(frameStart, util::GetTicks());
    if (budget <= elapsed)
        return;
    util::ProfileScope scope("Sleep");
    util::Delay(uint32_t(std::floor((budget - elapsed) * 1000 + 0.5f)));
}

void Subsystem::FlushEntityEvents()
{
    util::ProfileScope scope("EntEvents");
    if (m_entityEvents)
        m_entityEvents();
}

void Subsystem::HandleEvents()
{
    util::ProfileScope scope("Events");
    input::Input::GetInstance()->Update();
    RethrowWindowFailure();
}

void Subsystem::TidyUp()
{
    util::ProfileScope scope("Tidying up");
    // The parser's update opens its own scope "Parser::Update".
    script::Parser::GetInstance()->Update();
    {
        // Interpolators have no work of their own; the scope keeps the frame's layout.
        util::ProfileScope interpolators("Interp::Update");
    }
    util::ProfileScope flushing("Flushing");
    {
        util::ProfileScope polygons("g_polyMngr->Flush()");
        physics::PolygonManager::GetInstance()->Flush();
    }
    util::ProfileScope textures("g_texMngr->Flush()");
    rendering::TextureManager::GetInstance()->Flush();
}

void Subsystem::UpdateWorld(float dt)
{
    util::ProfileScope scope("Update");
    {
        util::ProfileScope sim("Sim");
        physics::Simulation::GetInstance()->Update(dt);
        util::ProfileScope events("PhysEvents::Flush");
        physics::EventManager::GetInstance()->Flush();
    }
    {
        util::ProfileScope gui("GUI");
        gui::GUI::GetInstance()->Update(dt);
    }
    util::ProfileScope later("DoLater");
    CallDeferred();
}

// The tree profiler's own cost goes to a flat section, since it cannot time itself.
void Subsystem::UpdateProfilers(float dt)
{
    {
        PROFILE2_SECTION("Profiler::Update");
        util::Profiler::GetInstance()->Update();
    }
    util::ProfileScope scope("Profiler2::Update");
    util::Profiler2::GetInstance()->Update(dt);
}

// Each phase notes an exception that leaves it with this function's place and passes it on.
void Subsystem::Run()
{
    uint32_t previousStart = util::GetTicks();
    LogTimerPrecision();
    util::Profiler::GetInstance()->Reset();
    input::Input::GetInstance()->Update();
    input::Input::GetInstance()->CalibrateJoysticks();
    logging::Log(logging::LOG_DETAIL, "Entering game loop");

    while (true)
    {
        if (ExitCheck())
            return;
        const uint32_t frameStart = util::GetTicks();
        g_frameTime = util::GetTicks() / 1000.0;
        const float dt = Seconds(previousStart, frameStart);
        // All scene code of a frame (handlers, bindings) shares one budget.
        script::StartSceneBudget();
        PASS_ON(FlushEntityEvents());
        PASS_ON(HandleEvents());
        physics::Simulation::GetInstance()->SetFrameBudget(1 / m_minFPS.Get());
        if (ExitCheck())
            return;
        PASS_ON(TidyUp());
        PASS_ON(UpdateWorld(dt));
        if (ExitCheck())
            return;
        PASS_ON(DrawFrame());
        PASS_ON(UpdateProfilers(dt));
        PASS_ON(logging::Logger::GetInstance()->Update());
        PASS_ON(HoldFrameRate(frameStart));
        previousStart = frameStart;
    }
}

void Subsystem::DrawFrame()
{
    util::ProfileScope scope("Draw");
    Draw();
}

void Subsystem::Draw()
{
    util::ProfileScope scope("Subsystem::Draw");
    threads::MutexLock lock(rendering::Renderer::GetInstance()->GetDrawingLock());
    gui::GUI::GetInstance()->Draw();
    SwapBuffers();
    rendering::CheckGLErrors();
}

void Subsystem::SwapBuffers()
{
    util::ProfileScope scope("SDL_GL_SwapBuffers");
    GetVideoCalls().swapBuffers();
}

// Settings that cannot make a window would otherwise end every start until the file is
// edited by hand.
void Subsystem::CreateWindowOrFallBack(const WindowParams& params, const WindowParams& fallback)
{
    const util::String settings = DescribeDifferences(params, fallback);
    if (settings.empty())
    {
        CreateWindow(params);
        return;
    }
    try
    {
        CreateWindow(params);
        return;
    }
    catch (const std::runtime_error& e)
    {
        logging::Log(logging::LOG_WARNING, "The window could not be made with " + settings + " (" +
                                               e.what() +
                                               "); it is made with the built-in settings");
    }
    CreateWindow(fallback);
}

void Subsystem::RecreateWindow()
{
    RecreateOrRestore(m_desiredParams);
}

void Subsystem::RecreateOrRestore(const WindowParams& params)
{
    try
    {
        CreateWindow(params);
        return;
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR,
                     "Couldn't make the window anew: " + FailureText(std::current_exception()) +
                         "; the window before is made again");
    }
    try
    {
        CreateWindow(m_currentParams);
    }
    catch (...)
    {
        m_windowFailure = std::current_exception();
    }
}

void Subsystem::RethrowWindowFailure()
{
    if (!m_windowFailure)
        return;
    const std::exception_ptr failure = m_windowFailure;
    m_windowFailure = std::exception_ptr();
    std::rethrow_exception(failure);
}

// The new context gets the stored swap setting, which both parameter sets then carry, so that
// "vSync" reads what the driver was told. The sets change only once the window exists.
void Subsystem::CreateWindow(WindowParams params)
{
    logging::Log(logging::LOG_STATUS, "Creating window...");
    ResourceManager::GetInstance()->UnloadAll();
    const VideoCalls& calls = GetVideoCalls();
    ClampSize(params.resolution, calls);
    const int width = params.resolution.x;
    const int height = params.resolution.y;

    logging::Log(logging::LOG_DETAIL, "Setting up SDL");
    if (const char* failure = SetBufferAttributes(calls, params))
        THROW(std::runtime_error, failure);
    logging::Log(logging::LOG_DETAIL, "Setting video mode");
    if (!calls.setVideoMode(width, height, 0, VideoModeFlags(params)))
        THROW(std::runtime_error,
              "Couldn't set video mode, SDL-error: " + util::String(calls.error()));
    logging::Log(logging::LOG_DETAIL, "Init GLEW...");
    const unsigned glew = calls.glewInit();
    if (glew != GLEW_OK)
        THROW(std::runtime_error, "GLEW Error: " + util::String(calls.glewError(glew)));
    logging::Log(logging::LOG_DETAIL, "Setting vsync");
    params.vSync = m_currentParams.vSync;
    calls.setSwapInterval(params.vSync ? 1 : 0);

    const WindowParams previousCurrent = m_currentParams;
    const WindowParams previousDesired = m_desiredParams;
    m_currentParams = params;
    m_desiredParams = params;
    logging::Log(logging::LOG_DETAIL, "Setting viewport");
    calls.viewport(0, 0, width, height);
    rendering::SetGLLoaded();
    rendering::Renderer::GetInstance()->SetWindowBitsPerPixel(params.colorBits);

    logging::Log(logging::LOG_DETAIL, "Checking for alpha framebuffer");
    int alphaBits = 0;
    if (calls.getAttribute(SDL_GL_ALPHA_SIZE, &alphaBits) != 0)
    {
        m_currentParams = previousCurrent;
        m_desiredParams = previousDesired;
        THROW(std::runtime_error, "Your computer won't let me query the alpha bit depth");
    }
    if (alphaBits != 8)
        logging::Log(logging::LOG_WARNING, "Your computer doesn't support alpha framebuffers; "
                                           "water may not be rendered correctly.");

    if (m_loadingMessage)
        m_loadingMessage();
    logging::Log(logging::LOG_DETAIL, "Loading all resources...");
    ResourceManager::GetInstance()->ReloadAll(false);
    logging::Log(logging::LOG_DETAIL, "Done loading resources.");
    gui::GUI::GetInstance()->OnScreenResize(width, height);
    if (!m_screenshotCommandAdded)
        AddScreenshotCommand();
    logging::Log(logging::LOG_STATUS, "Window created.");
}

// The prefix is fixed when the command is made, as the work directory is by then.
void Subsystem::AddScreenshotCommand()
{
    const util::String prefix =
        util::FileSystem::GetInstance()->GetScreenshotDir() + util::ToLower(VEXO_PRODUCT_NAME);
    AddVoidCmd("screenshot",
               [prefix]
               {
                   if (!RefusedInSceneCode("screenshot"))
                       rendering::Renderer::GetInstance()->TakeScreenshot(prefix);
               });
    m_screenshotCommandAdded = true;
}

} // namespace core
