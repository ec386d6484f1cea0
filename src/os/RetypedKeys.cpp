#include "os/RetypedKeys.h"

#include "os/X11Window.h"

#include <X11/XKBlib.h>

#include <vector>

// Last: it defines min and max. It declares the hooks on Xlib's conversion of read events.
#include <X11/Xlibint.h>
#undef min
#undef max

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

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Xlib's own conversions of key events, and the last key event they gave; only ever touched
// inside Xlib's reading, under the connection's lock.
WireToEvent s_keyPressToEvent = nullptr;
WireToEvent s_keyReleaseToEvent = nullptr;
XEvent s_lastKey = {};

// A press read while SDL itself reads the connection escapes SeparateRetypedKeys, so each key
// event is also mended the moment Xlib reads it.
Bool ReadKeyPress(Display* display, XEvent* event, xEvent* wire)
{
    const Bool kept = s_keyPressToEvent(display, event, wire);
    if (kept && IsRetype(s_lastKey, *event))
        event->xkey.time = s_lastKey.xkey.time + kRepeatWindowMs;
    s_lastKey = *event;
    return kept;
}

Bool ReadKeyRelease(Display* display, XEvent* event, xEvent* wire)
{
    const Bool kept = s_keyReleaseToEvent(display, event, wire);
    s_lastKey = *event;
    return kept;
}

void MendKeysAsRead(Display* display)
{
    const WireToEvent press = XESetWireToEvent(display, KeyPress, &ReadKeyPress);
    if (press != &ReadKeyPress)
        s_keyPressToEvent = press;
    const WireToEvent release = XESetWireToEvent(display, KeyRelease, &ReadKeyRelease);
    if (release != &ReadKeyRelease)
        s_keyReleaseToEvent = release;
}

} // namespace

bool RepeatHeldKeysWithPressesOnly()
{
    X11Window x11;
    if (!X11Window::Find(x11))
        return false;
    X11Window::Lock lock(x11);
    Bool supported = False;
    if (!XkbSetDetectableAutoRepeat(x11.display, True, &supported) || !supported)
        return false;
    MendKeysAsRead(x11.display);
    return true;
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
