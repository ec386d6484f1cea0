#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport
{

// SDL_Init(SDL_INIT_VIDEO) on the X display, tried again for a while: the X server refuses
// connections for a moment while it resets after its last client has gone, as between test
// processes, and SDL would then fall back to a text-terminal driver.
inline bool InitSDLVideo()
{
    setenv("SDL_VIDEODRIVER", "x11", 1);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace testsupport
