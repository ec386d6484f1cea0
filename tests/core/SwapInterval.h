#pragma once

namespace coretest
{

// What the driver holds as the swap interval of the current window; -1 where it cannot say.
// Apart from the tests, as GLX's headers bring X11's macros.
int CurrentSwapInterval();
// Whether the driver keeps an interval of 1 that it is given; leaves 0 behind.
bool DriverKeepsSwapInterval();

} // namespace coretest
