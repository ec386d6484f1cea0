#include "os/MessageWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

// After gtest: the X11 headers define None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{

using util::String;

// Windows of tests running beside this one may go away between listing and reading them.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The top-level window of that title, or 0.
::Window FindWindow(Display* display, const String& title)
{
    XSetErrorHandler(IgnoreXError);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name)
        {
            if (title == name)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void SendDeleteWindow(Display* display, ::Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
}

void SendReturnKey(Display* display, ::Window window)
{
    XEvent event = {};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    event.xkey.same_screen = True;
    XSendEvent(display, window, False, KeyPressMask, &event);
}

// The X server refuses connections for a moment while it resets after its last client.
Display* OpenDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

TEST(MessageWindow, StaysUntilTheUserClosesIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const struct
    {
        const char* name;
        void (*close)(Display*, ::Window);
    } cases[] = {{"close button of the frame", SendDeleteWindow}, {"Return key", SendReturnKey}};
    for (const auto& c : cases)
    {
        const String title = "Vexo message " + std::to_string(getpid()) + " " + c.name;
        // Connected first, which also keeps the X server from resetting while the window's own
        // connection is made.
        Display* display = OpenDisplay();
        ASSERT_NE(nullptr, display);
        std::atomic<bool> closed(false);
        std::thread shown(
            [&]
            {
                os::ShowMessageWindow(title, "Something went wrong.\nSecond line of the text.");
                closed = true;
            });

        ::Window window = 0;
        for (int i = 0; i < 500 && !window; ++i)
        {
            window = FindWindow(display, title);
            if (!window)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(0u, window) << c.name;
        // It waits for the user.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(closed) << c.name;
        if (window)
            c.close(display, window);
        XFlush(display);
        for (int i = 0; i < 500 && !closed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        XCloseDisplay(display);
        EXPECT_TRUE(closed) << c.name;
        if (closed)
            shown.join();
        else
            shown.detach();
    }
}

} // namespace
