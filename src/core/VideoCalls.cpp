#include "core/VideoCalls.h"

#include "os/OS.h"
#include "threads/Affinity.h"

#include <GL/glew.h>
#include <GL/glxew.h>

#include <SDL.h>

namespace core
{

namespace
{

const char* SDLError()
{
    return SDL_GetError();
}

unsigned InitGLEW()
{
    return glewInit();
}

const char* GLEWError(unsigned result)
{
    return reinterpret_cast<const char*>(glewGetErrorString(result));
}

// The GL driver starts its rasteriser threads with the context; they inherit the caller's mask,
// and the main thread is bound to one processor by then.
SDL_Surface* SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags)
{
    threads::ProcessCPUsScope unbound;
    return SDL_SetVideoMode(width, height, bitsPerPixel, flags);
}

void SetViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

// GLX's swap controls in the order of preference; glewInit has loaded them for the current
// context. SGI's cannot switch the wait off.
bool SetSwapInterval(int interval)
{
    if (GLXEW_EXT_swap_control)
    {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (display && drawable)
        {
            glXSwapIntervalEXT(display, drawable, interval);
            return true;
        }
    }
    if (GLXEW_MESA_swap_control)
        return glXSwapIntervalMESA(unsigned(interval)) == 0;
    if (GLXEW_SGI_swap_control)
        return glXSwapIntervalSGI(interval) == 0;
    return false;
}

const VideoCalls kSDLCalls = {
    &SDL_Init,     &SDL_Quit,          &SDLError,        &SDL_GL_SetAttribute, &SDL_GL_GetAttribute,
    &SetVideoMode, &SDL_WM_SetCaption, &SDL_WM_SetIcon,  &os::GetDesktopSize,  &InitGLEW,
    &GLEWError,    &SetViewport,       &SetSwapInterval, &SDL_GL_SwapBuffers};

const VideoCalls* s_calls = &kSDLCalls;

} // namespace

const VideoCalls& GetVideoCalls()
{
    return *s_calls;
}

void SetVideoCalls(const VideoCalls* calls)
{
    s_calls = calls ? calls : &kSDLCalls;
}

} // namespace core
