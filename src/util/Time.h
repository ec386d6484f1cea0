#pragma once

#include <cstdint>

namespace util
{

// The millisecond tick counter behind every time reading of the profilers and the main
// loop: SDL's by default; tests install their own so that measured figures are exact.
using TickSource = uint32_t (*)();
uint32_t GetTicks();
// nullptr restores SDL's counter.
void SetTickSource(TickSource source);

// The sleep of the frame-rate cap, beside the counter so that a test's clock can move by it.
using DelayCall = void (*)(uint32_t milliseconds);
void Delay(uint32_t milliseconds);
// nullptr restores SDL's sleep.
void SetDelayCall(DelayCall call);

// Seconds since the tick counter started, at millisecond resolution.
inline double GetTime()
{
    return GetTicks() / 1000.0;
}

} // namespace util
