#pragma once

#include <GL/glew.h>

#include "rendering/GL.h"

#include <SDL.h>

#include <cstdlib>

// The OpenGL window the drawing benchmarks share, with the GUI's projection.
namespace benchwindow
{

// The window a benchmark before may have made, else one of our own of that size; false without
// a display.
inline bool UseWindow(int width = 640, int height = 480)
{
    static int usable = -1;
    if (usable < 0)
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        usable = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (usable && !SDL_GetVideoSurface())
        {
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            // The polygon drawing's stencil and depth passes, as in the program's window.
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
            usable = SDL_SetVideoMode(width, height, 32, SDL_OPENGL) != nullptr;
        }
        usable = usable && glewInit() == GLEW_OK;
        if (usable)
            rendering::SetGLLoaded();
    }
    if (usable)
    {
        const SDL_Surface* screen = SDL_GetVideoSurface();
        glViewport(0, 0, screen->w, screen->h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, screen->w, screen->h, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    return usable == 1;
}

} // namespace benchwindow
