/*
 * Connects the program to SDL's X11 window. Find copies SDL's display, window and lock functions
 * into an X11Window, Lock then brackets calls on that connection, and LogXErrors replaces Xlib's
 * error handler with one that logs.
 */
#include "os/X11Window.h"

#include "logging/Log.h"
#include "os/OS.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace os
{

namespace
{

int LogXError(Display* display, XErrorEvent* event)
{
    char text[256] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    logging::Log(logging::LOG_ERROR, "X error: " + util::String(text) + " (request " +
                                         std::to_string(int(event->request_code)) + ")");
    // Xlib ignores the value returned here; returning at all is what lets the program go on.
    return 0;
}

} // namespace

void LogXErrors()
{
    XSetErrorHandler(&LogXError);
}

bool X11Window::Find(X11Window& found)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_SysWMinfo info;
    // SDL compares this version with its own and refuses to fill the structure without it.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return false;
    // Before the first video mode only the managed window exists.
    const ::Window window = info.info.x11.window ? info.info.x11.window : info.info.x11.wmwindow;
    if (!info.info.x11.display || !window)
        return false;
    found.display = info.info.x11.display;
    found.window = window;
    found.lock = info.info.x11.lock_func;
    found.unlock = info.info.x11.unlock_func;
    return true;
}

// Only a reference is kept, so the X11Window must outlive the lock.
X11Window::Lock::Lock(const X11Window& window) : m_window(window)
{
    if (m_window.lock)
        m_window.lock();
}

X11Window::Lock::~Lock()
{
    if (m_window.unlock)
        m_window.unlock();
}

} // namespace os
