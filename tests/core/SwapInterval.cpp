#include "SwapInterval.h"

#include <GL/glew.h>
#include <GL/glxew.h>

namespace coretest
{

// Mesa's own query first: its EXT drawable query crashes on the software rasteriser.
int CurrentSwapInterval()
{
    if (GLXEW_MESA_swap_control)
        return glXGetSwapIntervalMESA();
    if (GLXEW_EXT_swap_control)
    {
        unsigned int interval = 0;
        glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_SWAP_INTERVAL_EXT,
                         &interval);
        return int(interval);
    }
    return -1;
}

// Mesa's software rasteriser offers the extensions but refuses every interval.
bool DriverKeepsSwapInterval()
{
    if (!GLXEW_MESA_swap_control)
        return false;
    glXSwapIntervalMESA(1);
    const bool kept = glXGetSwapIntervalMESA() == 1;
    glXSwapIntervalMESA(0);
    return kept;
}

} // namespace coretest
