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

void SDLDelay(uint32_t milliseconds)
{
    SDL_Delay(milliseconds);
}

TickSource s_tickSource = &SDLTicks;
DelayCall s_delayCall = &SDLDelay;
} // namespace

uint32_t GetTicks()
{
    return s_tickSource();
}

void SetTickSource(TickSource source)
{
    s_tickSource = source ? source : &SDLTicks;
}

void Delay(uint32_t milliseconds)
{
    s_delayCall(milliseconds);
}

void SetDelayCall(DelayCall call)
{
    s_delayCall = call ? call : &SDLDelay;
}

} // namespace util
