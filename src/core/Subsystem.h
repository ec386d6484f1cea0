#pragma once

#include "core/WindowParams.h"
#include "input/InputListener.h"
#include "script/Attributes.h"
#include "util/CallbackSet.h"
#include "util/Singleton.h"

#include <cstdint>
#include <exception>
#include <functional>

namespace core
{

// The runtime core, published as "System": SDL, the log sinks, the input service and the one
// window with its OpenGL context, the frame-rate settings and the exit request. Everything
// else in the program is made after it and released by it. Main thread only.
class Subsystem : public input::InputListener, public util::Singleton<Subsystem>
{
public:
    // What the application layers above add: the exit veto of the user's trap, and the
    // loading message drawn while a new window loads its resources. Unset: no veto, no
    // message.
    using ExitVeto = std::function<bool()>;
    using LoadingMessage = std::function<void()>;
    // The entity layer's queued events (laser hits), delivered at the start of each frame.
    using EntityEvents = std::function<void()>;

    // Throws std::runtime_error "Couldn't init SDL: " and SDL's reason.
    Subsystem();
    ~Subsystem() override;

    void SetExitVeto(const ExitVeto& veto) { m_exitVeto = veto; }
    void SetLoadingMessage(const LoadingMessage& message) { m_loadingMessage = message; }
    void SetEntityEvents(const EntityEvents& flush) { m_entityEvents = flush; }
    const EntityEvents& GetEntityEvents() const { return m_entityEvents; }
    bool IsUserTrapped() const { return m_exitVeto && m_exitVeto(); }

    // Asks the main loop to end, unless the user is trapped.
    void Exit();
    bool IsExitRequested() const { return m_exitRequested; }

    // Longer captions are cut to this many bytes and "...".
    static const size_t s_maxCaption = 256;
    void SetCaption(const util::String& text);
    bool GetVSync() const { return m_currentParams.vSync; }
    // Applied to the current context once one exists; always stored for the next window.
    void SetVSync(bool vsync);

    // Makes the window and its context anew with these parameters, the size clamped to
    // 1..4096 and to the desktop, and reloads every graphics resource into it. Throws
    // std::runtime_error with the reason when it fails; both parameter sets then stay.
    void CreateWindow(WindowParams params);
    // CreateWindow, and when that fails once more with the fallback, after a warning that
    // names the settings in which the two differ; what the fallback throws goes on.
    void CreateWindowOrFallBack(const WindowParams& params, const WindowParams& fallback);
    // CreateWindow with the desired parameters, through the same mend as a resize.
    void RecreateWindow();
    // A failure that the mend after a re-creation could not repair, thrown once; the main
    // loop calls this after the frame's input so that the program ends as at start-up.
    void RethrowWindowFailure();

    // The frame loop, until an exit request that the user's trap does not veto; every
    // graphics resource is unloaded before it returns. An exception leaving a frame phase
    // ends the loop and goes on to the caller.
    void Run();
    // One frame's drawing under the renderer's drawing lock, released on every path.
    void Draw();
    void SwapBuffers();

    // Quit requests and window resizes.
    void OnInputEvent(const input::InputEvent& event) override;
    // Keys that no listener above handled go to the profilers' overlays.
    void OnKey(const input::KeyEvent& event) override;

    const WindowParams& GetCurrentParams() const { return m_currentParams; }
    const WindowParams& GetDesiredParams() const { return m_desiredParams; }
    math::real GetMinFPS() const { return m_minFPS.Get(); }
    math::real GetMaxFPS() const { return m_maxFPS.Get(); }
    // Calls the program wants made between the frame's GUI update and its drawing.
    util::CallbackSet& GetDoLater() { return m_doLater; }

private:
    void SetIcon();
    void AddCommands();
    void AddWindowVariables();
    void AddScreenshotCommand();
    // A re-creation that fails falls back to the window there was, so a refused size or
    // mode never ends the program; only a failing fallback does, through the main loop.
    void RecreateOrRestore(const WindowParams& params);
    // The frame's phases, each in its profiler scope.
    bool ExitCheck();
    void FlushEntityEvents();
    void HandleEvents();
    void TidyUp();
    void UpdateWorld(float dt);
    void CallDeferred();
    void DrawFrame();
    void UpdateProfilers(float dt);
    // Sleeps what is left of the frame's share of "maxFPS", which is held at 1 or more.
    void HoldFrameRate(uint32_t frameStart);

    script::AttribHandle<math::real> m_minFPS;
    script::AttribHandle<math::real> m_maxFPS;
    util::SharedPtr<script::TAttrib<bool>> m_vSync;
    bool m_screenshotCommandAdded;
    bool m_exitRequested;
    WindowParams m_currentParams;
    WindowParams m_desiredParams;
    util::CallbackSet m_doLater;

    ExitVeto m_exitVeto;
    LoadingMessage m_loadingMessage;
    EntityEvents m_entityEvents;
    std::exception_ptr m_windowFailure;
};

} // namespace core
