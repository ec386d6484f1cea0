#pragma once

#include <SDL_video.h>

namespace core
{

// Every call of the window system and of GL's loader that the runtime core makes, in one
// table, so that tests can watch the attribute rows and mode flags and fake each failure.
struct VideoCalls
{
    int (*init)(Uint32 flags);
    void (*quit)();
    // The text of the last SDL failure.
    const char* (*error)();
    int (*setAttribute)(SDL_GLattr attribute, int value);
    int (*getAttribute)(SDL_GLattr attribute, int* value);
    SDL_Surface* (*setVideoMode)(int width, int height, int bitsPerPixel, Uint32 flags);
    void (*setCaption)(const char* title, const char* iconTitle);
    void (*setIcon)(SDL_Surface* icon, Uint8* mask);
    // False when the desktop's size is not known; the size is then untouched.
    bool (*getDesktopSize)(int size[2]);
    // GLEW's loader and the text of its result.
    unsigned (*glewInit)();
    const char* (*glewError)(unsigned result);
    void (*viewport)(int x, int y, int width, int height);
    // Buffer swaps wait for that many display refreshes; false when the driver offers no
    // swap control or refuses the interval.
    bool (*setSwapInterval)(int interval);
    void (*swapBuffers)();
};

// SDL's, GLEW's and GLX's calls unless replaced.
const VideoCalls& GetVideoCalls();
// nullptr restores the real calls; the table must outlive its use.
void SetVideoCalls(const VideoCalls* calls);

} // namespace core
