#pragma once

#include <GL/glew.h>

#include "support/SDLVideo.h"

#include <SDL.h>

#include <string>

namespace testsupport
{

// An SDL OpenGL window on the X display (Xvfb under ./test) with GLEW loaded. A 32-bit window
// asks for 8 alpha bits; with a double buffer, drawing and read-back use the back buffer.
// SDL stays started for the rest of the process, and each Open makes the window again in
// SDL's own way: after SDL_Quit the next start would load the GL driver anew, and the leak
// checker could not name the allocations of the one unloaded.
class GLWindow
{
public:
    // False with Failure() set when there is no display, no GL context or GLEW fails.
    bool Open(int width, int height, int bitsPerPixel = 32)
    {
        if (!s_videoStarted)
        {
            if (!InitSDLVideo())
                return Fail("no display: ");
            s_videoStarted = true;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // A window made again keeps the buffers of the first one: every window gets the
        // stencil and depth buffers that polygon drawing needs, as the program's window has.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bitsPerPixel == 32 ? 8 : 0);
        if (!SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL))
            return Fail("no OpenGL window: ");
        const GLenum glew = glewInit();
        if (glew != GLEW_OK)
        {
            m_failure = "GLEW failed: " +
                        std::string(reinterpret_cast<const char*>(glewGetErrorString(glew)));
            return false;
        }
        m_width = width;
        m_height = height;
        // SDL may keep the context of the window before: back to GL's initial colour and
        // pack alignment, which new drawing state assumes.
        glColor4f(1, 1, 1, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        UsePixelProjection();
        return true;
    }

    // The whole window as the viewport, one unit a pixel, (0, 0) at the lower-left corner.
    void UsePixelProjection() const { Project(0, m_height); }
    // As the GUI draws: one unit a pixel, (0, 0) at the top-left corner, y downward.
    void UseGUIProjection() const { Project(m_height, 0); }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::string& Failure() const { return m_failure; }

private:
    void Project(int bottom, int top) const
    {
        glViewport(0, 0, m_width, m_height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, m_width, bottom, top, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    bool Fail(const std::string& what)
    {
        m_failure = what + SDL_GetError();
        return false;
    }

    static inline bool s_videoStarted = false;
    int m_width = 0;
    int m_height = 0;
    std::string m_failure;
};

} // namespace testsupport
