#include "util/Time.h"

#include <SDL.h>

namespace util
{

namespace
{
// The timer needs no window, only its own SDL subsystem.
uint32_t SDLTicks()
{
    if (!SDL_WasInit(SDL_INIT_TIMER))
        SDL_InitSubSystem(SDL_INIT_TIMER);
    return SDL_GetTicks();
}

TickSource s_tickSource = &SDLTicks;
} // namespace

uint32_t GetTicks()
{
    return s_tickSource();
}

void SetTickSource(TickSource source)
{
    s_tickSource = source ? source : &SDLTicks;
}

} // namespace util
