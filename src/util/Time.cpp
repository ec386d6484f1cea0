#include "util/Time.h"

#include "util/TickCache.h"

#include <SDL.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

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

#if defined(__x86_64__) || defined(__i386__)
uint64_t TimeStamp()
{
    return __rdtsc();
}

// Only a time-stamp counter of constant rate, which the processor says it has, measures time.
bool HasSteadyTimeStamps()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) || eax < 0x80000007u)
        return false;
    if (!__get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & (1u << 8)) != 0;
}

// SDL's counter reads the wall clock, several times the cost of a time stamp; the profilers
// read it around every measured pass.
uint32_t CachedSDLTicks()
{
    static thread_local TickCache s_cache(&SDLTicks, &TimeStamp);
    return s_cache.Read(TimeStamp());
}

TickSource DefaultTickSource()
{
    static const TickSource s_source = HasSteadyTimeStamps() ? &CachedSDLTicks : &SDLTicks;
    return s_source;
}
#else
TickSource DefaultTickSource()
{
    return &SDLTicks;
}
#endif

TickSource s_tickSource = DefaultTickSource();
DelayCall s_delayCall = &SDLDelay;
} // namespace

uint32_t GetTicks()
{
    return s_tickSource();
}

void SetTickSource(TickSource source)
{
    s_tickSource = source ? source : DefaultTickSource();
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
