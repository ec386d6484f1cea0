#include "os/RetypedKeys.h"

#include "os/X11Window.h"

#include <X11/XKBlib.h>

#include <vector>

namespace os
{

namespace
{

// SDL takes a press this close after the release of its key for the server's key repeat.
const Time kRepeatWindowMs = 2;

bool IsRetype(const XEvent& release, const XEvent& press)
{
    return release.type == KeyRelease && press.type == KeyPress &&
           release.xkey.keycode == press.xkey.keycode &&
           press.xkey.time - release.xkey.time < kRepeatWindowMs;
}

} // namespace

bool RepeatHeldKeysWithPressesOnly()
{
    X11Window x11;
    if (!X11Window::Find(x11))
        return false;
    X11Window::Lock lock(x11);
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(x11.display, True, &supported) && supported;
}

void SeparateRetypedKeys()
{
    X11Window x11;
    if (!X11Window::Find(x11))
        return;
    X11Window::Lock lock(x11);
    const int count = XEventsQueued(x11.display, QueuedAfterReading);
    if (count < 2)
        return;
    // Read every frame: the buffer is kept.
    static std::vector<XEvent> s_events;
    s_events.resize(size_t(count));
    for (XEvent& event : s_events)
        XNextEvent(x11.display, &event);
    for (size_t i = 1; i < s_events.size(); ++i)
        if (IsRetype(s_events[i - 1], s_events[i]))
            s_events[i].xkey.time = s_events[i - 1].xkey.time + kRepeatWindowMs;
    // Each goes back to the head of the queue: the last one first.
    for (auto event = s_events.rbegin(); event != s_events.rend(); ++event)
        XPutBackEvent(x11.display, &*event);
}

} // namespace os
