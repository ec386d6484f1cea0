#pragma once

#include <X11/Xlib.h>

namespace os
{

// SDL's X11 connection and window, as its window-manager information gives them.
struct X11Window
{
    // False when SDL has no X11 window (video not up, another driver).
    static bool Find(X11Window& found);

    // Holds SDL's lock on the connection while it lives.
    class Lock
    {
    public:
        explicit Lock(const X11Window& window);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        const X11Window& m_window;
    };

    Display* display = nullptr;
    ::Window window = 0;
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
};

} // namespace os
