#include "os/OS.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (Bool, None) clash with its names.
#include <X11/Xlib.h>

namespace
{

// Xlib's own handler ends the process on any protocol error; the program's logs it.
TEST(XErrorTest, ProtocolErrorsAreLoggedAndTheProgramGoesOn)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "no X display";
    testsupport::LogCapture capture;
    os::LogXErrors();
    // No client owns a window of that id.
    XDestroyWindow(display, 0x7ffffff0);
    XSync(display, False);
    XCloseDisplay(display);
    bool logged = false;
    for (const util::String& text : capture.Texts({logging::LOG_ERROR}))
        logged = logged || text.find("X error: BadWindow") != util::String::npos;
    EXPECT_TRUE(logged);
}

} // namespace
